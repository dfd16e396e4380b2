#include "server/witness/witness_listener.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/log_hook.h"
#include "platform/relay/server/witness_channel.h"
#include "sim/values/byte_tools.h"

namespace server {
namespace {

namespace channel = corvex::witness_channel;

/// A relay that has connected and sent nothing for this long is let go; relays send a record a second while they
/// host a match, and connect again when they have more.
constexpr int idleSeconds = 120;
/// One that has not sent a signed record this long after connecting gives its place to another.
constexpr int firstRecordSeconds = 10;

void setTimeout(int socket, int seconds) {
    timeval timeout{seconds, 0};
    ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
}

using Clock = std::chrono::steady_clock;

/// Until `deadline` in all, when it is set: a connection that sends a byte now and then must not hold its place.
bool receiveAll(int socket, std::uint8_t* into, std::size_t size, std::optional<Clock::time_point> deadline = {}) {
    for (std::size_t got = 0; got < size;) {
        if (deadline) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
            pollfd wanted{socket, POLLIN, 0};
            if (left <= 0 || ::poll(&wanted, 1, int(left)) == 0) return false;
        }
        const ssize_t now = ::recv(socket, into + got, size - got, 0);
        if (now < 0 && errno == EINTR) continue;
        if (now <= 0) return false;
        got += std::size_t(now);
    }
    return true;
}

bool sendAll(int socket, const std::uint8_t* bytes, std::size_t size) {
    for (std::size_t sent = 0; sent < size;) {
        const ssize_t now = ::send(socket, bytes + sent, size - sent, MSG_NOSIGNAL);
        if (now < 0 && errno == EINTR) continue;
        if (now <= 0) return false;
        sent += std::size_t(now);
    }
    return true;
}

} // namespace

struct WitnessListener::State {
    std::string secret;
    std::function<void(const corvex::WitnessedMatch&)> witness;
    int listening = -1;
    int port = 0;
    std::atomic<bool> stopping = false;
    std::mutex mutex;
    std::set<int> connections;
    /// Of the connections' threads, which run detached.
    std::size_t running = 0;
    std::condition_variable ended;
    std::thread acceptor;

    void accept(const std::shared_ptr<State>& self);
    /// Why the connection ended, for the log; empty when the relay closed it.
    std::string serve(int socket);
};

void WitnessListener::State::accept(const std::shared_ptr<State>& self) {
    while (!stopping) {
        pollfd wanted{listening, POLLIN, 0};
        if (::poll(&wanted, 1, 200) <= 0) continue;
        sockaddr_in from{};
        socklen_t size = sizeof from;
        const int socket = ::accept4(listening, reinterpret_cast<sockaddr*>(&from), &size, SOCK_CLOEXEC);
        if (socket < 0) continue;
        char address[INET_ADDRSTRLEN] = "?";
        ::inet_ntop(AF_INET, &from.sin_addr, address, sizeof address);
        const std::lock_guard lock(mutex);
        if (connections.size() >= maxConnections) {
            logLine(LogSeverity::Warn, format("Refused a witness connection from {0}: too many", address));
            ::close(socket);
            continue;
        }
        connections.insert(socket);
        ++running;
        setTimeout(socket, firstRecordSeconds);
        std::thread([self, socket, peer = std::string(address)] {
            const std::string why = self->serve(socket);
            if (!why.empty() && !self->stopping)
                logLine(LogSeverity::Warn, format("Closed the witness connection from {0}: {1}", peer, why));
            const std::lock_guard lock(self->mutex);
            if (self->connections.erase(socket) > 0) ::close(socket);
            --self->running;
            self->ended.notify_all();
        }).detach();
    }
}

std::string WitnessListener::State::serve(int socket) {
    lockstep::Bytes challenge(channel::challengeBytes);
    detrix::CryptoHash::fillRandom(challenge);
    if (!sendAll(socket, challenge.data(), challenge.size())) return "it took no challenge";
    lockstep::Bytes record, mac(channel::macBytes);
    const auto firstBy = Clock::now() + std::chrono::seconds(firstRecordSeconds);
    for (std::uint64_t number = 1; !stopping; ++number) {
        const auto deadline = number == 1 ? std::optional(firstBy) : std::nullopt;
        std::uint8_t length[4];
        if (!receiveAll(socket, length, sizeof length, deadline)) return {};
        const std::size_t size = std::size_t(length[0]) << 24 | std::size_t(length[1]) << 16 |
                                 std::size_t(length[2]) << 8 | std::size_t(length[3]);
        // Checked before anything is allocated.
        if (size > channel::maxRecordBytes) return format("a record of {0} bytes is too long", size);
        record.resize(size);
        if (!receiveAll(socket, record.data(), record.size(), deadline) ||
            !receiveAll(socket, mac.data(), mac.size(), deadline))
            return "it ended a record early";
        if (!channel::sameMac(mac, channel::macOf(secret, challenge, number, record)))
            return "a record is not signed with the shared secret";
        if (number == 1) setTimeout(socket, idleSeconds);
        try {
            witness(corvex::WitnessedMatch::decode(record));
        } catch (const FormatException& error) {
            return format("a signed record is unreadable: {0}", error.message());
        }
        std::uint8_t answer[8];
        for (int i = 0; i < 8; ++i) answer[i] = std::uint8_t(number >> (56 - 8 * i));
        if (!sendAll(socket, answer, sizeof answer)) return {};
    }
    return {};
}

WitnessListener::WitnessListener(const std::string& host, int port, std::string secret,
                                 std::function<void(const corvex::WitnessedMatch&)> witness)
    : state_(std::make_shared<State>()) {
    if (secret.size() < channel::minSecretBytes)
        fail<ArgumentException>("The witness channel's secret is shorter than {0} bytes.", channel::minSecretBytes);
    state_->secret = std::move(secret);
    state_->witness = std::move(witness);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(std::uint16_t(port));
    if (::inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1)
        fail<InvalidOperationException>("The witness channel cannot listen on '{0}'", host);
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    if (socket >= 0) ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (socket < 0 || ::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(socket, 16) != 0) {
        const int error = errno;
        if (socket >= 0) ::close(socket);
        fail<InvalidOperationException>("The witness channel cannot listen on {0}:{1}: {2}", host, port,
                                        std::strerror(error));
    }
    socklen_t size = sizeof address;
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size);
    state_->listening = socket;
    state_->port = ntohs(address.sin_port);
    state_->acceptor = std::thread([state = state_] { state->accept(state); });
}

WitnessListener::~WitnessListener() {
    state_->stopping = true;
    state_->acceptor.join();
    std::unique_lock lock(state_->mutex);
    for (const int socket : state_->connections) ::shutdown(socket, SHUT_RDWR);
    state_->ended.wait(lock, [&] { return state_->running == 0; });
    ::close(state_->listening);
}

int WitnessListener::port() const { return state_->port; }

} // namespace server
