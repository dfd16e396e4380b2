#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "server/base.h"
#include "server/tls/certificates.h"

namespace server {

/// One accepted TLS connection, used by one thread at a time.
class TlsConnection {
public:
    virtual ~TlsConnection() = default;

    /// Up to `buffer.size()` bytes; 0 at the end of the stream, on a fault, a time-out or when the listener stops.
    virtual std::size_t read(std::span<std::uint8_t> buffer) = 0;
    /// Fills `buffer` whole; false when the stream ends first.
    bool readExactly(std::span<std::uint8_t> buffer);
    /// False when the peer is gone.
    virtual bool write(std::span<const std::uint8_t> bytes) = 0;
    /// "address:port" of the peer, for log lines.
    virtual const std::string& peer() const = 0;
    /// The socket, for waiting on it together with other descriptors.
    virtual int descriptor() const = 0;
    /// Whether decrypted bytes wait to be read, which the socket alone does not show.
    virtual bool hasBuffered() const = 0;
    /// From now on a read that waits longer than `seconds` ends the connection, however often a signal breaks off
    /// its wait.
    virtual void setReadTimeout(int seconds) = 0;
};

/// A TLS-over-TCP listener: a `TlsAcceptor` runs the handshakes, then each connection gets its own thread. It is the
/// base of the replay sink, and of every other stream service of the server.
class TlsListener {
public:
    using Handler = std::function<void(TlsConnection&)>;

    struct Options {
        std::string host = "127.0.0.1";
        /// 0 for any free port.
        int port = 0;
        /// Connections open at once after their handshake; one more takes the place of the one that read nothing for
        /// longest among those of the address that holds the most places, so that a few busy addresses cannot push
        /// out another's quiet one.
        std::size_t maxConnections = 64;
        /// A TLS handshake not done this long after the connection came is closed; it holds no thread meanwhile.
        int handshakeMs = 10'000;
        /// Connections open at once from one address, in their handshake or not; 0 caps nothing.
        std::size_t maxPerAddress = 0;
        /// A read that waits longer than this ends the connection.
        int idleSeconds = 120;
        /// For log lines.
        std::string name = "tls";
        /// Further addresses listened on at the same port.
        std::vector<std::string> alsoHosts = {};
    };

    /// Listens from now on. Throws `InvalidOperationException` when it cannot.
    TlsListener(const CertificateFiles& certificates, const Options& options, Handler handler);
    /// Ends every connection and waits for their threads.
    ~TlsListener();

    int port() const;
    /// Connections that hold a place now; for tests, which wait on it.
    std::size_t placesHeld() const;
    void stop();

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace server
