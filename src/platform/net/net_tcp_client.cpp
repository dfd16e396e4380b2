/*
 * Keeps a TLS connection running on background threads, so that callers only copy bytes into
 * memory. A connection thread connects, starts the writer and an optional reader, joins both and
 * then closes the streams. Senders fill one of two buffers under `lock_`, while the writer swaps
 * the buffers and sends the full one without the lock. The flags `shouldClose_` and `faulted_`
 * carry the end of one thread to the others. A process-wide list holds the connection threads, so
 * that they can be joined at exit.
 */
#include "platform/net/net_tcp_client.h"

#include <cstdlib>
#include <optional>
#include <thread>

#include <pthread.h>

#include "core/log_hook.h"
#include "core/text/format.h"
#include "platform/net/tls_stream.h"

namespace net {
namespace {

using Clock = std::chrono::steady_clock;

// The longest an idle writer sleeps before it checks the connection again, even if nobody wakes
// it.
constexpr std::chrono::milliseconds idleWait(100);
/// A reader waits this long on the socket per poll.
constexpr std::chrono::milliseconds readerWait(100);

// Read by connection attempts in progress, so that they can learn that `joinAll` is running.
std::atomic<bool> exiting = false;

/// The connection threads of all clients, so that the process can end them and wait for them at exit.
struct ConnectionThreads {
    // The client is held weakly, so that being listed here does not keep it alive; its own thread
    // does that. `done` is shared with the thread and outlives the client.
    struct Entry {
        std::thread thread;
        std::weak_ptr<NetTcpClient> client;
        std::shared_ptr<std::atomic<bool>> done;
    };

    std::mutex lock;
    std::vector<Entry> entries;

    static ConnectionThreads& instance() {
        // Never destroyed, so the list is still usable while other static objects are being torn
        // down at exit.
        static ConnectionThreads& threads = *new ConnectionThreads;
        [[maybe_unused]] static const int registered = std::atexit(NetTcpClient::joinAll);
        return threads;
    }

