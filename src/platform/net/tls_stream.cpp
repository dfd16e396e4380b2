/*
 * Opens a non-blocking TCP socket, runs a verified TLS handshake over it and then moves bytes
 * through OpenSSL for one reader and one writer. Connecting tries the resolved addresses in turn,
 * and waits in short slices so that a stop request is noticed. Reads go through `pull()`, which
 * decrypts into `received_`, from where `available()` counts and `read()` takes bytes. `lock_`
 * guards the TLS session and that buffer, while the atomic flags `ended_`, `failed_` and `closed_`
 * tell the other calls what state the connection is in.
 */
#include "platform/net/tls_stream.h"

#include <algorithm>
#include <array>
#include <csignal>
#include <cstring>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/net/silent_line.h"

namespace net {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// The longest single wait while connecting, writing or closing. After each one the loops look
// again at their deadline, and the connecting ones at `shouldStop` too.
constexpr milliseconds slice(100);
/// A peer that takes nothing for this long is gone.
constexpr milliseconds writeStallTimeout(30'000);
/// How long closing waits for the peer to end its side.
constexpr milliseconds closeLinger(1000);
/// What one pull keeps at most, so that a flood cannot fill the memory.
constexpr std::size_t maxReceivedBytes = 1 << 20;

// The initializer of the static runs once, on the first connection, and the setting then holds for
// the whole process.
void ignoreBrokenPipes() {
    // A write to a peer that has gone must fail, not end the process.
    [[maybe_unused]] static const bool ignored = (std::signal(SIGPIPE, SIG_IGN), true);
}

// The code comes by value, so callers can pass `errno` directly, or a copy saved before a cleanup
// call that may change it.
[[noreturn]] void failSocket(int code, std::string_view what) {
    throw SocketException(code, std::string(what) + ": " + std::strerror(code));
}

/// The TLS library's account of what failed, oldest first; empty when it gave none.
std::string tlsQueue() {
    // Reading the queue empties it, and OpenSSL keeps one queue per thread. A second call
    // therefore finds nothing, and the text must be taken on the thread where the call failed.
    std::string text;
    while (const unsigned long code = ERR_get_error()) {
        std::array<char, 256> line{};
        ERR_error_string_n(code, line.data(), line.size());
        text += (text.empty() ? "" : "; ") + std::string(line.data());
    }
    return text;
}

std::string tlsErrors() {
    std::string text = tlsQueue();
    return text.empty() ? "no details" : text;
}

/// Why a read, write or handshake failed with `error` (of `SSL_get_error`), `code` being the `errno` it left: the
/// TLS library's account, else what the socket saw, since the library often says nothing of a peer that hung up.
std::string ioFailure(int error, int code) {
    std::string text = tlsQueue();
    if (!text.empty()) return text;
    if (error == SSL_ERROR_SYSCALL) return code != 0 ? std::strerror(code) : "the peer closed the connection";
    return "TLS error " + std::to_string(error) + " with no details";
}

bool isAddress(const std::string& host) {
    in6_addr any{};
    return inet_pton(AF_INET, host.c_str(), &any) == 1 || inet_pton(AF_INET6, host.c_str(), &any) == 1;
}

// True also when the socket has an error or hang-up, which poll reports unasked. A timeout and a
// failed poll both give false, so callers loop against a deadline of their own.
bool waitSocket(int socket, short events, milliseconds wait) {
    pollfd entry{socket, events, 0};
    return ::poll(&entry, 1, static_cast<int>(wait.count())) > 0;
}

int connectOne(const addrinfo& address, milliseconds silenceLimit, const TlsStream::ShouldStop& shouldStop) {
    const int socket = ::socket(address.ai_family, address.ai_socktype | SOCK_CLOEXEC, address.ai_protocol);
    if (socket < 0) failSocket(errno, "socket");
    const int on = 1;
    // Set before connecting, so that the limit covers the connection request too.
    limitSilence(socket, silenceLimit);
    setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    // The socket stays non-blocking for its whole life. The handshake, `write()` and `pull()` rely
    // on this to get "want read" or "want write" back instead of blocking with the lock held.
    fcntl(socket, F_SETFL, fcntl(socket, F_GETFL) | O_NONBLOCK);

    if (::connect(socket, address.ai_addr, address.ai_addrlen) != 0 && errno != EINPROGRESS) {
        const int code = errno;
        ::close(socket);
        failSocket(code, "connect");
    }
    // The deadline is looked at only after an empty slice, so a limit of 10 s ends the wait after
    // roughly 10 to 10.1 s.
    for (const auto until = Clock::now() + silenceLimit; !waitSocket(socket, POLLOUT, slice);) {
        if (shouldStop && shouldStop()) {
            ::close(socket);
            failSocket(ECANCELED, "connect");
        }
        if (Clock::now() >= until) {
            ::close(socket);
            failSocket(ETIMEDOUT, "connect");
        }
    }
    // A refused connection makes the socket ready as well, so readiness alone proves nothing:
    // SO_ERROR holds the real outcome, 0 for success.
    int code = 0;
    socklen_t length = sizeof code;
    getsockopt(socket, SOL_SOCKET, SO_ERROR, &code, &length);
    if (code != 0) {
        ::close(socket);
        failSocket(code, "connect");
    }
    return socket;
}

int connectTcp(const std::string& host, std::uint16_t port, milliseconds silenceLimit,
               const TlsStream::ShouldStop& shouldStop) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (const int result = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found); result != 0)
        throw SocketException(result, "Could not resolve " + host + ": " + gai_strerror(result));
    // Frees the list on every way out, including the return from inside the loop.
    const std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> addresses(found, freeaddrinfo);

