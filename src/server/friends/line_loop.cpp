/*
 * Runs many TLS line connections on one epoll thread and hands their lines to worker threads.
 * Bytes go from read() through the connection's splitter into its inbox, and from there to a
 * worker, which calls the service's handlers. Answers go the other way: queue() fills the outbox,
 * a key in the mailbox tells the loop, and write() takes the whole queue and encrypts it.
 * Connections belong to the loop thread alone; other threads reach one through its outbox and name
 * it by its key. The outbox, mailbox and work mutexes are each released before another is taken,
 * and handlers run with none of them held.
 */
#include "server/friends/line_loop.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <thread>
#include <unordered_map>
#include <vector>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "server/friends/line_splitter.h"
#include "server/tls/tls_acceptor.h"

namespace server {
namespace {

using Clock = std::chrono::steady_clock;

// Marks the wake descriptor in epoll events; connection keys start one above it, so the two cannot
// be confused.
constexpr std::uint64_t wakeKey = 0;
/// Bytes read of one connection before the others get their turn.
constexpr std::size_t readTurnBytes = 256 << 10;
constexpr std::size_t readBufferBytes = 64 << 10;
/// A write buffer that grew past this for a burst is given back once empty.
constexpr std::size_t keptBufferBytes = 1 << 20;
/// Queued bytes beyond which a connection is written at once instead of after the linger: a burst would otherwise
/// fill the queue within one linger, or one worker's turn, however fast its reader reads.
constexpr std::size_t pressingBytes = 64 << 10;

} // namespace

/// What other threads tell the loop, and the descriptor that wakes it.
struct LineMailbox {
    // Non-blocking, because the descriptor is read and written while `mutex` is held and must not
    // stall there.
    LineMailbox() : wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
    ~LineMailbox() {
        if (wake >= 0) ::close(wake);
    }
    LineMailbox(const LineMailbox&) = delete;
    LineMailbox& operator=(const LineMailbox&) = delete;

    const int wake;
    std::mutex mutex;
    /// The wake descriptor has been written to and not read yet.
    bool woken = false;
    /// A batch of lines waits for its linger to end.
    bool batchPending = false;
    // Once set, add() takes no more connections and the loop leaves at its next check.
    bool stopping = false;
    /// Connections with lines queued, written when the linger ends.
    std::vector<std::uint64_t> batched;
    /// Connections to write to, resume or end at once.
    std::vector<std::uint64_t> urgent;
    std::vector<std::unique_ptr<AcceptedTls>> arrivals;

    /// Under `mutex`.
    void wakeLoop() {
        // One write is enough until the loop has read the descriptor, so a burst of notices costs
        // a single system call.
        if (woken) return;
        woken = true;
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(wake, &one, sizeof one);
    }
};

// Decides under `mutex_` what to tell the loop and tells it after the unlock, so that `mutex_` is
// not held while the mailbox's mutex is taken.
bool LineOutbox::queue(std::string_view text) {
    bool tell = false, press = false, overflow = false;
    {
        const std::lock_guard lock(mutex_);
        // A line for a connection that is gone is dropped and still reported as true, so a caller
        // sees the overflow once and not for each line after it.
        if (ended_ || cut_) return true;
        // The line feed counts too: with a limit of 100 and 90 bytes queued, a line of 9 fits
        // exactly and one of 10 cuts the connection. Bytes the loop has already taken into
        // `Connection::out` are not counted.
        if (outgoing_.size() + text.size() + 1 > maxQueued_) {
            cut_ = overflow = true;
            outgoing_.clear();
            // Clearing alone would keep the full queue's memory for as long as the service holds
            // the outbox.
            outgoing_.shrink_to_fit();
        } else {
            outgoing_.append(text);
            outgoing_.push_back('\n');
            tell = !noticed_;
            noticed_ = true;
            // Small queues press early: a limit of 100,000 bytes presses at 25,000, one of 1 MiB
            // at 64 KiB. `pressed_` holds back further urgent notices until write() has taken the
            // queue.
            press = !pressed_ && outgoing_.size() >= std::min(pressingBytes, maxQueued_ / 4);
            pressed_ = pressed_ || press;
        }
    }
    // An urgent notice also covers the first line's, since write() takes everything queued and
    // resets both flags.
    if (overflow || press) {
        notify(true);
        return !overflow;
    }
    // Lines queued behind the first ride on its notice.
    if (tell) notify(false);
    return true;
}

// Only sets a flag: write() ends the connection when it next finds the queue empty. Until then
// queue() still accepts lines, and they go out first.
void LineOutbox::close() {
    {
        const std::lock_guard lock(mutex_);
        if (ended_) return;
        closing_ = true;
    }
    notify(true);
}

void LineOutbox::cut() {
    {
        const std::lock_guard lock(mutex_);
        if (ended_) return;
        // From here queue() drops what comes, and the next write() that looks at the flag ends the
        // connection.
        cut_ = true;
        outgoing_.clear();
    }
    notify(true);
}

void LineOutbox::notify(bool urgent) {
    // An outbox has no mailbox before accept() gives it one, so there is nobody to tell yet.
    if (!mailbox_) return;
    const std::lock_guard lock(mailbox_->mutex);
    if (urgent) {
        mailbox_->urgent.push_back(key_);
        mailbox_->wakeLoop();
        return;
    }
    // A key can stand here twice when an urgent write emptied the queue in between; the second
    // write() then finds nothing to send.
    mailbox_->batched.push_back(key_);
    // The loop needs waking only to start the linger; lines of others within it join the batch.
    if (!mailbox_->batchPending) {
        mailbox_->batchPending = true;
        mailbox_->wakeLoop();
    }
}

// What the loop thread keeps for one connection. Workers never see it, so it has no lock; what
// they need is in the outbox, which can outlive it.
struct LineLoop::Connection {
    Connection(std::unique_ptr<AcceptedTls> tls, std::shared_ptr<LineOutbox> outbox, std::size_t maxLineBytes)
        : tls(std::move(tls)), outbox(std::move(outbox)), splitter(maxLineBytes) {}

