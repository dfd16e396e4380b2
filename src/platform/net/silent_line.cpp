#include "platform/net/silent_line.h"

#include <algorithm>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace net {
namespace {

/// A quiet connection is probed every second once it has been quiet for two fifths of its limit: 4 s of 10, so that
/// several probes go unanswered before the limit ends it.
constexpr int quietProbeEverySeconds = 1;

} // namespace

void limitSilence(int socket, std::chrono::milliseconds limit) {
    const int on = 1;
    const int probeAfterSeconds = std::max(1, static_cast<int>(limit.count() * 2 / 5 / 1000));
    setsockopt(socket, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    setsockopt(socket, IPPROTO_TCP, TCP_KEEPIDLE, &probeAfterSeconds, sizeof probeAfterSeconds);
    setsockopt(socket, IPPROTO_TCP, TCP_KEEPINTVL, &quietProbeEverySeconds, sizeof quietProbeEverySeconds);
    const auto milliseconds = static_cast<unsigned>(limit.count());
    setsockopt(socket, IPPROTO_TCP, TCP_USER_TIMEOUT, &milliseconds, sizeof milliseconds);
}

} // namespace net