    void add(Entry entry) {
        const std::scoped_lock hold(lock);
        // Each new connection clears away the finished ones, so a client that reconnects for days
        // does not pile up threads. `done` is the last thing a thread sets, so these joins hardly
        // wait.
        std::erase_if(entries, [](Entry& old) {
            if (!*old.done) return false;
            old.thread.join();
            return true;
        });
        entries.push_back(std::move(entry));
    }
};

void nameThisThread(const std::string& name) {
    // The system keeps 15 characters.
    pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
}

} // namespace

// `threadName_` reads `args_`, not the parameter, which has been moved from by then. This relies
// on `args_` being declared first. A class name "FeedClient" with host "example.org" and port 443
// gives "FeedClient-example.org:443".
NetTcpClient::NetTcpClient(Args args, std::string className)
    : args_(std::move(args)),
      threadName_(className + '-' + args_.threadName()),
      buffer1_(initialBufferBytes),
      buffer2_(initialBufferBytes),
      writeBuffer_(&buffer1_) {
    logDebug(format("Creating with {0}.", args_));
}

NetTcpClient::~NetTcpClient() = default;

void NetTcpClient::logDebug(std::string_view message) const {
    if (willLog(LogSeverity::Debug)) logLine(LogSeverity::Debug, threadName_ + ' ' + std::string(message));
}

void NetTcpClient::logInfo(std::string_view message) const {
    logLine(LogSeverity::Info, threadName_ + ' ' + std::string(message));
}

void NetTcpClient::logError(std::string_view message) const {
    logLine(LogSeverity::Error, threadName_ + ' ' + std::string(message));
}

// Needs a client that a shared_ptr already owns, which is why `start` calls it and the constructor
// does not. The thread's own shared_ptr keeps the client alive even if the owner drops it at once.
void NetTcpClient::startThread() {
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([client = shared_from_this(), done]() mutable {
        nameThisThread(client->threadName_);
        client->threadMain();
        // The last owner may be this thread: the client goes before the thread counts as done.
        client.reset();
        *done = true;
    });
    ConnectionThreads::instance().add({std::move(thread), weak_from_this(), std::move(done)});
}

void NetTcpClient::joinAll() {
    exiting = true;
    auto& threads = ConnectionThreads::instance();
    std::vector<ConnectionThreads::Entry> entries;
    {
        const std::scoped_lock hold(threads.lock);
        // The entries are taken out under the lock but joined without it, so a thread that starts
        // another client meanwhile is not blocked.
        entries = std::move(threads.entries);
        threads.entries.clear();
    }
    for (auto& entry : entries) {
        // All clients are asked to close before any is waited for, so they wind down side by side.
        // A client that is already gone gives null here and only its thread is joined.
        if (const auto client = entry.client.lock()) client->close();
    }
    for (auto& entry : entries) entry.thread.join();
    // Lets clients that are started later connect again.
    exiting = false;
}

std::size_t NetTcpClient::writeBufferLength() const {
    const std::scoped_lock lock(lock_);
    return writeBuffer_->size();
}

void NetTcpClient::ensureWriteBufferSpaceThreadSafe(std::size_t spaceNeeded) {
    const std::scoped_lock lock(lock_);
    ensureSpaceLocked(spaceNeeded);
}

// The vector's size is its capacity for sends, and `bytesToWrite_` says how much of it is filled.
// It at least doubles: with 131,000 of 131,072 bytes filled, 100 more need 131,100 and the buffer
// grows to 262,144. A single send larger than the doubled size gets just what it needs.
void NetTcpClient::ensureSpaceLocked(std::size_t spaceNeeded) {
    const std::size_t needed = bytesToWrite_ + spaceNeeded;
    const std::size_t length = writeBuffer_->size();
    if (length >= needed) return;
    const std::size_t grown = std::max(needed, 2 * length);
    logDebug(format("Increasing buffer size from {0} to {1}, needed={2}, buf1={3}", length, grown, needed,
                    writeBuffer_ == &buffer1_));
    // Resizing keeps the contents, and the buffer stays the one it was: `buffer1_` or `buffer2_`.
    writeBuffer_->resize(grown);
}

// Growing, copying and counting happen under one lock, so the bytes of one call stay together
// however many threads send. The lock is recursive, so a caller that already holds it may come
// here.
void NetTcpClient::append(std::span<const std::uint8_t> bytes) {
    const std::scoped_lock lock(lock_);
    ensureSpaceLocked(bytes.size());
    std::copy(bytes.begin(), bytes.end(), writeBuffer_->begin() + static_cast<std::ptrdiff_t>(bytesToWrite_));
    bytesToWrite_ += bytes.size();
    wake_.notify_all();
}

void NetTcpClient::sendThreadSafe(ByteSpan bytes, std::size_t offset, std::size_t count) {
    // The offset is checked first, so the subtraction cannot wrap around. With 10 bytes and offset
    // 8, a count of 2 passes and 3 throws. A bad range throws even when the client is already
    // closing.
    if (offset > bytes.size() || count > bytes.size() - offset)
        throw ArgumentOutOfRangeException("The range lies outside the bytes", "count", std::to_string(count));
    if (shouldClose_ || faulted_) return;
    append(bytes.subspan(offset, count));
}

void NetTcpClient::sendThreadSafe(std::uint8_t byte) {
    if (shouldClose_ || faulted_) return;
    append(std::span(&byte, 1));
}

void NetTcpClient::sendThreadSafeBE(std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    // Shifting an unsigned copy gives the two's complement bytes for negative values too: 258
    // becomes 00 00 01 02 and -2 becomes FF FF FF FE. They go out in one append, so no other send
    // can land between them.
    const std::uint8_t bytes[] = {static_cast<std::uint8_t>(bits >> 24), static_cast<std::uint8_t>(bits >> 16),
                                  static_cast<std::uint8_t>(bits >> 8), static_cast<std::uint8_t>(bits)};
    append(bytes);
}

void NetTcpClient::sendThreadSafeBE(std::uint16_t value) {
    const std::uint8_t bytes[] = {static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
    append(bytes);
}

void NetTcpClient::close() {
    shouldClose_ = true;
    logInfo("close() called.");
    // The writer tests the flag and falls asleep under this lock. Taking it before notifying means
    // the writer either has yet to test the flag or is already waiting, so the wake-up is not
    // lost.
    const std::scoped_lock lock(lock_);
    wake_.notify_all();
}

// The connection thread's whole life. Both workers use the streams by plain reference, so both
// must be joined before the streams are closed or destroyed.
void NetTcpClient::threadMain() {
    std::unique_ptr<TlsStream> tls;
    std::unique_ptr<ByteStream> stream;
    // Closes the working stream, then the TLS stream, also when the first fails; the first failure goes on.
    const auto closeStreams = [&] {
        std::exception_ptr failure;
        if (stream) {
            try {
                stream->close();
            } catch (...) {
                failure = std::current_exception();
            }
        }
        // The TLS stream is closed and released second, because the working stream may be a layer
        // over it and may still write through it while closing.
        if (tls) tls->close();
        stream.reset();
        tls.reset();
        if (failure) std::rethrow_exception(failure);
    };
    try {
        try {
            // Made before connecting and kept in this scope, because the reader thread uses it by
            // reference until it is joined.
            const Option<ReaderLoopMain> reader = createReaderLoopMain();
            logDebug(format("Connecting to {0}", args_));
            tls = TlsStream::connect(
                args_.hostname, args_.port, args_.caFile, args_.silenceLimit, [] { return exiting.load(); },
                [this] {
                    logDebug("Connected.");
                    logDebug("Allocated SSL stream, authenticating as client");
                });
            logDebug("SSL auth done, executing after connect");
            stream = modifyStream(*tls);
            ByteStream& working = *stream;

            logDebug("Starting reader/writer threads");
            std::thread writer([this, &working, &tls = *tls] {
                nameThisThread(threadName_ + "-writer");
                writerThreadMain(working, tls);
            });
            std::optional<std::thread> readerThread;
            if (reader.isSome()) {
                try {
                    readerThread.emplace([this, &reader, &working, &tls = *tls] {
                        nameThisThread(threadName_ + "-reader");
                        readerThreadMain(reader.get(), working, tls);
                    });
                } catch (...) {
                    // The writer is already running, and destroying a thread that was not joined
                    // would end the process. With the flags set it leaves its loop after its
                    // current write or wait, and the failure can then go on.
                    faulted_ = true;
                    shouldClose_ = true;
                    writer.join();
                    throw;
                }
            }
            logDebug("Waiting for writer to end.");
            // Either worker can end first: a reader that stops sets `shouldClose_` and wakes the
            // writer, and a writer that fails sets `faulted_`, which the reader checks on each
            // round.
            writer.join();
            logDebug("Writer ended, waiting for reader to end.");
            if (readerThread) readerThread->join();
            logDebug("Reader ended");
            logDebug("Closing.");
            closeStreams();
        } catch (...) {
            const auto failure = std::current_exception();
            try {
                // Does nothing for streams that were already released, so it may follow a close
                // that failed.
                closeStreams();
            } catch (...) {
                // The first failure is the one to report.
            }
            std::rethrow_exception(failure);
        }
    } catch (const SocketException& error) {
        // A socket failure is an ordinary way for a connection to end and is logged as
        // information; anything else counts as an error.
        logInfo(format("Socket exception (code={0}): {1}", error.code, error.what()));
    } catch (...) {
        logError(exceptionText(std::current_exception()));
    }
    // Reached after a caught failure as well, so an owner that polls `closed` also learns of a
    // connection that never came up.
    closed_ = true;
}

void NetTcpClient::writerThreadMain(ByteStream& stream, TlsStream& tls) {
    const Option<PingSettings>& ping = args_.ping;
    const std::vector<std::uint8_t> pingBuffer{ping.isSome() ? ping.get().pingByte : std::uint8_t{0}};
    auto lastMsgAt = Clock::now();
    try {
        while (tls.isConnected()) {
            if (!stream.canWrite()) {
                logInfo("Stream faulted: can't write.");
                faulted_ = true;
                return;
            }
            const std::vector<std::uint8_t>* chunk = nullptr;
            std::size_t length = 0;
            {
                std::unique_lock lock(lock_);
                const auto now = Clock::now();
                // The order of these cases matters. Pending bytes come before the closing check,
                // so what is queued still goes out, and a ping is considered only when there is
                // nothing to send.
                if (bytesToWrite_ > 0) {
                    chunk = writeBuffer_;
                    length = std::exchange(bytesToWrite_, 0);
                    // Senders now append to, and may resize, the other buffer, so `chunk` stays
                    // untouched until this thread comes back for the next swap. Only the fill
                    // count was reset; the buffers keep their sizes.
                    writeBuffer_ = writeBuffer_ == &buffer1_ ? &buffer2_ : &buffer1_;
                    // Real traffic restarts the ping period, so a busy connection sends no pings.
                    lastMsgAt = now;
                } else if (shouldClose_) {
                    return;
                } else if (ping.isSome() && now - lastMsgAt >= ping.get().period) {
                    chunk = &pingBuffer;
                    length = 1;
                    lastMsgAt = now;
                } else {
                    // Idle: a send or `close` wakes the writer at once, a ping comes due within the wait.
                    auto wait = idleWait;
                    if (ping.isSome()) {
                        // The cast drops fractions of a millisecond, and the added one keeps the
                        // writer from waking just too early. With a period of 1000 ms and 950 ms
                        // gone, it waits 51 ms; with 300 ms gone, 701 is cut to the idle wait of
                        // 100.
                        const auto due = std::chrono::duration_cast<std::chrono::milliseconds>(
                            lastMsgAt + ping.get().period - now + std::chrono::milliseconds(1));
                        wait = std::clamp(due, std::chrono::milliseconds(1), idleWait);
                    }
                    wake_.wait_for(lock, wait, [&] { return bytesToWrite_ > 0 || shouldClose_; });
                    continue;
                }
            }
            try {
                // Runs without the lock, so a slow network holds up the writer but not the
                // senders.
                stream.write(std::span(chunk->data(), length));
            } catch (const std::exception& error) {
                logInfo(format("error while writing to socket: {0}", error.what()));
                // The failed chunk is not sent again. From here on `sendThreadSafe` drops its
                // bytes and the reader leaves its loop.
                faulted_ = true;
                return;
            }
        }
        logInfo("Client no longer connected, stopping writer");
    } catch (...) {
        logError(exceptionText(std::current_exception()));
        faulted_ = true;
    }
}

void NetTcpClient::readerThreadMain(const ReaderLoopMain& step, ByteStream& stream, TlsStream& tls) {
    try {
        for (;;) {
            // A writer that ended on a fault stops the reader too.
            if (shouldClose_ || faulted_) break;
            if (!stream.canRead()) {
                logInfo("Stream faulted: can't read.");
                faulted_ = true;
                break;
            }
            // Waits on the socket; decrypted bytes that the TLS layer already holds count as available.
            const std::size_t available = tls.available(readerWait);
            // Zero means that the wait passed without data; the loop then checks the flags again,
            // so an idle reader notices a close after about one `readerWait`.
            if (available > 0) step(stream, available);
        }
    } catch (const SocketException& error) {
        logInfo(format("available returned {0}: {1}", error.code, error.what()));
    } catch (const IOException&) {
        logInfo("Client no longer connected, stopping reader");
    } catch (...) {
        logError(format("Reader ended: {0}", exceptionText(std::current_exception())));
    }
    // Whatever ended the reader ends the connection: the writer sends what is queued and stops.
    shouldClose_ = true;
    // Taken for the same reason as in `close`: without it the writer could miss the notification
    // and sleep out its wait.
    const std::scoped_lock lock(lock_);
    wake_.notify_all();
}

} // namespace net
