#include "server/witness/witness_listener.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/log_hook.h"
#include "sim/values/byte_tools.h"

namespace server {
namespace {

namespace channel = corvex::witness_channel;
using Clock = std::chrono::steady_clock;

/// Of one address, the connections that may wait at once to sign in; a newcomer beyond them takes the place of the
/// one of them that waited longest, so that whatever else an address opens, a relay of that address, which answers
/// its challenge at once, signs in.
constexpr std::size_t waitingPerAddress = 8;
/// Taken from the queue in one go, so that the hellos that came meanwhile are read in between.
constexpr int acceptsAtOnce = 64;
/// Of the connections closed before they signed in, those logged one by one in a minute; the rest are counted.
constexpr std::size_t closingsLoggedAMinute = 8;
constexpr auto closingsWindow = std::chrono::minutes(1);
/// The longest wait for a connection to say something, in milliseconds, so that the listener sees when to stop.
constexpr int pollMs = 200;
/// Tries for a port free at every address, when the system picks it.
constexpr int maxPortPicks = 32;

void setTimeout(int socket, double seconds) {
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::duration<double>(seconds));
    timeval timeout{time_t(micros.count() / 1'000'000), suseconds_t(micros.count() % 1'000'000)};
    ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
}

Clock::duration lasting(double seconds) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

enum class Received { All, Closed, Silent, Failed };

/// Each wait for bytes is as long as the socket's time limit, `idle`, at most: a stop and continue of the process
/// breaks off the socket's own wait, which would begin afresh.
Received receiveAll(int socket, std::uint8_t* into, std::size_t size, Clock::duration idle) {
    auto since = Clock::now();
    for (std::size_t got = 0; got < size;) {
        const ssize_t now = ::recv(socket, into + got, size - got, 0);
        if (now < 0 && errno == EINTR) {
            if (Clock::now() - since >= idle) return Received::Silent;
            continue;
        }
        if (now == 0) return Received::Closed;
        if (now < 0) return errno == EAGAIN || errno == EWOULDBLOCK ? Received::Silent : Received::Failed;
        got += std::size_t(now);
        since = Clock::now();
    }
    return Received::All;
}

/// As `receiveAll`, each wait for the peer to take bytes is as long as `idle` at most.
bool sendAll(int socket, const std::uint8_t* bytes, std::size_t size, Clock::duration idle) {
    auto since = Clock::now();
    for (std::size_t sent = 0; sent < size;) {
        const ssize_t now = ::send(socket, bytes + sent, size - sent, MSG_NOSIGNAL);
        if (now < 0 && errno == EINTR && Clock::now() - since < idle) continue;
        if (now <= 0) return false;
        sent += std::size_t(now);
        since = Clock::now();
    }
    return true;
}

/// The server's answer to the hello, 0, or to a frame: its number, 8 bytes big-endian.
std::array<std::uint8_t, 8> answerOf(std::uint64_t number) {
    std::array<std::uint8_t, 8> answer;
    for (int i = 0; i < 8; ++i) answer[std::size_t(i)] = std::uint8_t(number >> (56 - 8 * i));
    return answer;
}

/// The log of the connections closed before they signed in: a few a minute line by line, so that a flood of them
/// cannot fill the log, and the others counted by reason once the minute is over.
class Closings {
public:
    void closed(const std::string& address, const std::string& reason, Clock::time_point now) {
        flush(now);
        if (logged_ < closingsLoggedAMinute) {
            ++logged_;
            logLine(LogSeverity::Warn, format("Closed the witness connection from {0}: {1}", address, reason));
            return;
        }
        ++counted_[reason];
        lastAddress_ = address;
    }
    void flush(Clock::time_point now) {
        if (now - since_ < closingsWindow) return;
        if (!counted_.empty()) {
            std::size_t all = 0;
            std::string reasons;
            for (const auto& [reason, count] : counted_) {
                all += count;
                reasons += format("{0}{1} as {2}", reasons.empty() ? "" : "; ", count, reason);
            }
            logLine(LogSeverity::Warn,
                    format("Closed {0} more witness connections in the last minute, the last from {1}: {2}", all,
                           lastAddress_, reasons));
        }
        counted_.clear();
        logged_ = 0;
        since_ = now;
    }

private:
    Clock::time_point since_ = Clock::now();
    std::size_t logged_ = 0;
    std::map<std::string, std::size_t> counted_;
    std::string lastAddress_;
};

/// A listening socket at `host`:`port`, whose address it gives in `address`. Throws `InvalidOperationException`
/// when it cannot listen there.
int listenOn(const std::string& host, int port, in_addr& address) {
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(std::uint16_t(port));
    if (::inet_pton(AF_INET, host.c_str(), &at.sin_addr) != 1) {
        // A name, as "localhost", listens at its first IPv4 address, as the relay and the TLS listeners do.
        const addrinfo hints{.ai_family = AF_INET, .ai_socktype = SOCK_STREAM};
        addrinfo* found = nullptr;
        if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found)
            fail<InvalidOperationException>("The witness channel cannot listen on '{0}'", host);
        at.sin_addr = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
        ::freeaddrinfo(found);
    }
    address = at.sin_addr;
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const int on = 1;
    if (socket >= 0) ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (socket < 0 || ::bind(socket, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0 ||
        ::listen(socket, SOMAXCONN) != 0) {
        const int error = errno;
        if (socket >= 0) ::close(socket);
        fail<InvalidOperationException>("The witness channel cannot listen on {0}:{1}: {2}", host, port,
                                        std::strerror(error));
    }
    return socket;
}

int localPort(int socket) {
    sockaddr_in address{};
    socklen_t size = sizeof address;
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size);
    return ntohs(address.sin_port);
}

} // namespace

