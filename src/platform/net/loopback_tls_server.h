#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/net/base.h"
#include "platform/net/byte_stream.h"

namespace net {

/// A TLS server over TCP that only this machine can reach, for tests of the clients: each connection runs `Handler`
/// on a thread of its own, which reads and writes with blocking calls.
class LoopbackTlsServer {
public:
    class Connection {
    public:
        virtual ~Connection() = default;
        /// Up to `size` bytes, waiting for at least one; empty once the client has ended the stream.
        virtual std::string read(std::size_t size) = 0;
        /// Everything until the client ends the stream, or until `limit` bytes have come.
        virtual std::string readAll(std::size_t limit = 64 << 20) = 0;
        virtual bool write(std::string_view bytes) = 0;
        /// Ends the stream without the TLS close notice, as a server that goes away does.
        virtual void cut() = 0;
    };

    using Handler = std::function<void(Connection&)>;

    /// PEM files of the certificate and its key, which may be one file. Throws `InvalidOperationException` when it
    /// cannot listen.
    LoopbackTlsServer(Handler handler, const std::string& certificateFile, const std::string& privateKeyFile);
    /// Stops accepting, ends open connections and waits for the handlers.
    ~LoopbackTlsServer();

    int port() const;
    /// Connections whose handshake completed.
    int accepted() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace net
