#include "server/tls/tls_acceptor.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <deque>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace server {
namespace {

using Clock = std::chrono::steady_clock;

/// How long accepting pauses when the process is out of descriptors, so that the loop does not spin on them.
constexpr auto descriptorPause = std::chrono::milliseconds(100);
/// The key exchanges offered, by their cost. A client's key share of another group, which a system's default may put
/// first, is asked again for one of these: the larger curves take many times as long, for a strength beyond that of
/// the server's P-256 key.
constexpr const char* keyExchangeGroups = "X25519:P-256";
constexpr std::uint64_t wakeKey = 1;
/// The listening sockets' keys, one for each address, above those of the connections.
constexpr std::uint64_t listenKeys = std::uint64_t(1) << 63;
/// Tries for a port free at every address, when the system picks it.
constexpr int maxPortPicks = 32;

/// A listening socket on `host`:`port`, non-blocking. Throws `InvalidOperationException`.
int listenOn(const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || !found)
        fail<InvalidOperationException>("Could not resolve {0}", host);
    const int socket = ::socket(found->ai_family, found->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const int on = 1;
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // A burst of connections waits in the kernel's queue rather than being refused.
    const bool bound =
        socket >= 0 && ::bind(socket, found->ai_addr, found->ai_addrlen) == 0 && ::listen(socket, SOMAXCONN) == 0;
    freeaddrinfo(found);
    if (!bound) {
        if (socket >= 0) ::close(socket);
        fail<InvalidOperationException>("Could not listen on {0}:{1}", host, port);
    }
    return socket;
}

int localPort(int socket) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&address)->sin6_port
                                               : reinterpret_cast<sockaddr_in*>(&address)->sin_port);
}

/// Why a handshake failed, for the operator: the library's reason, which names no key or secret, with what a refused
/// certificate usually means. `code` is the `errno` that `SSL_do_handshake` left.
std::string handshakeFailure(int error, int code) {
    const unsigned long queued = ERR_peek_last_error();
    if (error == SSL_ERROR_ZERO_RETURN) return "the client closed the connection";
    if (queued == 0) {
        if (error == SSL_ERROR_SYSCALL && code != 0) return std::strerror(code);
        return "the client closed the connection";
    }
    const char* reason = ERR_reason_error_string(queued);
    std::string text;
    if (reason) {
        text = reason;
    } else {
        char buffer[256];
        ERR_error_string_n(queued, buffer, sizeof buffer);
        text = buffer;
    }
    // The client's alert after it checked the certificate.
    if (text.find("alert") != std::string::npos &&
        (text.find("certificate") != std::string::npos || text.find("unknown ca") != std::string::npos))
        text +=
            " (the client does not trust this server's authority, or the certificate does not name the host it "
            "dialled)";
    return text;
}

void setBlocking(int socket, bool blocking) {
    const int flags = fcntl(socket, F_GETFL, 0);
    fcntl(socket, F_SETFL, blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK);
}

} // namespace

AddressSlots::Slot::Slot(Slot&& other) noexcept : owner_(std::move(other.owner_)), key_(std::move(other.key_)) {
    other.owner_ = nullptr;
}

AddressSlots::Slot& AddressSlots::Slot::operator=(Slot&& other) noexcept {
    if (this == &other) return *this;
    if (owner_) owner_->release(key_);
    owner_ = std::move(other.owner_);
    key_ = std::move(other.key_);
    other.owner_ = nullptr;
    return *this;
}

AddressSlots::Slot::~Slot() {
    if (owner_) owner_->release(key_);
}

std::shared_ptr<AddressSlots> AddressSlots::make(std::size_t perAddress) {
    return std::make_shared<AddressSlots>(perAddress);
}

std::string AddressSlots::keyOf(const sockaddr_storage& address) {
    if (address.ss_family == AF_INET) {
        const auto& in = reinterpret_cast<const sockaddr_in&>(address).sin_addr;
        return std::string(reinterpret_cast<const char*>(&in), sizeof in);
    }
    if (address.ss_family == AF_INET6) {
        const auto& in = reinterpret_cast<const sockaddr_in6&>(address).sin6_addr;
        const auto* bytes = reinterpret_cast<const char*>(&in);
        if (IN6_IS_ADDR_V4MAPPED(&in)) return std::string(bytes + 12, 4);
        return std::string(bytes, 8);
    }
    return {};
}