struct WitnessListener::State {
    /// A connection that has not signed in yet, which the acceptor's thread alone reads.
    struct Waiting {
        int socket = -1;
        std::uint32_t ip = 0;
        std::string address;
        lockstep::Bytes challenge;
        lockstep::Bytes hello;
        std::size_t got = 0;
        Clock::time_point since;
    };

    std::string secret;
    std::function<void(const corvex::WitnessedMatch&)> witness;
    std::function<std::int64_t()> clock;
    WitnessLimits limits;
    /// One socket for each address, all at `port`.
    std::vector<int> listening;
    int port = 0;
    std::atomic<bool> stopping = false;
    std::mutex mutex;
    /// The connections of the relays that signed in.
    std::set<int> relays;
    /// Of their threads, which run detached.
    std::size_t running = 0;
    std::condition_variable ended;
    std::thread acceptor;

    /// The longest waiting first.
    std::vector<Waiting> waiting;
    Closings closings;

    void listen(const std::shared_ptr<State>& self);
    void admit(int socket, const sockaddr_in& from, const std::shared_ptr<State>& self, Clock::time_point now);
    /// Lets `connection` go for a newcomer, unless its hello has come meanwhile; it leaves `waiting` either way.
    void giveWay(std::vector<Waiting>::iterator connection, const std::shared_ptr<State>& self, Clock::time_point now);
    /// Whether it is done with: closed, or signed in.
    bool readHello(Waiting& connection, const std::shared_ptr<State>& self, Clock::time_point now);
    void close(const Waiting& connection, const std::string& reason, Clock::time_point now);
    /// Of the relay's run `run`, which its hello named.
    void signIn(const Waiting& connection, std::uint64_t run, const std::shared_ptr<State>& self);
    /// Why the connection of a relay that signed in ended, for the log; empty when the relay closed it.
    std::string serve(int socket, const lockstep::Bytes& challenge);
};

void WitnessListener::State::listen(const std::shared_ptr<State>& self) {
    const auto helloTime = lasting(limits.helloSeconds);
    std::vector<pollfd> polled;
    while (!stopping) {
        auto now = Clock::now();
        closings.flush(now);
        // The longest waiting come first.
        while (!waiting.empty() && now - waiting.front().since >= helloTime) {
            close(waiting.front(), format("it did not sign in within {0} s", limits.helloSeconds), now);
            waiting.erase(waiting.begin());
        }
        int timeout = pollMs;
        if (!waiting.empty()) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(waiting.front().since + helloTime - now);
            timeout = int(std::clamp<std::int64_t>(left.count(), 0, pollMs));
        }
        polled.clear();
        for (const int socket : listening) polled.push_back({socket, POLLIN, 0});
        for (const Waiting& connection : waiting) polled.push_back({connection.socket, POLLIN, 0});
        if (::poll(polled.data(), polled.size(), timeout) <= 0) continue;
        now = Clock::now();
        // Hellos before newcomers, so that no flood of newcomers pushes out one whose hello has come.
        std::size_t kept = 0;
        for (std::size_t i = 0; i < waiting.size(); ++i) {
            if (polled[listening.size() + i].revents != 0 && readHello(waiting[i], self, now)) continue;
            if (kept != i) waiting[kept] = std::move(waiting[i]);
            ++kept;
        }
        waiting.resize(kept);
        for (std::size_t at = 0; at < listening.size(); ++at) {
            if ((polled[at].revents & POLLIN) == 0) continue;
            for (int i = 0; i < acceptsAtOnce; ++i) {
                sockaddr_in from{};
                socklen_t size = sizeof from;
                const int socket =
                    ::accept4(listening[at], reinterpret_cast<sockaddr*>(&from), &size, SOCK_CLOEXEC | SOCK_NONBLOCK);
                if (socket < 0) break;
                admit(socket, from, self, now);
            }
        }
    }
    for (const Waiting& connection : waiting) ::close(connection.socket);
    waiting.clear();
}