    std::unique_ptr<AcceptedTls> tls;
    std::shared_ptr<LineOutbox> outbox;
    LineSplitter splitter;
    /// Bytes taken from the outbox and not all written yet.
    std::string out;
    // How much of `out` has gone; equal to its size when nothing is left to write.
    std::size_t written = 0;
    const Clock::time_point opened = Clock::now();
    Clock::time_point lastHeard = opened;
    Clock::time_point lastSent = lastHeard;
    /// Reading waits for the workers to catch up.
    bool paused = false;
    /// A line reached the limit: nothing more is read.
    bool deaf = false;
    // SSL_read() cannot go on until the socket is writable, so EPOLLOUT must lead to a read as
    // well as a write.
    bool readWantsWrite = false;
    // SSL_write() waits for EPOLLOUT. Meanwhile new lines stay in the outbox, where its limit
    // applies to them.
    bool writeBlocked = false;
    // The events registered with epoll; 0 means the socket is not registered at all.
    std::uint32_t events = 0;
};

struct LineLoop::State {
    Options options;
    Handlers handlers;
    // Shared with the outboxes, so that one still held by the service after the loop is gone can
    // give notice without touching freed memory.
    std::shared_ptr<LineMailbox> mailbox = std::make_shared<LineMailbox>();
    int poller = -1;
    std::atomic<std::size_t> open = 0;
    std::atomic<bool> stopped = false;
    std::thread loop;

    // The loop thread's own.
    std::unordered_map<std::uint64_t, std::unique_ptr<Connection>> connections;
    // Keys are not reused, so an old key left in a list or the mailbox finds no connection rather
    // than a wrong one.
    std::uint64_t nextKey = wakeKey + 1;
    /// Connections to read again without waiting: their turn ended with bytes left.
    std::vector<std::uint64_t> again;
    // The clock's zero point stands for no linger running.
    Clock::time_point batchDue{};
    Clock::time_point nextSweep{};
    // One buffer serves all connections, as only the loop thread reads and the lines are copied
    // out before the next read.
    std::vector<std::uint8_t> buffer = std::vector<std::uint8_t>(readBufferBytes);

    // Workers.
    std::mutex workMutex;
    std::condition_variable workReady;
    // Outboxes with received items that no worker has taken. An outbox is here or with a worker
    // exactly while its `scheduled_` is set.
    std::deque<std::shared_ptr<LineOutbox>> runnable;
    bool workersStopping = false;
    std::vector<std::thread> workers;