AddressSlots::Slot AddressSlots::take(const sockaddr_storage& address) {
    std::string key = keyOf(address);
    {
        const std::lock_guard lock(mutex_);
        std::size_t& count = held_[key];
        if (perAddress_ != 0 && count >= perAddress_) return {};
        ++count;
    }
    // The owner outlives its slots: each holds it.
    return Slot(shared_from_this(), std::move(key));
}

std::size_t AddressSlots::held(const sockaddr_storage& address) {
    const std::lock_guard lock(mutex_);
    const auto found = held_.find(keyOf(address));
    return found == held_.end() ? 0 : found->second;
}

void AddressSlots::release(const std::string& key) {
    const std::lock_guard lock(mutex_);
    const auto found = held_.find(key);
    if (found == held_.end()) return;
    if (--found->second == 0) held_.erase(found);
}

AcceptedTls::AcceptedTls(int socket, SSL* ssl, std::string peer, AddressSlots::Slot slot)
    : socket_(socket), ssl_(ssl), peer_(std::move(peer)), slot_(std::move(slot)) {}

AcceptedTls::~AcceptedTls() {
    SSL_free(ssl_);
    ::close(socket_);
}

void AcceptedTls::makeBlocking(int seconds) const {
    setBlocking(socket_, true);
    const timeval timeout{seconds, 0};
    setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    setsockopt(socket_, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
}

std::shared_ptr<SSL_CTX> makeServerTlsContext(const CertificateFiles& certificates) {
    std::shared_ptr<SSL_CTX> context(SSL_CTX_new(TLS_server_method()), SSL_CTX_free);
    if (!context) throw InvalidOperationException("Could not make a TLS context");
    SSL_CTX_set_min_proto_version(context.get(), TLS1_2_VERSION);
    // A client that renegotiates would make a read write; none of ours does.
    SSL_CTX_set_options(context.get(), SSL_OP_NO_COMPRESSION | SSL_OP_NO_RENEGOTIATION);
    if (SSL_CTX_set1_groups_list(context.get(), keyExchangeGroups) != 1)
        throw InvalidOperationException("Could not set the TLS key exchange groups");
    SSL_CTX_set_options(context.get(), SSL_OP_CIPHER_SERVER_PREFERENCE);
    // A connection holds its record buffers, some 34 kB, only while a record is under way: thousands of idle or
    // silent ones would otherwise keep hundreds of megabytes.
    SSL_CTX_set_mode(context.get(),
                     SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER | SSL_MODE_RELEASE_BUFFERS);
    if (SSL_CTX_use_certificate_chain_file(context.get(), certificates.serverCertificate.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(context.get(), certificates.serverKey.c_str(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_check_private_key(context.get()) != 1)
        throw InvalidOperationException("The TLS listener could not load its certificate");
    return context;
}

std::string describePeer(const sockaddr_storage& address) {
    char host[NI_MAXHOST] = "?";
    char port[NI_MAXSERV] = "?";
    getnameinfo(reinterpret_cast<const sockaddr*>(&address), sizeof address, host, sizeof host, port, sizeof port,
                NI_NUMERICHOST | NI_NUMERICSERV);
    return std::string(host) + ":" + port;
}

struct TlsAcceptor::State {
    std::shared_ptr<SSL_CTX> context;
    Options options;
    Ready ready;
    std::shared_ptr<AddressSlots> slots;
    /// One for each address listened on.
    std::vector<int> listeners;
    int poller = -1;
    int wake = -1;
    int port = 0;
    std::atomic<bool> stopping = false;
    std::atomic<std::size_t> pendingCount = 0;
    std::thread thread;

    struct Pending {
        int socket = -1;
        SSL* ssl = nullptr;
        std::string peer;
        AddressSlots::Slot slot;
        Clock::time_point deadline;
    };
    /// By key; keys are never reused, so a deadline of a connection that has gone finds nothing.
    std::unordered_map<std::uint64_t, Pending> pending;
    /// Every connection has the same deadline after its start, so they come due in the order they came.
    std::deque<std::pair<Clock::time_point, std::uint64_t>> deadlines;
    std::uint64_t nextKey = 2;
    Clock::time_point acceptPausedUntil{};

    void run();
    void acceptAll(std::size_t index);
    void advance(std::uint64_t key);
    void drop(std::uint64_t key);
    void expire(Clock::time_point now);
};

void TlsAcceptor::State::run() {
    std::array<epoll_event, 256> events{};
    while (!stopping) {
        const Clock::time_point now = Clock::now();
        expire(now);
        auto until = std::chrono::milliseconds(1000);
        if (!deadlines.empty())
            until = std::min(until, std::chrono::ceil<std::chrono::milliseconds>(deadlines.front().first - now));
        if (acceptPausedUntil > now)
            until = std::min(until, std::chrono::ceil<std::chrono::milliseconds>(acceptPausedUntil - now));
        const int count =
            epoll_wait(poller, events.data(), int(events.size()), int(std::max<std::int64_t>(until.count(), 0)));
        for (int i = 0; i < count && !stopping; ++i) {
            const std::uint64_t key = events[std::size_t(i)].data.u64;
            if (key >= listenKeys) {
                acceptAll(key - listenKeys);
            } else if (key != wakeKey) {
                advance(key);
            }
        }
        if (acceptPausedUntil != Clock::time_point{} && Clock::now() >= acceptPausedUntil) {
            acceptPausedUntil = {};
            for (std::size_t i = 0; i < listeners.size(); ++i) {
                epoll_event event{EPOLLIN, {.u64 = listenKeys + i}};
                epoll_ctl(poller, EPOLL_CTL_ADD, listeners[i], &event);
            }
        }
    }
    while (!pending.empty()) drop(pending.begin()->first);
}

void TlsAcceptor::State::acceptAll(std::size_t index) {
    if (index >= listeners.size()) return;
    const int listener = listeners[index];
    for (;;) {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        const int client =
            ::accept4(listener, reinterpret_cast<sockaddr*>(&address), &length, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client < 0) {
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                logLine(LogSeverity::Warn, format("{0}: out of descriptors, accepting again shortly", options.name));
                for (const int each : listeners) epoll_ctl(poller, EPOLL_CTL_DEL, each, nullptr);
                acceptPausedUntil = Clock::now() + descriptorPause;
            }
            return;
        }
        AddressSlots::Slot slot = slots->take(address);
        if (!slot) {
            ::close(client);
            continue;
        }
        // A full table gives up its oldest handshake, so that silent connections from many addresses delay a real
        // client's few milliseconds of handshake rather than turn it away.
        while (pending.size() >= std::max<std::size_t>(options.maxHandshakes, 1) && !deadlines.empty()) {
            drop(deadlines.front().second);
            deadlines.pop_front();
        }
        SSL* ssl = SSL_new(context.get());
        if (!ssl || SSL_set_fd(ssl, client) != 1) {
            SSL_free(ssl);
            ::close(client);
            continue;
        }
        SSL_set_accept_state(ssl);
        const int on = 1;
        setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        const std::uint64_t key = nextKey++;
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(options.handshakeMs);
        pending.emplace(key, Pending{client, ssl, describePeer(address), std::move(slot), deadline});
        deadlines.emplace_back(deadline, key);
        pendingCount = pending.size();
        epoll_event event{EPOLLIN, {.u64 = key}};
        epoll_ctl(poller, EPOLL_CTL_ADD, client, &event);
        // A client's first flight is usually there by now.
        advance(key);
    }
}

void TlsAcceptor::State::advance(std::uint64_t key) {
    const auto found = pending.find(key);
    if (found == pending.end()) return;
    Pending& connection = found->second;
    ERR_clear_error();
    errno = 0;
    const int result = SSL_do_handshake(connection.ssl);
    const int code = errno;
    if (result == 1) {
        epoll_ctl(poller, EPOLL_CTL_DEL, connection.socket, nullptr);
        auto accepted = std::make_unique<AcceptedTls>(connection.socket, connection.ssl, std::move(connection.peer),
                                                      std::move(connection.slot));
        pending.erase(found);
        pendingCount = pending.size();
        ready(std::move(accepted));
        return;
    }
    const int error = SSL_get_error(connection.ssl, result);
    if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) {
        epoll_event event{std::uint32_t(error == SSL_ERROR_WANT_READ ? EPOLLIN : EPOLLOUT), {.u64 = key}};
        epoll_ctl(poller, EPOLL_CTL_MOD, connection.socket, &event);
        return;
    }
    logLine(LogSeverity::Info,
            format("{0} {1}: TLS handshake failed: {2}", options.name, connection.peer, handshakeFailure(error, code)));
    drop(key);
}

void TlsAcceptor::State::drop(std::uint64_t key) {
    const auto found = pending.find(key);
    if (found == pending.end()) return;
    epoll_ctl(poller, EPOLL_CTL_DEL, found->second.socket, nullptr);
    SSL_free(found->second.ssl);
    ::close(found->second.socket);
    pending.erase(found);
    pendingCount = pending.size();
    ERR_clear_error();
}

void TlsAcceptor::State::expire(Clock::time_point now) {
    std::size_t expired = 0;
    while (!deadlines.empty() && deadlines.front().first <= now) {
        if (pending.contains(deadlines.front().second)) ++expired;
        drop(deadlines.front().second);
        deadlines.pop_front();
    }
    if (expired > 0)
        logLine(LogSeverity::Info, format("{0}: closed {1} connections whose TLS handshake did not finish in {2} ms",
                                          options.name, expired, options.handshakeMs));
}

TlsAcceptor::TlsAcceptor(std::shared_ptr<SSL_CTX> context, const Options& options, Ready ready)
    : state_(std::make_unique<State>()) {
    // A close or an alert that a connection's thread writes on a socket that a stop shut, or to a peer that has gone,
    // must fail as that write, not end the process, whoever made this listener.
    std::signal(SIGPIPE, SIG_IGN);
    State& state = *state_;
    state.context = std::move(context);
    state.options = options;
    state.ready = std::move(ready);
    state.slots = AddressSlots::make(options.maxPerAddress);

    // The further addresses take the port that the first got, so that one port serves them all. A port that the
    // system picks is free at the first address alone: another program's socket may hold it at a further one, and
    // then the system picks again.
    for (int picks = 1;; ++picks) {
        try {
            state.listeners.push_back(listenOn(options.host, options.port));
            state.port = localPort(state.listeners.front());
            for (const std::string& host : options.alsoHosts) state.listeners.push_back(listenOn(host, state.port));
            break;
        } catch (...) {
            const bool furtherAddressFailed = !state.listeners.empty();
            for (const int socket : state.listeners) ::close(socket);
            state.listeners.clear();
            if (options.port != 0 || !furtherAddressFailed || picks == maxPortPicks) throw;
        }
    }
    state.poller = epoll_create1(EPOLL_CLOEXEC);
    state.wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (state.poller < 0 || state.wake < 0) {
        stop();
        throw InvalidOperationException("Could not make the acceptor's poller");
    }
    for (std::size_t i = 0; i < state.listeners.size(); ++i) {
        epoll_event listening{EPOLLIN, {.u64 = listenKeys + i}};
        epoll_ctl(state.poller, EPOLL_CTL_ADD, state.listeners[i], &listening);
    }
    epoll_event waking{EPOLLIN, {.u64 = wakeKey}};
    epoll_ctl(state.poller, EPOLL_CTL_ADD, state.wake, &waking);
    state.thread = std::thread([&state] { state.run(); });
}

TlsAcceptor::~TlsAcceptor() { stop(); }

int TlsAcceptor::port() const { return state_->port; }

std::size_t TlsAcceptor::handshaking() const { return state_->pendingCount; }

void TlsAcceptor::stop() {
    State& state = *state_;
    if (state.stopping.exchange(true)) return;
    if (state.wake >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(state.wake, &one, sizeof one);
    }
    if (state.thread.joinable()) state.thread.join();
    for (const int descriptor : state.listeners) ::close(descriptor);
    state.listeners.clear();
    for (const int descriptor : {state.poller, state.wake}) {
        if (descriptor >= 0) ::close(descriptor);
    }
    state.poller = state.wake = -1;
}

} // namespace server