void WitnessListener::State::admit(int socket, const sockaddr_in& from, const std::shared_ptr<State>& self,
                                   Clock::time_point now) {
    char address[INET_ADDRSTRLEN] = "?";
    ::inet_ntop(AF_INET, &from.sin_addr, address, sizeof address);
    Waiting connection{socket,
                       ntohl(from.sin_addr.s_addr),
                       address,
                       lockstep::Bytes(channel::challengeBytes),
                       lockstep::Bytes(channel::helloBytes),
                       0,
                       now};
    // Every connection is judged by its hello: one that has not signed in holds no place that a relay needs.
    const auto ofItsAddress = [&](const Waiting& other) { return other.ip == connection.ip; };
    if (std::size_t(std::ranges::count_if(waiting, ofItsAddress)) >= waitingPerAddress)
        giveWay(std::ranges::find_if(waiting, ofItsAddress), self, now);
    if (waiting.size() >= maxWaiting) giveWay(waiting.begin(), self, now);
    detrix::CryptoHash::fillRandom(connection.challenge);
    // A new connection's buffer takes it whole.
    if (::send(socket, connection.challenge.data(), connection.challenge.size(), MSG_NOSIGNAL | MSG_DONTWAIT) !=
        ssize_t(connection.challenge.size()))
        return close(connection, "it took no challenge", now);
    waiting.push_back(std::move(connection));
}

void WitnessListener::State::giveWay(std::vector<Waiting>::iterator connection, const std::shared_ptr<State>& self,
                                     Clock::time_point now) {
    if (!readHello(*connection, self, now)) close(*connection, "its place went to a newcomer", now);
    waiting.erase(connection);
}

bool WitnessListener::State::readHello(Waiting& connection, const std::shared_ptr<State>& self, Clock::time_point now) {
    const ssize_t got = ::recv(connection.socket, connection.hello.data() + connection.got,
                               connection.hello.size() - connection.got, MSG_DONTWAIT);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return false;
    if (got <= 0) {
        // It went before it signed in.
        ::close(connection.socket);
        return true;
    }
    connection.got += std::size_t(got);
    if (connection.got < connection.hello.size()) return false;
    const auto run = channel::runOfHello(secret, connection.challenge, connection.hello);
    if (run.isNone())
        close(connection, "its hello is not signed with the shared secret", now);
    else
        signIn(connection, run.get(), self);
    return true;
}

void WitnessListener::State::close(const Waiting& connection, const std::string& reason, Clock::time_point now) {
    ::close(connection.socket);
    closings.closed(connection.address, reason, now);
}

void WitnessListener::State::signIn(const Waiting& connection, std::uint64_t run, const std::shared_ptr<State>& self) {
    const int socket = connection.socket;
    ::fcntl(socket, F_SETFL, ::fcntl(socket, F_GETFL) & ~O_NONBLOCK);
    setTimeout(socket, limits.idleSeconds);
    {
        const std::lock_guard lock(mutex);
        if (relays.size() >= maxRelays) {
            ::close(socket);
            logLine(LogSeverity::Warn, format("Closed the witness connection from {0}: the places of {1} relays are "
                                              "all taken",
                                              connection.address, maxRelays));
            return;
        }
        relays.insert(socket);
        ++running;
    }
    logLine(LogSeverity::Info, format("A relay signed in to the witness channel from {0}", connection.address));
    std::thread([self, socket, run, peer = connection.address, challenge = connection.challenge] {
        // The server's clock, by which the relay holds the tickets' windows.
        const auto answer = channel::clockAnswerOf(self->secret, challenge, run, self->clock());
        const std::string why = sendAll(socket, answer.data(), answer.size(), lasting(self->limits.idleSeconds))
                                    ? self->serve(socket, challenge)
                                    : "it took no answer to its hello";
        if (!self->stopping) {
            if (why.empty())
                logLine(LogSeverity::Info, format("The relay at {0} closed its witness connection", peer));
            else
                logLine(LogSeverity::Warn, format("Closed the witness connection from {0}: {1}", peer, why));
        }
        const std::lock_guard lock(self->mutex);
        if (self->relays.erase(socket) > 0) ::close(socket);
        --self->running;
        self->ended.notify_all();
    }).detach();
}

