#include "platform/net/silent_line.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace net {
namespace {

/// A quiet connection is probed once it has been quiet this long, and then this often.
constexpr int quietProbeAfterSeconds = 4;
constexpr int quietProbeEverySeconds = 1;

} // namespace

void limitSilence(int socket) {
    const int on = 1;
    setsockopt(socket, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    setsockopt(socket, IPPROTO_TCP, TCP_KEEPIDLE, &quietProbeAfterSeconds, sizeof quietProbeAfterSeconds);
    setsockopt(socket, IPPROTO_TCP, TCP_KEEPINTVL, &quietProbeEverySeconds, sizeof quietProbeEverySeconds);
    const auto limit = static_cast<unsigned>(silenceLimit.count());
    setsockopt(socket, IPPROTO_TCP, TCP_USER_TIMEOUT, &limit, sizeof limit);
}

} // namespace net
