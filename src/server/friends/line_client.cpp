/*
 * The client end of a line protocol over TLS, which sends and reads JSON messages, one a line.
 * Connecting and the handshake block; afterwards the socket does not, and waiting is done by poll.
 * All arriving bytes go into one buffer, filled while reading and also while a send is held up.
 * readLine takes lines from it, readMessage skips the empty ones and waitFor picks a message by
 * its type. After the connection has ended, whole lines still in the buffer can be read.
 */
#include "server/friends/line_client.h"

#include <fcntl.h>
#include <netdb.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/json/json.h"

namespace server {

struct LineClient::State {
    SSL_CTX* context = nullptr;
    SSL* ssl = nullptr;
    int socket = -1;
    std::string received;
    /// Bytes at the front of `received` that were handed out already; dropped in bulk, not line by line.
    std::size_t consumed = 0;
    bool ended = false;

    // Also runs when the constructor throws halfway, hence the tests. The socket is closed
    // separately because SSL_set_fd does not hand its ownership to the SSL object.
    ~State() {
        if (ssl) SSL_free(ssl);
        if (context) SSL_CTX_free(context);
        if (socket >= 0) ::close(socket);
    }

    /// Reads what the TLS layer can give now; false when nothing came.
    bool readAvailable() {
        char buffer[16384];
        bool any = false;
        while (!ended) {
            const int count = SSL_read(ssl, buffer, sizeof buffer);
            if (count > 0) {
                received.append(buffer, std::size_t(count));
                any = true;
                continue;
            }
            const int error = SSL_get_error(ssl, count);
            // The two WANT results only mean that nothing can be done right now. Any other, an
            // orderly close by the server included, ends the connection.
            if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) ended = true;
            break;
        }
        // OpenSSL's error queue belongs to the thread and SSL_get_error consults it, so an entry
        // left behind could distort the result of a later call.
        ERR_clear_error();
        return any;
    }

    bool wait(short events, int timeoutMs) {
        pollfd waiting{socket, events, 0};
        return ::poll(&waiting, 1, timeoutMs) > 0;
    }
};

LineClient::LineClient(const std::string& host, int port, const std::filesystem::path& caFile)
    : state_(std::make_unique<State>()) {
    State& s = *state_;
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found)
        fail<InvalidOperationException>("Could not resolve {0}", host);
    s.socket = ::socket(found->ai_family, found->ai_socktype | SOCK_CLOEXEC, 0);
    const bool connected = s.socket >= 0 && ::connect(s.socket, found->ai_addr, found->ai_addrlen) == 0;
    // Freed before the check, so that the throw below does not leak the list.
    freeaddrinfo(found);
    if (!connected) fail<InvalidOperationException>("Could not connect to {0}:{1}", host, port);

    s.context = SSL_CTX_new(TLS_client_method());
    SSL_CTX_load_verify_locations(s.context, caFile.c_str(), nullptr);
    SSL_CTX_set_verify(s.context, SSL_VERIFY_PEER, nullptr);
    s.ssl = SSL_new(s.context);
    // The certificate is checked against this name whatever `host` says, so the server's
    // certificate must be valid for it.
    SSL_set_tlsext_host_name(s.ssl, "localhost");
    SSL_set1_host(s.ssl, "localhost");
    SSL_set_fd(s.ssl, s.socket);
    if (SSL_connect(s.ssl) != 1) {
        ERR_clear_error();
        fail<InvalidOperationException>("The TLS handshake with {0}:{1} failed", host, port);
    }
    // From here on nothing blocks, so that a large send can read the answers that arrive meanwhile.
    ::fcntl(s.socket, F_SETFL, ::fcntl(s.socket, F_GETFL) | O_NONBLOCK);
    // With partial writes, SSL_write may return after part of the data, and sendRaw goes on with
    // the rest.
    SSL_set_mode(s.ssl, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
}

LineClient::~LineClient() = default;

bool LineClient::sendRaw(std::string_view bytes) {
    State& s = *state_;
    while (!bytes.empty() && !s.ended) {
        // The cap keeps the length within an int. If each call takes all it is given, 200,000
        // bytes go as three times 65,536 and then 3,392.
        const int count = SSL_write(s.ssl, bytes.data(), int(std::min<std::size_t>(bytes.size(), 1 << 16)));
        if (count > 0) {
            bytes.remove_prefix(std::size_t(count));
            continue;
        }
        const int error = SSL_get_error(s.ssl, count);
        ERR_clear_error();
        if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) {
            s.ended = true;
            break;
        }
        s.wait(POLLIN | POLLOUT, 1000);
        // Reading here keeps a server that waits to deliver its answers from blocking both sides.
        // It also notices a closed connection, which ends the loop; there is no other time limit.
        s.readAvailable();
    }
    // False means that the connection ended first; some of the bytes may have been sent.
    return bytes.empty();
}

bool LineClient::send(std::string_view type, const JsonNode& data) {
    return sendLine(Json::Serialize(JsonObject{{"type", std::string(type)}, {"data", data}}));
}

Option<std::string> LineClient::readLine(std::chrono::milliseconds timeout) {
    State& s = *state_;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The socket is drained even while whole lines wait here: a sender that blocks on a full socket for long enough
    // ends the connection.
    s.readAvailable();
    for (;;) {
        if (const auto end = s.received.find('\n', s.consumed); end != std::string::npos) {
            std::string line = s.received.substr(s.consumed, end - s.consumed);
            s.consumed = end + 1;
            // The buffer is moved only once at least half of it is used up: of 100 bytes, 40
            // consumed stay in place, while 50 consumed are erased. So no more bytes are moved
            // than were consumed.
            if (s.consumed * 2 >= s.received.size()) {
                s.received.erase(0, s.consumed);
                s.consumed = 0;
            }
            return some(std::move(line));
        }
        if (s.readAvailable()) continue;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // None stands for both a timeout and an ended connection; ended() tells which. The
        // deadline is checked after reading, so even a timeout of 0 returns a line that has
        // arrived.
        if (s.ended || left.count() <= 0) return None;
        s.wait(POLLIN, int(left.count()));
    }
}

JsonNode LineClient::readMessage(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Pings use up the same deadline. A negative rest becomes 0, which still allows a line
        // already here to be taken.
        const Option<std::string> line = readLine(std::max(left, std::chrono::milliseconds(0)));
        if (!line) return nullptr;
        if (!line.unsafeGet().empty()) return Json::Deserialize(line.unsafeGet());
    }
}

JsonNode LineClient::waitFor(std::string_view type, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return nullptr;
        JsonNode message = readMessage(left);
        if (message.isNull()) return nullptr;
        const JsonObject* object = message.asObject();
        const JsonNode* found = object ? object->find("type") : nullptr;
        // Messages of other types are dropped, not kept for later, so a test for two types has to
        // wait for them in the order they arrive.
        if (found && found->asText() && *found->asText() == type) return message;
    }
}

bool LineClient::ended() const { return state_->ended; }
int LineClient::descriptor() const { return state_->socket; }
bool LineClient::hasBuffered() const {
    // Bytes already taken off the socket do not wake a poll on descriptor(), so a caller that
    // polls it needs to ask here first.
    return state_->received.find('\n', state_->consumed) != std::string::npos || SSL_pending(state_->ssl) > 0;
}

void LineClient::cut() {
    ::shutdown(state_->socket, SHUT_RDWR);
    // The descriptor stays open until the state is destroyed; only further reading and writing
    // stop.
    state_->ended = true;
}

} // namespace server