std::string WitnessListener::State::serve(int socket, const lockstep::Bytes& challenge) {
    const auto idle = lasting(limits.idleSeconds);
    lockstep::Bytes record, mac(channel::macBytes);
    for (std::uint64_t number = 1; !stopping; ++number) {
        std::uint8_t length[4];
        const Received heard = receiveAll(socket, length, sizeof length, idle);
        if (heard == Received::Closed || stopping) return {};
        if (heard == Received::Silent)
            return format("it sent nothing, not even a keep-alive, for {0} s", limits.idleSeconds);
        if (heard == Received::Failed) return format("its connection failed: {0}", std::strerror(errno));
        const std::size_t size = std::size_t(length[0]) << 24 | std::size_t(length[1]) << 16 |
                                 std::size_t(length[2]) << 8 | std::size_t(length[3]);
        // Checked before anything is allocated.
        if (size > channel::maxRecordBytes) return format("a record of {0} bytes is too long", size);
        record.resize(size);
        if (receiveAll(socket, record.data(), record.size(), idle) != Received::All ||
            receiveAll(socket, mac.data(), mac.size(), idle) != Received::All)
            return "it ended a record early";
        if (!channel::sameMac(mac, channel::macOf(secret, challenge, number, record)))
            return "a record is not signed with the shared secret";
        // A keep-alive is answered and no more.
        if (!record.empty()) {
            try {
                witness(corvex::WitnessedMatch::decode(record));
            } catch (const FormatException& error) {
                return format("a signed record is unreadable: {0}", error.message());
            } catch (const std::exception& error) {
                // Unacknowledged, so that the relay keeps it and sends it again.
                return format("its record could not be stored: {0}", error.what());
            }
        }
        const auto answer = answerOf(number);
        if (!sendAll(socket, answer.data(), answer.size(), idle)) return "it took no acknowledgement";
    }
    return {};
}

WitnessListener::WitnessListener(const std::string& host, int port, std::string secret,
                                 std::function<void(const corvex::WitnessedMatch&)> witness, WitnessLimits limits,
                                 std::function<std::int64_t()> clock, const std::vector<std::string>& alsoHosts)
    : state_(std::make_shared<State>()) {
    if (secret.size() < channel::minSecretBytes)
        fail<ArgumentException>("The witness channel's secret is shorter than {0} bytes.", channel::minSecretBytes);
    state_->secret = std::move(secret);
    state_->witness = std::move(witness);
    state_->clock = clock ? std::move(clock) : [] {
        return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    };
    state_->limits = limits;
    // The further addresses take the port that the first got, so that one port serves them all. A port that the
    // system picks is free at the first address alone: another program's socket may hold it at a further one, and
    // then the system picks again.
    for (int picks = 1;; ++picks) {
        try {
            in_addr first{};
            state_->listening.push_back(listenOn(host, port, first));
            state_->port = localPort(state_->listening.front());
            for (const std::string& other : alsoHosts) {
                in_addr address{};
                // The system would refuse a second socket at the same address and port.
                if (::inet_pton(AF_INET, other.c_str(), &address) == 1 && address.s_addr == first.s_addr) continue;
                state_->listening.push_back(listenOn(other, state_->port, address));
            }
            break;
        } catch (...) {
            const bool furtherAddressFailed = !state_->listening.empty();
            for (const int socket : state_->listening) ::close(socket);
            state_->listening.clear();
            if (port != 0 || !furtherAddressFailed || picks == maxPortPicks) throw;
        }
    }
    state_->acceptor = std::thread([state = state_] { state->listen(state); });
}

WitnessListener::~WitnessListener() {
    state_->stopping = true;
    state_->acceptor.join();
    std::unique_lock lock(state_->mutex);
    for (const int socket : state_->relays) ::shutdown(socket, SHUT_RDWR);
    state_->ended.wait(lock, [&] { return state_->running == 0; });
    for (const int socket : state_->listening) ::close(socket);
}

int WitnessListener::port() const { return state_->port; }

std::size_t WitnessListener::relays() const {
    const std::lock_guard lock(state_->mutex);
    return state_->relays.size();
}

} // namespace server
