#include "server/tls/tls_listener.h"

#include <atomic>
#include <map>
#include <mutex>
#include <thread>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace server {
namespace {

constexpr int acceptPollMs = 100;

using Context = std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)>;
using Ssl = std::unique_ptr<SSL, decltype(&SSL_free)>;

Context makeContext(const CertificateFiles& certificates) {
    Context context(SSL_CTX_new(TLS_server_method()), SSL_CTX_free);
    if (!context) throw InvalidOperationException("Could not make a TLS context");
    SSL_CTX_set_min_proto_version(context.get(), TLS1_2_VERSION);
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

class Connection final : public TlsConnection {
public:
    Connection(SSL* ssl, std::string peer) : ssl_(ssl), peer_(std::move(peer)) {}

    std::size_t read(std::span<std::uint8_t> buffer) override {
        if (buffer.empty()) return 0;
        const int count = SSL_read(ssl_, buffer.data(), int(std::min<std::size_t>(buffer.size(), 1 << 20)));
        return count > 0 ? std::size_t(count) : 0;
    }

    bool write(std::span<const std::uint8_t> bytes) override {
        while (!bytes.empty()) {
            const int count = SSL_write(ssl_, bytes.data(), int(std::min<std::size_t>(bytes.size(), 1 << 20)));
            if (count <= 0) return false;
            bytes = bytes.subspan(std::size_t(count));
        }
        return true;
    }

    const std::string& peer() const override { return peer_; }
    int descriptor() const override { return SSL_get_fd(ssl_); }
    bool hasBuffered() const override { return SSL_pending(ssl_) > 0; }

private:
    SSL* ssl_;
    std::string peer_;
};

} // namespace

bool TlsConnection::readExactly(std::span<std::uint8_t> buffer) {
    while (!buffer.empty()) {
        const std::size_t count = read(buffer);
        if (count == 0) return false;
        buffer = buffer.subspan(count);
    }
    return true;
}

struct TlsListener::State {
    Context context{nullptr, SSL_CTX_free};
    Options options;
    Handler handler;
    int socket = -1;
    int port = 0;
    std::atomic<bool> stopping = false;
    std::thread acceptor;
    std::mutex mutex;
    /// Open connections by socket, so that `stop` can end their reads.
    std::map<int, std::thread> connections;
    std::vector<std::thread> finished;

    void acceptLoop();
    void serve(int client, std::string peer);
};

void TlsListener::State::acceptLoop() {
    while (!stopping) {
        pollfd waiting{socket, POLLIN, 0};
        if (::poll(&waiting, 1, acceptPollMs) <= 0) continue;
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        const int client = ::accept4(socket, reinterpret_cast<sockaddr*>(&address), &length, SOCK_CLOEXEC);
        if (client < 0) continue;
        const timeval timeout{options.idleSeconds, 0};
        setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
        std::vector<std::thread> done;
        const std::lock_guard lock(mutex);
        done.swap(finished);
        if (connections.size() >= options.maxConnections || stopping) {
            ::close(client);
        } else {
            connections.emplace(client,
                                std::thread([this, client, peer = describePeer(address)] { serve(client, peer); }));
        }
        for (std::thread& thread : done) thread.join();
    }
}

void TlsListener::State::serve(int client, std::string peer) {
    {
        Ssl ssl(SSL_new(context.get()), SSL_free);
        if (ssl && SSL_set_fd(ssl.get(), client) == 1 && SSL_accept(ssl.get()) == 1) {
            Connection connection(ssl.get(), peer);
            try {
                handler(connection);
            } catch (const std::exception& error) {
                logLine(LogSeverity::Error, format("{0} {1}: {2}", options.name, peer, error.what()));
            }
            SSL_shutdown(ssl.get());
        } else {
            logLine(LogSeverity::Info, format("{0} {1}: TLS handshake failed", options.name, peer));
        }
        ERR_clear_error();
    }
    const std::lock_guard lock(mutex);
    ::close(client);
    const auto found = connections.find(client);
    if (found != connections.end()) {
        finished.push_back(std::move(found->second));
        connections.erase(found);
    }
}

TlsListener::TlsListener(const CertificateFiles& certificates, const Options& options, Handler handler)
    : state_(std::make_shared<State>()) {
    state_->context = makeContext(certificates);
    state_->options = options;
    state_->handler = std::move(handler);

    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string port = std::to_string(options.port);
    if (getaddrinfo(options.host.c_str(), port.c_str(), &hints, &found) != 0 || !found)
        fail<InvalidOperationException>("Could not resolve {0}", options.host);
    const int socket = ::socket(found->ai_family, found->ai_socktype | SOCK_CLOEXEC, 0);
    const int on = 1;
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    const bool bound =
        socket >= 0 && ::bind(socket, found->ai_addr, found->ai_addrlen) == 0 && ::listen(socket, 64) == 0;
    freeaddrinfo(found);
    if (!bound) {
        if (socket >= 0) ::close(socket);
        fail<InvalidOperationException>("Could not listen on {0}:{1}", options.host, options.port);
    }
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
    state_->port = ntohs(address.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&address)->sin6_port
                                                       : reinterpret_cast<sockaddr_in*>(&address)->sin_port);
    state_->socket = socket;
    state_->acceptor = std::thread([state = state_.get()] { state->acceptLoop(); });
}

TlsListener::~TlsListener() { stop(); }

int TlsListener::port() const { return state_->port; }

void TlsListener::stop() {
    if (state_->stopping.exchange(true)) return;
    state_->acceptor.join();
    ::close(state_->socket);
    std::vector<std::thread> threads;
    {
        const std::lock_guard lock(state_->mutex);
        // Ends the reads of every open connection; each thread then closes its own socket.
        for (auto& [client, thread] : state_->connections) ::shutdown(client, SHUT_RDWR);
    }
    for (;;) {
        std::vector<std::thread> done;
        bool open = false;
        {
            const std::lock_guard lock(state_->mutex);
            done.swap(state_->finished);
            open = !state_->connections.empty();
        }
        for (std::thread& thread : done) thread.join();
        if (!open && done.empty()) break;
        if (done.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace server