    std::exception_ptr last;
    for (const addrinfo* address = found; address; address = address->ai_next) {
        try {
            return connectOne(*address, silenceLimit, shouldStop);
        } catch (const SocketException&) {
            last = std::current_exception();
        }
    }
    // With several addresses the last failure is the one reported: if the first is refused and the
    // second times out, the caller sees the timeout.
    if (last) std::rethrow_exception(last);
    throw SocketException(EHOSTUNREACH, "No address for " + host);
}

// The caller owns the result. With SSL_VERIFY_PEER a certificate that fails verification ends the
// handshake, so no application data flows before the check.
SSL_CTX* newContext(const std::string& caFile) {
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    if (!context) throw IOException("Could not start TLS: " + tlsErrors());
    SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
    SSL_CTX_set_mode(context, SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    const bool trusted = caFile.empty() ? SSL_CTX_set_default_verify_paths(context) == 1
                                        : SSL_CTX_load_verify_locations(context, caFile.c_str(), nullptr) == 1;
    if (!trusted) {
        SSL_CTX_free(context);
        throw IOException("Could not load the trusted certificates " + caFile + ": " + tlsErrors());
    }
    return context;
}

} // namespace

std::unique_ptr<TlsStream> TlsStream::connect(const std::string& host, std::uint16_t port, const std::string& caFile,
                                              milliseconds silenceLimit, const ShouldStop& shouldStop,
                                              const std::function<void()>& onConnected) {
    ignoreBrokenPipes();
    const int socket = connectTcp(host, port, silenceLimit, shouldStop);
    if (onConnected) onConnected();
    SSL_CTX* context = nullptr;
    try {
        context = newContext(caFile);
    } catch (...) {
        ::close(socket);
        throw;
    }
    SSL* ssl = SSL_new(context);
    // From here the stream owns the socket, the context and the session, so any later throw
    // releases them through its destructor. That is why a null `ssl` is checked only afterwards.
    std::unique_ptr<TlsStream> stream(new TlsStream(socket, context, ssl));
    if (!ssl) throw IOException("Could not start TLS: " + tlsErrors());

    SSL_set_fd(ssl, socket);
    // The certificate must name the host we asked for, whatever the trust store says.
    if (isAddress(host)) {
        // An address is matched against the certificate's IP entries and sent without a server
        // name, since that extension carries host names only.
        X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), host.c_str());
    } else {
        SSL_set_tlsext_host_name(ssl, host.c_str());
        SSL_set1_host(ssl, host.c_str());
    }
    for (const auto until = Clock::now() + silenceLimit;;) {
        // `SSL_get_error` also looks at the thread's error queue, so a leftover entry could
        // disguise a plain "want read" as a failure. `errno` is cleared so that a value seen later
        // comes from this attempt.
        ERR_clear_error();
        errno = 0;
        const int result = SSL_connect(ssl);
        if (result == 1) break;
        const int code = errno;
        const int error = SSL_get_error(ssl, result);
        const bool waits = error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE;
        // Stopping counts only while the handshake is still waiting. One that has really failed is
        // reported with its own reason, even during a stop.
        const bool stopping = waits && shouldStop && shouldStop();
        if (waits && !stopping && Clock::now() < until) {
            waitSocket(socket, error == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT, slice);
            continue;
        }
        // A handshake cut short has nothing to close gracefully: the socket just goes.
        stream->failed_ = true;
        // The owner's stop is no failure of the connection.
        if (stopping)
            throw SocketException(ECANCELED, "TLS handshake with " + host + " given up: the client is stopping");
        std::string reason =
            waits ? "no answer within " + std::to_string(silenceLimit.count() / 1000) + " s" : ioFailure(error, code);
        // Adds why the certificate was rejected, which the general handshake error may not say.
        if (const long verified = SSL_get_verify_result(ssl); verified != X509_V_OK)
            reason += " (" + std::string(X509_verify_cert_error_string(verified)) + ")";
        throw IOException("TLS handshake with " + host + " failed: " + reason);
    }
    return stream;
}

