#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "server/base.h"
#include "server/tls/certificates.h"

namespace server {

struct HttpReply;

/// An HTTPS listener that serves POST requests to "/route" with a JSON reply. A `TlsAcceptor` runs the handshakes;
/// one thread then reads every connection's requests without blocking, each part within a deadline, and hands only
/// complete requests to a few worker threads. A connection that is slow or silent thus costs a descriptor and the
/// bytes it sent, never a thread that serves others.
class HttpsListener {
public:
    /// Runs on the worker threads, several at once. Gets the route without the leading "/", and the client's numeric
    /// address.
    using Handler = std::function<HttpReply(std::string_view route, std::string_view body, std::string_view address)>;

    struct Options {
        std::string host = "127.0.0.1";
        /// 0 for any free port.
        int port = 0;
        std::size_t maxBodyBytes = 1 << 20;
        /// One line a request: method, route, status and milliseconds; never a header or a body.
        bool logRequests = true;
        /// A TLS handshake not done this long after the connection came is closed.
        int handshakeMs = 5'000;
        /// A request's line and headers must come whole within this, from its first byte (or, for a connection's
        /// first request, from the end of the handshake).
        int headMs = 5'000;
        /// An announced body must come whole within this after the head.
        int bodyMs = 30'000;
        /// A connection waits this long for its next request.
        int keepAliveMs = 5'000;
        /// A reply that the client does not read within this ends the connection.
        int writeMs = 30'000;
        /// How long `stop` lets the running requests' replies be written.
        int stopGraceMs = 5'000;
        /// Connections open at once, after their handshake. One more takes the place of one whose client does not
        /// read its reply, else of one that is still reading a request, else it is closed at once.
        std::size_t maxConnections = 4096;
        /// Bytes of replies sent that the client has not taken in yet (its socket's queue). A request that comes with
        /// more unread waits, unread, until the client has taken its earlier replies in down to this: a client that
        /// asks on without reading would have the server work and hold replies for it without end, while one that
        /// sends many requests at once and reads their replies has a reply or two on its way at any time.
        std::size_t maxUnreadBytes = 16 << 10;
        /// A request that waits so ends its connection once the client has taken in nothing of its replies for this
        /// long, or has not come down to `maxUnreadBytes` within `writeMs`.
        int unreadMs = 1'000;
        /// Connections open at once from one address, in their handshake or not, so that one cannot take every place.
        std::size_t maxPerAddress = 256;
        /// Bytes of requests not yet whole, or whole but waiting for their client to read, that all connections hold
        /// together. Past it, of the address holding the most, the connection nearest its deadline gives up its place,
        /// so that bodies that stop short of their end, or wait behind unread replies, cannot fill the memory.
        std::size_t maxHeldBytes = 64 << 20;
        /// Requests handled at once. The requests waiting for them take turns by address, so that many from a few
        /// addresses do not go before another's one.
        std::size_t workers = 32;
        /// The time of the deadlines above that come after the handshake, read on the listener's loop; the handshake's
        /// is the steady clock's. For tests, whose time passes only as their clients go, so that a pause of the whole
        /// process is no client's silence.
        std::function<std::chrono::steady_clock::time_point()> clock = std::chrono::steady_clock::now;
        /// Further addresses listened on at the same port, such as the loopback beside a network address.
        std::vector<std::string> alsoHosts = {};
    };

    /// Listens from now on. Throws `InvalidOperationException` when it cannot.
    HttpsListener(const CertificateFiles& certificates, const Options& options, Handler handler);
    /// Waits for the requests that are running.
    ~HttpsListener();

    /// What the connections open after their handshake are doing.
    struct Counts {
        std::size_t open = 0;
        /// Reading a request or waiting for the next; whose request runs; whose reply waits for its client to read
        /// it (written as far as the sockets take it, or with a request behind it that waits), which give up their
        /// places first.
        std::size_t reading = 0, running = 0, unread = 0;
        /// Bytes of requests that the connections hold, as `maxHeldBytes` counts them.
        std::size_t heldBytes = 0;
        /// Since the start, and never fewer: the connections taken after their handshake, and the bytes of requests
        /// read from them. A wait on one connection's progress watches these, which other connections' closes do not
        /// lower.
        std::size_t accepted = 0;
        std::uint64_t received = 0;
    };

    int port() const;
    /// Counted by the listener's loop after the call, once it has taken the connections whose handshake ended
    /// before it; for tests, which wait on it. Any thread; once the listener has stopped, no connection is open and
    /// none holds a byte.
    Counts counts() const;
    /// Idempotent. Ends the idle connections, and the others once their running request is answered.
    void stop();

private:
    struct State;
    std::unique_ptr<State> state_;
};

/// The reply's content coding for a client that sent `acceptEncoding`: "gzip" when it takes gzip and the body is big
/// enough for it to pay; else empty, for none. Gzip at its fastest level costs a small fraction of a millisecond for
/// a login reply; the denser codings cost more than they save on the links that the server serves.
std::string_view replyEncoding(std::string_view acceptEncoding, std::size_t bodyBytes);

} // namespace server
