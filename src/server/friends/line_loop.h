#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "server/base.h"

namespace server {

class AcceptedTls;
struct LineMailbox;

/// The side of one connection of a `LineLoop` that any thread reaches: its bounded queue of lines to send, and its
/// end. A service derives its own per-connection state from it.
class LineOutbox {
public:
    explicit LineOutbox(std::size_t maxQueued) : maxQueued_(maxQueued) {}
    virtual ~LineOutbox() = default;
    LineOutbox(const LineOutbox&) = delete;
    LineOutbox& operator=(const LineOutbox&) = delete;

    /// Queues one line, to go out with the others queued within the loop's linger, or at once when the queue holds
    /// more than a trickle. False only for the line that finds the queue full: the connection is then cut instead of
    /// buffered without end, and later lines are dropped.
    bool queue(std::string_view text);
    /// Ends the connection once what is queued has gone.
    void close();
    /// Ends the connection now, dropping what is queued.
    void cut();
    /// Marks the connection as logged in: from now on it outlives the loop's login deadline, and connections that
    /// are not give up their places before it.
    void admit() { admitted_ = true; }
    /// "address:port" of the peer, for log lines.
    const std::string& address() const { return address_; }
    /// The key under which the peer's address is counted (`AddressSlots::keyOf`).
    const std::string& addressKey() const { return addressKey_; }

private:
    friend class LineLoop;

    struct Received {
        enum class Kind { Line, TooLong, Ended };
        Kind kind = Kind::Line;
        std::string text;
    };
    void notify(bool urgent);

    const std::size_t maxQueued_;
    std::string address_;
    std::string addressKey_;
    std::uint64_t key_ = 0;
    std::shared_ptr<LineMailbox> mailbox_;
    std::atomic<bool> admitted_ = false;

    std::mutex mutex_;
    std::string outgoing_;
    /// The loop has been told of what is queued and not taken it yet.
    bool noticed_ = false;
    /// The loop has been told to write what is queued at once, and not taken it yet.
    bool pressed_ = false;
    bool closing_ = false;
    bool cut_ = false;
    /// The connection is gone: nothing more is queued.
    bool ended_ = false;

    // The loop's work mutex guards these.
    std::deque<Received> inbox_;
    std::size_t inboxBytes_ = 0;
    bool scheduled_ = false;
};

/// The connections of a line service on one event-loop thread: it reads lines without blocking, hands them to a few
/// worker threads, each connection's lines in order on one worker at a time, and writes what the workers and others
/// queue in batches, a linger after the first line, so that one write carries every line of that time; a queue that
/// grows past a trickle is written at once. It pings a connection that has not been written to for a while and ends
/// one that has sent nothing, not even a ping, and one that has not logged in within the login deadline.
class LineLoop {
public:
    struct Options {
        /// A line, without its line feed, must be shorter than this.
        std::size_t maxLineBytes = 262'144;
        /// Lines queued for a connection wait this long for others before they are written, in milliseconds.
        int lingerMs = 20;
        /// An idle connection gets an empty line this often.
        std::uint32_t pingPeriodMs = 30'000;
        /// A connection that sends nothing for this long is ended.
        int idleSeconds = 120;
        /// A connection that the service has not admitted this long after its handshake is ended; 0 never.
        int loginSeconds = 0;
        /// Connections open at once. One more takes the place of the oldest that is not admitted, and is closed at
        /// once when every place is admitted.
        std::size_t maxConnections = 1024;
        /// Received lines of one connection waiting for a worker, in bytes; beyond this its reading pauses.
        std::size_t maxWaitingBytes = 1 << 20;
        std::size_t workers = 4;
        /// For log lines.
        std::string name = "lines";
    };

    struct Handlers {
        /// The state of a new connection, given its peer's "address:port".
        std::function<std::shared_ptr<LineOutbox>(const std::string& address)> open;
        /// One line, without its line feed; an empty line is a ping.
        std::function<void(const std::shared_ptr<LineOutbox>&, std::string_view)> line;
        /// A line reached the limit; nothing more is read of that connection.
        std::function<void(const std::shared_ptr<LineOutbox>&)> tooLong;
        /// The connection has ended; after every line of it, and the last call for it.
        std::function<void(const std::shared_ptr<LineOutbox>&)> ended;
    };

    LineLoop(const Options& options, Handlers handlers);
    /// Stops.
    ~LineLoop();
    LineLoop(const LineLoop&) = delete;
    LineLoop& operator=(const LineLoop&) = delete;

    /// Takes over a connection whose TLS handshake is complete; from any thread.
    void add(std::unique_ptr<AcceptedTls> connection);
    /// Connections open now.
    std::size_t connections() const;
    /// Ends every connection, runs what their workers still hold and waits for the threads; idempotent.
    void stop();

private:
    struct Connection;
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace server
