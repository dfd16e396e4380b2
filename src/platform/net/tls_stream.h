#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/net/byte_stream.h"

struct ssl_st;
struct ssl_ctx_st;

namespace net {

/// A TLS client connection over TCP, verified against its host name. Reading and writing may happen on two threads:
/// each call holds the connection's lock only while the TLS library runs, and never while it waits for the socket.
class TlsStream final : public ByteStream {
public:
    /// Asked while connecting; true gives up.
    using ShouldStop = std::function<bool()>;

    /// Connects with keep-alive, then runs the handshake with `host` as the name the certificate must carry (and as
    /// the server name for a name that is no address). `caFile` is a PEM file of the certificates to trust, or empty
    /// for those of the system. Throws `SocketException` or `IOException`, and a `SocketException` of `ECANCELED`
    /// once `shouldStop` says so. A line that acknowledges nothing for `silenceLimit` (a second or more), as one that
    /// drops every packet, fails the reads and writes with a `SocketException`; a connection request or handshake
    /// left unanswered for as long fails the connection. `onConnected` runs between the TCP connection and the
    /// handshake.
    static std::unique_ptr<TlsStream> connect(const std::string& host, std::uint16_t port, const std::string& caFile,
                                              std::chrono::milliseconds silenceLimit, const ShouldStop& shouldStop,
                                              const std::function<void()>& onConnected = nullptr);
    ~TlsStream() override;

    void write(std::span<const std::uint8_t> bytes) override;
    std::size_t read(std::span<std::uint8_t> into) override;
    bool canRead() const override { return !closed_ && !ended_; }
    bool canWrite() const override { return !closed_ && !failed_; }
    /// Sends the TLS close notice and closes the socket.
    void close() override;

    /// The bytes that can be read without waiting, decrypted ones that the TLS library holds included. Waits up to
    /// `wait` for the socket when there are none. Throws `IOException` once the peer has ended the stream.
    std::size_t available(std::chrono::milliseconds wait);
    /// False once the peer ended the stream or hung up, or the connection failed.
    bool isConnected();

private:
    TlsStream(int socket, ssl_ctx_st* context, ssl_st* ssl);

    void waitFor(short events, std::chrono::milliseconds wait) const;
    /// Moves what the TLS library can decrypt now into `received_`.
    void pull();

    const int socket_;
    ssl_ctx_st* const context_;
    ssl_st* const ssl_;
    mutable std::mutex lock_;
    std::vector<std::uint8_t> received_;
    std::atomic<bool> ended_ = false, failed_ = false, closed_ = false;
};

} // namespace net
