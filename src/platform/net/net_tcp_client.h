#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/binary/bytes.h"
#include "core/record.h"
#include "core/values/option.h"
#include "platform/net/byte_stream.h"
#include "platform/net/silent_line.h"

namespace net {

class TlsStream;

/// A long-lived TLS connection with a connection thread, a writer thread and, when the subclass asks for one, a
/// reader thread. Any thread may queue bytes; queuing never waits for the network. The owner polls `closed` and
/// makes a new client to reconnect. Made only through `start`, and kept alive by its threads until they end, so
/// that dropping it neither blocks nor cuts off what is still being written.
class NetTcpClient : public std::enable_shared_from_this<NetTcpClient> {
public:
    struct PingSettings {
        std::uint8_t pingByte = 0;
        /// Idle time after which the ping byte goes out.
        std::chrono::milliseconds period{0};
        QEL_RECORD(PingSettings, pingByte, period)
    };

    struct Args {
        /// Also the name that the server's certificate must carry.
        std::string hostname;
        std::uint16_t port = 0;
        /// None: the writer never sends anything by itself.
        Option<PingSettings> ping;
        /// The certificates to trust as a PEM file; empty for those of the system.
        std::string caFile = {};
        /// How long the line may acknowledge nothing, or leave the connection or handshake unanswered, before the
        /// connection fails; a second or more.
        std::chrono::milliseconds silenceLimit = net::silenceLimit;
        QEL_RECORD(Args, hostname, port, ping, caFile, silenceLimit)

        /// "host:port".
        std::string threadName() const { return hostname + ':' + std::to_string(port); }
    };

    /// One reading step: consumes some of the `available` bytes of `stream`.
    using ReaderLoopMain = std::function<void(ByteStream& stream, std::size_t available)>;

    static constexpr std::size_t initialBufferBytes = 131'072;

    /// Makes the client and starts its connection thread, which connects at once; returns before any connection.
    template <class Client, class... Arguments>
    static std::shared_ptr<Client> start(Arguments&&... arguments) {
        auto client = std::shared_ptr<Client>(new Client(std::forward<Arguments>(arguments)...));
        client->startThread();
        return client;
    }

    NetTcpClient(const NetTcpClient&) = delete;
    NetTcpClient& operator=(const NetTcpClient&) = delete;
    virtual ~NetTcpClient();

    /// The same as `close`.
    virtual void Dispose() { close(); }

    /// Dropped once the client is closing or faulted.
    void sendThreadSafe(ByteSpan bytes, std::size_t offset, std::size_t count);
    void sendThreadSafe(ByteSpan bytes) { sendThreadSafe(bytes, 0, bytes.size()); }
    void sendThreadSafe(std::uint8_t byte);
    /// Most significant byte first; appended even when closing or faulted.
    void sendThreadSafeBE(std::int32_t value);
    void sendThreadSafeBE(std::uint16_t value);
    /// Grows the buffer that sends append to, to at least the pending bytes plus `spaceNeeded`.
    void ensureWriteBufferSpaceThreadSafe(std::size_t spaceNeeded);

    /// Asks the client to finish: what is queued is still written, then the connection ends.
    void close();
    /// The connection thread has finished, whatever the outcome.
    bool closed() const { return closed_; }
    bool shouldClose() const { return shouldClose_; }
    bool faulted() const { return faulted_; }
    const Args& args() const { return args_; }
    /// "{class}-{host}:{port}"; the writer and reader add "-writer" and "-reader".
    const std::string& threadName() const { return threadName_; }
    /// The length of the buffer that sends append to now.
    std::size_t writeBufferLength() const;

    /// Ends every connection's threads; for the end of the process. Connections still open are closed first.
    static void joinAll();

protected:
    NetTcpClient(Args args, std::string className);

    /// Called once on the connection thread before it connects; none means no reader thread.
    virtual Option<ReaderLoopMain> createReaderLoopMain() = 0;
    /// Called on the connection thread after the handshake: the stream that the reader and writer use, `tls` itself
    /// or a layer over it.
    virtual std::unique_ptr<ByteStream> modifyStream(ByteStream& tls) = 0;

    void logDebug(std::string_view message) const;
    void logInfo(std::string_view message) const;
    void logError(std::string_view message) const;

private:
    void startThread();
    void threadMain();
    void writerThreadMain(ByteStream& stream, TlsStream& tls);
    void readerThreadMain(const ReaderLoopMain& step, ByteStream& stream, TlsStream& tls);
    /// Under `lock_`.
    void ensureSpaceLocked(std::size_t spaceNeeded);
    void append(std::span<const std::uint8_t> bytes);

    const Args args_;
    const std::string threadName_;

    mutable std::recursive_mutex lock_;
    std::condition_variable_any wake_;
    std::vector<std::uint8_t> buffer1_, buffer2_;
    /// One of the two buffers.
    std::vector<std::uint8_t>* writeBuffer_;
    std::size_t bytesToWrite_ = 0;

    std::atomic<bool> shouldClose_ = false;
    std::atomic<bool> faulted_ = false;
    std::atomic<bool> closed_ = false;
};

} // namespace net