    // A quarter of the shortest limit, kept between 10 ms and 1 s. The default ping period of 30 s
    // gives 7.5 s, cut to 1 s; a ping period of 200 ms gives 50 ms. Limits are checked only in
    // sweeps, so a connection may outlast one by about this much.
    Clock::duration sweepPeriod() const {
        auto shortest = std::min<std::int64_t>(options.pingPeriodMs, std::int64_t(options.idleSeconds) * 1000);
        if (options.loginSeconds > 0) shortest = std::min<std::int64_t>(shortest, options.loginSeconds * 1000);
        return std::chrono::milliseconds(std::clamp<std::int64_t>(shortest / 4, 10, 1000));
    }

    void run();
    void takeMail(Clock::time_point now);
    void accept(std::unique_ptr<AcceptedTls> tls);
    void watch(Connection& connection);
    void read(std::uint64_t key, Connection& connection);
    void write(std::uint64_t key, Connection& connection);
    void end(std::uint64_t key);
    void sweep(Clock::time_point now);
    void deliver(Connection& connection, std::vector<LineOutbox::Received> received);
    void work();
};

void LineLoop::State::run() {
    std::array<epoll_event, 256> events{};
    nextSweep = Clock::now() + sweepPeriod();
    for (;;) {
        auto now = Clock::now();
        auto until = nextSweep - now;
        if (batchDue != Clock::time_point{}) until = std::min(until, batchDue - now);
        if (!again.empty()) until = Clock::duration::zero();
        // Rounded up, as 0.3 ms left would otherwise become 0 and the loop would spin until the
        // moment came. A moment already past gives 0, since a negative timeout would wait without
        // end.
        const auto timeout = std::max<std::int64_t>(std::chrono::ceil<std::chrono::milliseconds>(until).count(), 0);
        const int count = epoll_wait(poller, events.data(), int(events.size()), int(timeout));
        for (int i = 0; i < count; ++i) {
            const std::uint64_t key = events[std::size_t(i)].data.u64;
            // Its counter is read in takeMail(), together with the mail it announces.
            if (key == wakeKey) continue;
            const auto found = connections.find(key);
            if (found == connections.end()) continue;
            Connection& connection = *found->second;
            const std::uint32_t ready = events[std::size_t(i)].events;
            if (ready & EPOLLOUT) {
                // Must be cleared before write(), which returns at once while it is set.
                connection.writeBlocked = false;
                if (connection.readWantsWrite) {
                    connection.readWantsWrite = false;
                    read(key, connection);
                    // read() and write() may end the connection and destroy it, so `connection`
                    // must not be used again before its key is looked up.
                    if (!connections.contains(key)) continue;
                }
                write(key, connection);
                if (!connections.contains(key)) continue;
            }
            if (ready & (EPOLLIN | EPOLLHUP | EPOLLERR)) {
                read(key, connection);
                // A write that waited for the peer's bytes goes on now.
                if (connections.contains(key) && connection.written < connection.out.size()) write(key, connection);
            }
        }
        now = Clock::now();
        // Comes before the check for stopping, so that connections taken here are opened and then
        // ended properly with the rest.
        takeMail(now);
        {
            const std::lock_guard lock(mailbox->mutex);
            if (mailbox->stopping) break;
        }
        // The list is emptied first, because read() may put a key back; that key then waits for
        // the next pass, after the other connections' events.
        for (const std::uint64_t key : std::exchange(again, {})) {
            const auto found = connections.find(key);
            if (found != connections.end()) read(key, *found->second);
        }
        now = Clock::now();
        if (batchDue != Clock::time_point{} && now >= batchDue) {
            std::vector<std::uint64_t> batch;
            {
                // The batch and its flag change under one lock: a line queued after this finds no
                // batch pending and wakes the loop for a new linger.
                const std::lock_guard lock(mailbox->mutex);
                batch.swap(mailbox->batched);
                mailbox->batchPending = false;
            }
            batchDue = {};
            for (const std::uint64_t key : batch) {
                const auto found = connections.find(key);
                if (found != connections.end()) write(key, *found->second);
            }
        }
        if (now >= nextSweep) sweep(now);
    }
    while (!connections.empty()) end(connections.begin()->first);
    // These never got an outbox, so the service is told nothing of them.
    const std::lock_guard lock(mailbox->mutex);
    mailbox->arrivals.clear();
}

void LineLoop::State::takeMail(Clock::time_point now) {
    std::vector<std::unique_ptr<AcceptedTls>> arrivals;
    std::vector<std::uint64_t> urgent;
    {
        const std::lock_guard lock(mailbox->mutex);
        // The counter, the flag and the lists are handled under one lock. A notice given later
        // finds `woken` false and writes to the descriptor again, so none is lost.
        if (mailbox->woken) {
            std::uint64_t count = 0;
            [[maybe_unused]] const auto read = ::read(mailbox->wake, &count, sizeof count);
            mailbox->woken = false;
        }
        arrivals.swap(mailbox->arrivals);
        urgent.swap(mailbox->urgent);
        // The linger starts when the loop notices the batch. A due time already set is left alone;
        // otherwise passes for other traffic would keep pushing it back.
        if (mailbox->batchPending && batchDue == Clock::time_point{})
            batchDue = now + std::chrono::milliseconds(options.lingerMs);
    }
    for (auto& tls : arrivals) accept(std::move(tls));
    for (const std::uint64_t key : urgent) {
        const auto found = connections.find(key);
        if (found == connections.end()) continue;
        Connection& connection = *found->second;
        // A worker gives an urgent notice after each batch it has handled, which is what brings a
        // paused connection here.
        if (connection.paused) {
            bool drained = false;
            {
                const std::lock_guard lock(workMutex);
                drained = connection.outbox->inboxBytes_ < options.maxWaitingBytes;
            }
            if (drained) {
                connection.paused = false;
                watch(connection);
                // TLS may still hold decrypted bytes from before the pause, for which epoll
                // reports nothing, so the connection is read once unasked.
                again.push_back(key);
            }
        }
        write(key, connection);
    }
}

void LineLoop::State::accept(std::unique_ptr<AcceptedTls> tls) {
    if (connections.size() >= options.maxConnections) {
        // Places held by connections that never log in must not lock a player out: the oldest of them makes room.
        const auto oldest = std::ranges::min_element(connections, {}, [](const auto& entry) {
            // Admitted connections sort last, so if the smallest entry is admitted, all of them
            // are.
            return entry.second->outbox->admitted_ ? Clock::time_point::max() : entry.second->opened;
        });
        // The map can be empty here when `maxConnections` is 0.
        if (oldest == connections.end() || oldest->second->outbox->admitted_) {
            logLine(LogSeverity::Warn, format("{0} {1}: {2} connections logged in already, closing", options.name,
                                              tls->peer(), options.maxConnections));
            // The service's `open` has not been called yet, so it never learns of this connection.
            return;
        }
        logLine(LogSeverity::Warn,
                format("{0} {1}: {2} connections open already, ending {3}, the oldest that has not logged in",
                       options.name, tls->peer(), options.maxConnections, oldest->second->outbox->address()));
        end(oldest->first);
    }
    std::shared_ptr<LineOutbox> outbox = handlers.open(tls->peer());
    const std::uint64_t key = nextKey++;
    outbox->address_ = tls->peer();
    outbox->addressKey_ = tls->addressKey();
    outbox->key_ = key;
    outbox->mailbox_ = mailbox;
    // Both pointers are moved away here; later lines must go through `connection`.
    auto connection = std::make_unique<Connection>(std::move(tls), std::move(outbox), options.maxLineBytes);
    epoll_event event{EPOLLIN, {.u64 = key}};
    if (epoll_ctl(poller, EPOLL_CTL_ADD, connection->tls->descriptor(), &event) != 0) {
        logLine(LogSeverity::Error,
                format("{0} {1}: cannot watch the connection", options.name, connection->tls->peer()));
        return;
    }
    connection->events = EPOLLIN;
    connections.emplace(key, std::move(connection));
    open = connections.size();
    // The client's first line may have come with the end of its handshake, already read by TLS.
    again.push_back(key);
}

// Brings epoll in line with the connection's flags; to be called after any of them changes.
void LineLoop::State::watch(Connection& connection) {
    std::uint32_t wanted = 0;
    if (!connection.paused && !connection.deaf) wanted |= EPOLLIN;
    if (connection.writeBlocked || connection.readWantsWrite) wanted |= EPOLLOUT;
    if (wanted == connection.events) return;
    const int descriptor = connection.tls->descriptor();
    epoll_event event{wanted, {.u64 = connection.outbox->key_}};
    // A hung-up socket is reported whatever it is watched for: one that waits for nothing is not watched at all.
    if (wanted == 0) {
        epoll_ctl(poller, EPOLL_CTL_DEL, descriptor, nullptr);
    } else {
        // A socket that waited for nothing was removed, so it has to be added again; EPOLL_CTL_MOD
        // fails for one that is not registered.
        epoll_ctl(poller, connection.events == 0 ? EPOLL_CTL_ADD : EPOLL_CTL_MOD, descriptor, &event);
    }
    connection.events = wanted;
}

// Reads until TLS has nothing more or the turn is used up, and hands over all the lines at once.
// May end the connection, after which the reference is dangling.
void LineLoop::State::read(std::uint64_t key, Connection& connection) {
    if (connection.paused || connection.deaf) return;
    std::vector<LineOutbox::Received> received;
    const auto onLine = [&](std::string_view text) {
        // The text is copied, as the view points into the shared buffer or the splitter's own line
        // and is valid only during the call.
        received.push_back({LineOutbox::Received::Kind::Line, std::string(text)});
    };
    SSL* ssl = connection.tls->ssl();
    bool ended = false;
    std::size_t turn = 0;
    while (turn < readTurnBytes) {
        // SSL_get_error() also looks at the thread's error queue. An entry left by another
        // connection on this thread would make a plain wait look like a failure.
        ERR_clear_error();
        const int count = SSL_read(ssl, buffer.data(), int(buffer.size()));
        if (count > 0) {
            turn += std::size_t(count);
            connection.lastHeard = Clock::now();
            if (!connection.splitter.feed(std::span<const std::uint8_t>(buffer.data(), std::size_t(count)), onLine)) {
                received.push_back({LineOutbox::Received::Kind::TooLong, {}});
                // `lastHeard` stands still from now on, so the idle limit ends the connection if
                // the service does not do so sooner.
                connection.deaf = true;
                watch(connection);
                break;
            }
            continue;
        }
        const int error = SSL_get_error(ssl, count);
        if (error == SSL_ERROR_WANT_READ) break;
        if (error == SSL_ERROR_WANT_WRITE) {
            connection.readWantsWrite = true;
            watch(connection);
            break;
        }
        // The end of the stream, or a fault of it.
        ended = true;
        break;
    }
    // Sixteen reads of 16 KiB fill the turn of 256 KiB. The rest may lie inside TLS, where epoll
    // does not see it, so the loop must come back by itself.
    if (!ended && !connection.deaf && turn >= readTurnBytes) again.push_back(key);
    // Before end(), which adds the `Ended` item: that one has to be the last in the inbox.
    if (!received.empty()) deliver(connection, std::move(received));
    if (ended) end(key);
}

// Appends to the inbox and makes sure that one worker is on its way. end() calls it with `tls`
// already reset, and then nothing is paused or watched.
void LineLoop::State::deliver(Connection& connection, std::vector<LineOutbox::Received> received) {
    LineOutbox& outbox = *connection.outbox;
    bool schedule = false;
    {
        const std::lock_guard lock(workMutex);
        for (auto& item : received) {
            // The extra byte gives empty lines a weight, so a flood of pings pauses the reading as
            // well.
            outbox.inboxBytes_ += item.text.size() + 1;
            outbox.inbox_.push_back(std::move(item));
        }
        // While this is set the outbox is queued or in a worker's hands, and that worker looks at
        // the inbox again. A second entry would let two workers handle one connection's lines at
        // the same time, out of order.
        if (!outbox.scheduled_) {
            outbox.scheduled_ = true;
            runnable.push_back(connection.outbox);
            schedule = true;
        }
        // A client that sends faster than its lines are handled waits, rather than the service buffering it all.
        if (connection.tls && outbox.inboxBytes_ >= options.maxWaitingBytes) connection.paused = true;
    }
    if (schedule) workReady.notify_one();
    if (connection.paused && connection.tls) watch(connection);
}

// Sends until the queue is empty or the socket takes no more. May end the connection, after which
// the reference is dangling.
void LineLoop::State::write(std::uint64_t key, Connection& connection) {
    if (connection.writeBlocked) {
        // A connection cut off for what it left unread is most often one whose writes wait.
        bool cut = false;
        {
            const std::lock_guard lock(connection.outbox->mutex_);
            cut = connection.outbox->cut_;
        }
        if (cut) end(key);
        return;
    }
    SSL* ssl = connection.tls->ssl();
    for (;;) {
        if (connection.written == connection.out.size()) {
            connection.out.clear();
            connection.written = 0;
            if (connection.out.capacity() > keptBufferBytes) connection.out.shrink_to_fit();
            bool closing = false, cut = false;
            {
                LineOutbox& outbox = *connection.outbox;
                const std::lock_guard lock(outbox.mutex_);
                // The swap keeps the lock short and leaves the outbox the emptied buffer to fill
                // again.
                connection.out.swap(outbox.outgoing_);
                // Reset under the same lock as the swap, so that the next line queued gives a new
                // notice.
                outbox.noticed_ = false;
                outbox.pressed_ = false;
                closing = outbox.closing_;
                cut = outbox.cut_;
            }
            // A closing connection with bytes just taken writes them first and ends on the next
            // round, when the queue turns out empty.
            if (cut || (closing && connection.out.empty())) return end(key);
            if (connection.out.empty()) return watch(connection);
        }
        ERR_clear_error();
        // `out` stays untouched until all of it has gone. OpenSSL wants a write that had to wait
        // repeated with the same data, and the same offset and length come out here on the next
        // try.
        const std::size_t left = connection.out.size() - connection.written;
        const int count =
            SSL_write(ssl, connection.out.data() + connection.written, int(std::min<std::size_t>(left, 1 << 20)));
        if (count > 0) {
            connection.written += std::size_t(count);
            connection.lastSent = Clock::now();
            continue;
        }
        const int error = SSL_get_error(ssl, count);
        if (error == SSL_ERROR_WANT_WRITE || error == SSL_ERROR_WANT_READ) {
            // A write that waits for the peer's bytes goes on after the next read.
            connection.writeBlocked = error == SSL_ERROR_WANT_WRITE;
            return watch(connection);
        }
        return end(key);
    }
}

// Takes the key by value, because callers pass one that lives in the map entry erased here. An
// unknown key does nothing.
void LineLoop::State::end(std::uint64_t key) {
    const auto found = connections.find(key);
    if (found == connections.end()) return;
    std::unique_ptr<Connection> connection = std::move(found->second);
    connections.erase(found);
    open = connections.size();
    if (connection->events != 0) epoll_ctl(poller, EPOLL_CTL_DEL, connection->tls->descriptor(), nullptr);
    ERR_clear_error();
    // Best effort: the peer learns that nothing was cut short; it may be gone already.
    SSL_shutdown(connection->tls->ssl());
    // Whatever SSL_shutdown() left in the error queue must not be taken for a fault of the next
    // connection.
    ERR_clear_error();
    connection->tls.reset();
    {
        LineOutbox& outbox = *connection->outbox;
        const std::lock_guard lock(outbox.mutex_);
        // Set before the `Ended` item is handed over, so lines queued from then on are dropped
        // instead of piling up in an outbox nobody empties.
        outbox.ended_ = true;
        outbox.outgoing_.clear();
        outbox.outgoing_.shrink_to_fit();
    }
    deliver(*connection, {LineOutbox::Received{LineOutbox::Received::Kind::Ended, {}}});
}

void LineLoop::State::sweep(Clock::time_point now) {
    nextSweep = now + sweepPeriod();
    const auto idle = std::chrono::seconds(options.idleSeconds);
    const auto ping = std::chrono::milliseconds(options.pingPeriodMs);
    const auto login = std::chrono::seconds(options.loginSeconds);
    // Keys are collected first, since end() and write() can erase entries and would upset the
    // iteration.
    std::vector<std::uint64_t> silent, due;
    std::size_t late = 0;
    for (const auto& [key, connection] : connections) {
        if (options.loginSeconds > 0 && !connection->outbox->admitted_ && now - connection->opened >= login) {
            silent.push_back(key);
            ++late;
        } else if (now - connection->lastHeard >= idle) {
            silent.push_back(key);
        } else if (now - connection->lastSent >= ping && connection->out.empty()) {
            // A non-empty `out` is a write still waiting; replacing it with a ping would lose its
            // bytes.
            due.push_back(key);
        }
    }
    if (late > 0)
        logLine(LogSeverity::Warn, format("{0}: ending {1} connections that did not log in within {2} s", options.name,
                                          late, options.loginSeconds));
    for (const std::uint64_t key : silent) end(key);
    for (const std::uint64_t key : due) {
        Connection& connection = *connections.at(key);
        // write() sends this first and then whatever has been queued.
        connection.out = "\n";
        connection.written = 0;
        write(key, connection);
    }
}

void LineLoop::State::work() {
    std::unique_lock lock(workMutex);
    for (;;) {
        workReady.wait(lock, [&] { return !runnable.empty() || workersStopping; });
        // Tested after the wait, whatever woke it: a stopping worker leaves only when nothing is
        // runnable, so the last `Ended` items are still handled.
        if (runnable.empty()) return;
        std::shared_ptr<LineOutbox> outbox = std::move(runnable.front());
        runnable.pop_front();
        std::deque<LineOutbox::Received> received = std::move(outbox->inbox_);
        outbox->inbox_.clear();
        // The limit covers what waits, not the batch in hand, so reading can fill the inbox again
        // while these lines are handled.
        outbox->inboxBytes_ = 0;
        lock.unlock();
        bool ended = false;
        for (const LineOutbox::Received& item : received) {
            try {
                switch (item.kind) {
                    case LineOutbox::Received::Kind::Line: handlers.line(outbox, item.text); break;
                    case LineOutbox::Received::Kind::TooLong: handlers.tooLong(outbox); break;
                    case LineOutbox::Received::Kind::Ended:
                        // Set before the handler runs, so it holds even if the handler throws.
                        ended = true;
                        handlers.ended(outbox);
                        break;
                }
            } catch (const std::exception& error) {
                logLine(LogSeverity::Error, format("{0} {1}: {2}", options.name, outbox->address(), error.what()));
            }
        }
        // What the lines answered goes out now, not after a linger; a paused reader reads again.
        if (!ended) outbox->notify(true);
        lock.lock();
        if (!outbox->inbox_.empty()) {
            // At the back, so that a busy connection does not keep the others waiting.
            // `scheduled_` stays set, and no notify is needed as this worker goes on to look at
            // the list itself.
            runnable.push_back(outbox);
        } else {
            outbox->scheduled_ = false;
        }
    }
}

LineLoop::LineLoop(const Options& options, Handlers handlers) : state_(std::make_unique<State>()) {
    State& state = *state_;
    state.options = options;
    state.handlers = std::move(handlers);
    state.poller = epoll_create1(EPOLL_CLOEXEC);
    // Checked before a thread is started, so throwing leaves none to join. The mailbox closes its
    // own descriptor.
    if (state.poller < 0 || state.mailbox->wake < 0) {
        if (state.poller >= 0) ::close(state.poller);
        throw InvalidOperationException("Could not make the line loop's poller");
    }
    epoll_event waking{EPOLLIN, {.u64 = wakeKey}};
    epoll_ctl(state.poller, EPOLL_CTL_ADD, state.mailbox->wake, &waking);
    for (std::size_t i = 0; i < std::max<std::size_t>(options.workers, 1); ++i)
        state.workers.emplace_back([&state] { state.work(); });
    // The threads hold a reference to the state, which stays in place on the heap; stop() joins
    // them before it is destroyed.
    state.loop = std::thread([&state] { state.run(); });
}

LineLoop::~LineLoop() { stop(); }

void LineLoop::add(std::unique_ptr<AcceptedTls> connection) {
    const std::lock_guard lock(state_->mailbox->mutex);
    // Under the lock that sets `stopping`, so nothing is added once the loop may have made its
    // last pass; the connection is then dropped with the argument.
    if (state_->mailbox->stopping) return;
    state_->mailbox->arrivals.push_back(std::move(connection));
    state_->mailbox->wakeLoop();
}

// Reads the atomic copy, as the map itself belongs to the loop thread.
std::size_t LineLoop::connections() const { return state_->open; }

// The loop has to finish first, because it ends the connections and so gives the workers their
// last items; the workers then empty the list and leave. Must not be called from a handler, whose
// own thread would be among those joined.
void LineLoop::stop() {
    State& state = *state_;
    if (state.stopped.exchange(true)) return;
    {
        const std::lock_guard lock(state.mailbox->mutex);
        state.mailbox->stopping = true;
        state.mailbox->wakeLoop();
    }
    if (state.loop.joinable()) state.loop.join();
    {
        const std::lock_guard lock(state.workMutex);
        state.workersStopping = true;
    }
    state.workReady.notify_all();
    for (std::thread& worker : state.workers) worker.join();
    ::close(state.poller);
}

} // namespace server