TlsStream::TlsStream(int socket, ssl_ctx_st* context, ssl_st* ssl) : socket_(socket), context_(context), ssl_(ssl) {}

// `close()` still uses the session, so it must come before the frees. After an explicit close it
// returns at once.
TlsStream::~TlsStream() {
    close();
    if (ssl_) SSL_free(ssl_);
    SSL_CTX_free(context_);
}

void TlsStream::waitFor(short events, std::chrono::milliseconds wait) const { waitSocket(socket_, events, wait); }

void TlsStream::write(std::span<const std::uint8_t> bytes) {
    auto lastProgress = Clock::now();
    while (!bytes.empty()) {
        if (closed_ || failed_) throw IOException("The stream is closed");
        int result = 0;
        int error = SSL_ERROR_NONE;
        {
            // The lock covers one attempt and the reading of its error, then is released before
            // any wait, so that a reader can work meanwhile.
            const std::scoped_lock lock(lock_);
            ERR_clear_error();
            // `SSL_write` takes an int, so a larger span goes out in pieces of at most 2^30 bytes.
            const int count = static_cast<int>(std::min<std::size_t>(bytes.size(), 1 << 30));
            result = SSL_write(ssl_, bytes.data(), count);
            if (result <= 0) error = SSL_get_error(ssl_, result);
        }
        if (result > 0) {
            bytes = bytes.subspan(static_cast<std::size_t>(result));
            lastProgress = Clock::now();
            continue;
        }
        // Either direction can be wanted, since TLS may need to read before it can write. `bytes`
        // is unchanged, so the retry offers the same data, as OpenSSL requires.
        if (error == SSL_ERROR_WANT_WRITE || error == SSL_ERROR_WANT_READ) {
            if (Clock::now() - lastProgress > writeStallTimeout) {
                failed_ = true;
                throw SocketException(ETIMEDOUT, "write: the peer takes nothing");
            }
            waitFor(error == SSL_ERROR_WANT_WRITE ? POLLOUT : POLLIN, slice);
            continue;
        }
        failed_ = true;
        if (error == SSL_ERROR_SYSCALL && errno != 0) failSocket(errno, "write");
        throw IOException("write failed: " + ioFailure(error, 0));
    }
}

