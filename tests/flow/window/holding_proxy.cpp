/*
 * Relays TCP connections on the loopback to a server port, with a thread that accepts and two more
 * per connection, one for each direction. Only the direction towards the server asks whether the
 * line is held. The mutex guards that flag, and the condition variable wakes the threads waiting
 * on it. Waits for sockets are cut into short looks, so that the stop flag is noticed between
 * them.
 */
#include "flow/window/holding_proxy.h"

#include <stdexcept>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace flow::testing {
namespace {

/// How often a waiting thread looks whether the proxy is going, in milliseconds.
constexpr int lookEvery = 50;

sockaddr_in loopback(int port) {
    // Takes the port in host order. Port 0 asks the system for a free one, which the constructor
    // relies on.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

/// Whether `socket` has something to read (or has closed) within a look.
bool readable(int socket) {
    // A hang-up or an error also counts as readable, so that the caller's recv meets it. A timeout
    // gives 0, hence false, and the caller looks again.
    pollfd wanted{socket, POLLIN, 0};
    return ::poll(&wanted, 1, lookEvery) > 0;
}

bool sendAll(int socket, const char* bytes, std::size_t count) {
    while (count > 0) {
        // One send may take only a part: of 16384 bytes with 10000 taken, the next turn sends the
        // other 6384. MSG_NOSIGNAL makes a closed peer a failed send instead of a signal that ends
        // the process.
        const ssize_t sent = ::send(socket, bytes, count, MSG_NOSIGNAL);
        if (sent <= 0) return false;
        bytes += sent;
        count -= static_cast<std::size_t>(sent);
    }
    return true;
}

} // namespace

HoldingProxy::HoldingProxy(int serverPort) : serverPort_(serverPort) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 16) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("the proxy cannot listen on the loopback");
    // The bind to port 0 let the system choose, and getsockname has filled in its choice.
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { accept(); });
}

HoldingProxy::~HoldingProxy() {
    stopping_ = true;
    released_.notify_all();
    acceptor_.join();
    // No thread is added once the acceptor has ended.
    for (auto& thread : threads_) thread.join();
    // Only after the joins, so that no passing thread uses a descriptor that is already closed.
    for (const int socket : sockets_) ::close(socket);
    ::close(listener_);
}

void HoldingProxy::hold() {
    const std::lock_guard lock(mutex_);
    held_ = true;
}

void HoldingProxy::release() {
    {
        const std::lock_guard lock(mutex_);
        held_ = false;
    }
    released_.notify_all();
}

bool HoldingProxy::waitWhileHeld() {
    std::unique_lock lock(mutex_);
    released_.wait(lock, [this] { return !held_ || stopping_; });
    return !stopping_;
}

void HoldingProxy::accept() {
    while (!stopping_) {
        if (!readable(listener_)) continue;
        const int game = ::accept(listener_, nullptr, nullptr);
        if (game < 0) continue;
        const int server = ::socket(AF_INET, SOCK_STREAM, 0);
        const sockaddr_in address = loopback(serverPort_);
        if (server < 0 || ::connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            ::close(game);
            if (server >= 0) ::close(server);
            continue;
        }
        // No lock is needed: the acceptor alone adds to both lists, and the destructor reads them
        // after joining it.
        sockets_.insert(sockets_.end(), {game, server});
        threads_.emplace_back([this, game, server] { pass(game, server, true); });
        threads_.emplace_back([this, game, server] { pass(server, game, false); });
    }
}

void HoldingProxy::pass(int from, int to, bool up) {
    char bytes[16 * 1024];
    while (!stopping_) {
        // While held, the game's bytes stay unread: the line holds them.
        if (up && !waitWhileHeld()) return;
        if (!readable(from)) continue;
        // Asked again because hold() may have come during the look at the socket; without this,
        // bytes arriving just then would slip through.
        if (up && !waitWhileHeld()) return;
        const ssize_t read = ::recv(from, bytes, sizeof bytes, 0);
        if (read <= 0 || !sendAll(to, bytes, static_cast<std::size_t>(read))) break;
    }
    // The other way learns that this one has closed.
    ::shutdown(to, SHUT_WR);
}

} // namespace flow::testing
