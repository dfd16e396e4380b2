/*
 * Accepts TLS connections on a loopback port that the system picks and runs the handler for each
 * on its own thread. One acceptor thread polls the listener, records each new socket and starts a
 * thread that does the handshake, calls the handler and closes the socket. The list of open
 * sockets is shared under `lock`, so that the destructor can wake threads blocked on the network.
 * Shutdown depends on its order: acceptor first, then sockets, handler threads and finally the TLS
 * context.
 */
#include "platform/net/loopback_tls_server.h"

#include <atomic>
#include <list>
#include <mutex>
#include <thread>

#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/errors.h"

namespace net {
namespace {

// Bounds how long the acceptor takes to notice `stopping`, and so how long the destructor waits
// for it.
constexpr int acceptWaitMillis = 20;

// Owns both the TLS object and the socket, and is used by the one thread that serves the
// connection.
class TlsConnection final : public LoopbackTlsServer::Connection {
public:
    TlsConnection(int socket, SSL* ssl) : socket_(socket), ssl_(ssl) {}
    ~TlsConnection() override {
        // Sends the TLS close notice, which tells the client that the stream ended on purpose.
        // After `cut` it is left out, so the client sees the stream break off.
        if (!cut_) SSL_shutdown(ssl_);
        SSL_free(ssl_);
        ::close(socket_);
    }

    std::string read(std::size_t size) override {
        std::string bytes(size, '\0');
        const int count = SSL_read(ssl_, bytes.data(), static_cast<int>(size));
        // An error and the end of the stream both give an empty string; a handler cannot tell them
        // apart.
        bytes.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
        return bytes;
    }

    std::string readAll(std::size_t limit) override {
        std::string all;
        while (all.size() < limit) {
            // Asks for no more than is left up to the limit: with a limit of 20,000 the first
            // request is for 16,384 bytes and, if that many came, the next for 3,616.
            const std::string chunk = read(std::min<std::size_t>(16 * 1024, limit - all.size()));
            if (chunk.empty()) break;
            all += chunk;
        }
        return all;
    }

    bool write(std::string_view bytes) override {
        // SSL_write reports success by a positive count, so an empty write is answered without
        // calling it.
        return bytes.empty() || SSL_write(ssl_, bytes.data(), static_cast<int>(bytes.size())) > 0;
    }

    void cut() override {
        // The socket is shut down but not closed here: its number stays taken until the
        // destructor, which therefore still closes the right one.
        cut_ = true;
        ::shutdown(socket_, SHUT_RDWR);
    }

private:
    const int socket_;
    SSL* const ssl_;
    bool cut_ = false;
};

} // namespace

struct LoopbackTlsServer::State {
    Handler handler;
    SSL_CTX* context = nullptr;
    int listener = -1;
    int port = 0;
    std::atomic<bool> stopping = false;
    std::atomic<int> accepted = 0;
    std::mutex lock;
    std::list<int> sockets;
    // Only the acceptor adds to this list, and the destructor walks it after joining the acceptor.
    std::list<std::thread> handlers;
    std::thread acceptor;

    void acceptLoop() {
        while (!stopping) {
            pollfd entry{listener, POLLIN, 0};
            // A timeout and an interrupted wait both lead back to the check of `stopping`.
            if (::poll(&entry, 1, acceptWaitMillis) <= 0) continue;
            const int socket = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (socket < 0) continue;
            const std::scoped_lock hold(lock);
            // Recorded before its thread exists, so the destructor also reaches a connection that
            // is still in its handshake.
            sockets.push_back(socket);
            handlers.emplace_back([this, socket] { serve(socket); });
        }
    }

    void serve(int socket) {
        SSL* ssl = SSL_new(context);
        SSL_set_fd(ssl, socket);
        if (SSL_accept(ssl) != 1) {
            SSL_free(ssl);
            // The socket leaves the list before it is closed. Once closed, its number may be given
            // to a new connection, and removing it then would drop that one's entry.
            forget(socket);
            ::close(socket);
            return;
        }
        ++accepted;
        {
            TlsConnection connection(socket, ssl);
            try {
                handler(connection);
            } catch (...) {
                // A test's handler that fails ends its connection.
            }
            // Still inside the block, so the entry is gone before the connection's destructor
            // closes the socket.
            forget(socket);
        }
    }

    void forget(int socket) {
        const std::scoped_lock hold(lock);
        sockets.remove(socket);
    }
};

LoopbackTlsServer::LoopbackTlsServer(Handler handler, const std::string& certificateFile,
                                     const std::string& privateKeyFile)
    : state_(std::make_unique<State>()) {
    state_->handler = std::move(handler);
    state_->context = SSL_CTX_new(TLS_server_method());
    if (!state_->context || SSL_CTX_use_certificate_chain_file(state_->context, certificateFile.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(state_->context, privateKeyFile.c_str(), SSL_FILETYPE_PEM) != 1) {
        if (state_->context) SSL_CTX_free(state_->context);
        throw InvalidOperationException("Could not load " + certificateFile);
    }

    state_->listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    // The port stays 0 from the initialisation, which asks the system for a free one; getsockname
    // below reads back which it chose.
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (state_->listener < 0 || ::bind(state_->listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(state_->listener, 64) != 0 ||
        ::getsockname(state_->listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // The destructor does not run when a constructor throws, and `State` frees neither handle
        // itself, so both are released here.
        if (state_->listener >= 0) ::close(state_->listener);
        SSL_CTX_free(state_->context);
        throw InvalidOperationException("Could not listen on a loopback port");
    }
    state_->port = ntohs(address.sin_port);
    // Started last, because the thread uses the handler, the context and the listener at once.
    state_->acceptor = std::thread([state = state_.get()] { state->acceptLoop(); });
}

LoopbackTlsServer::~LoopbackTlsServer() {
    state_->stopping = true;
    state_->acceptor.join();
    {
        const std::scoped_lock hold(state_->lock);
        // Makes blocked handshakes, reads and writes return. Closing is left to the threads that
        // own the sockets.
        for (const int socket : state_->sockets) ::shutdown(socket, SHUT_RDWR);
    }
    // The lock has to be free by now, since each of these threads takes it in `forget` before it
    // ends.
    for (auto& handler : state_->handlers) handler.join();
    ::close(state_->listener);
    SSL_CTX_free(state_->context);
}

int LoopbackTlsServer::port() const { return state_->port; }

int LoopbackTlsServer::accepted() const { return state_->accepted; }

} // namespace net