void TlsStream::pull() {
    std::array<std::uint8_t, 16 * 1024> chunk;
    const std::scoped_lock lock(lock_);
    // The size is tested before each read, so the buffer can pass the limit by one chunk: at
    // 1,048,575 bytes another 16,384 may still be added.
    while (received_.size() < maxReceivedBytes && !ended_) {
        ERR_clear_error();
        const int count = SSL_read(ssl_, chunk.data(), static_cast<int>(chunk.size()));
        if (count > 0) {
            received_.insert(received_.end(), chunk.begin(), chunk.begin() + count);
            continue;
        }
        const int error = SSL_get_error(ssl_, count);
        if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) return;
        ended_ = true;
        // The peer's close notice is an orderly end: `failed_` stays false, so `close()` can still
        // send ours.
        if (error == SSL_ERROR_ZERO_RETURN) return;
        // Bytes decrypted before the failure stay in `received_`, and the next `available()`
        // returns them.
        failed_ = true;
        const int code = errno;
        if (error == SSL_ERROR_SYSCALL && code != 0) failSocket(code, "read");
        throw IOException("read failed: " + ioFailure(error, 0));
    }
}

std::size_t TlsStream::available(std::chrono::milliseconds wait) {
    if (closed_) throw IOException("The stream is closed");
    {
        const std::scoped_lock lock(lock_);
        if (!received_.empty()) return received_.size();
    }
    // Must come before the wait: bytes already inside the TLS library do not make the socket
    // readable, so polling first could wait with data at hand.
    pull();
    {
        const std::scoped_lock lock(lock_);
        if (!received_.empty()) return received_.size();
    }
    if (ended_) throw IOException("The peer ended the stream");
    waitFor(POLLIN, wait);
    pull();
    const std::scoped_lock lock(lock_);
    if (received_.empty() && ended_) throw IOException("The peer ended the stream");
    return received_.size();
}

std::size_t TlsStream::read(std::span<std::uint8_t> into) {
    if (into.empty()) return 0;
    // A zero wait keeps `read()` from blocking: it returns 0 when nothing has arrived, and throws
    // once the stream has ended and the buffer is empty.
    if (available(std::chrono::milliseconds(0)) == 0) return 0;
    const std::scoped_lock lock(lock_);
    const std::size_t count = std::min(into.size(), received_.size());
    std::copy_n(received_.begin(), count, into.begin());
    received_.erase(received_.begin(), received_.begin() + static_cast<std::ptrdiff_t>(count));
    return count;
}

bool TlsStream::isConnected() {
    if (ended_ || failed_ || closed_) return false;
    pollfd entry{socket_, POLLRDHUP, 0};
    // Unread data is not asked about, so it does not count as an event. No event at all means
    // connected.
    return ::poll(&entry, 1, 0) == 0 || (entry.revents & (POLLRDHUP | POLLHUP | POLLERR)) == 0;
}

void TlsStream::close() {
    const std::scoped_lock lock(lock_);
    // The exchange lets one call only do the closing, so the descriptor is not closed twice, when
    // the system may have given its number to another socket.
    if (closed_.exchange(true)) return;
    // OpenSSL forbids `SSL_shutdown` after a fatal error, so a failed connection skips the notice
    // and the linger.
    if (ssl_ && !failed_) {
        ERR_clear_error();
        SSL_shutdown(ssl_);
        // Closing with unread bytes (such as session tickets nobody asked for) would reset the connection, and the
        // peer could lose the end of what was sent: end our side, then wait briefly for the peer to end its side.
        ::shutdown(socket_, SHUT_WR);
        std::array<std::uint8_t, 4096> discarded;
        // A peer that stays silent costs about ten slices, 1 s. What arrives is dropped
        // undecrypted, and an end or a real error leaves early.
        for (const auto until = Clock::now() + closeLinger; Clock::now() < until;) {
            if (!waitSocket(socket_, POLLIN, slice)) continue;
            const auto count = ::recv(socket_, discarded.data(), discarded.size(), MSG_DONTWAIT);
            if (count == 0 || (count < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) break;
        }
    }
    ::close(socket_);
}

} // namespace net
