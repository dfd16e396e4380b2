/*
 * Lines from the process's log hook are appended under a mutex to one string, which a writer
 * thread swaps out whole and writes with the lock released. Loggers therefore contend only for
 * short copies, never for the descriptor. One condition variable serves both directions: it wakes
 * the writer when text arrives, and those in `drain` when a batch is done.
 */
#include "platform/relay/server/queued_log.h"

#include <atomic>
#include <cerrno>

#include <unistd.h>

#include "core/text/format.h"
#include "platform/relay/base.h"

namespace corvex {
namespace {

constinit std::atomic<QueuedLog*> current = nullptr;

constexpr qel::lib::LogHook toQueue{
    .willLog = [](LogSeverity severity) { return severity >= LogSeverity::Info; },
    .log =
        [](LogSeverity severity, std::string_view text) {
            if (QueuedLog* log = current.load()) log->add(severity, text);
        },
};

/// The standard log's prefix of each severity.
std::string_view prefixOf(LogSeverity severity) {
    return severity == LogSeverity::Error ? "error: " : severity == LogSeverity::Warn ? "warning: " : "";
}

/// Writes all of `text` unless the descriptor fails.
void writeAll(int descriptor, std::string_view text) {
    while (!text.empty()) {
        const ssize_t count = ::write(descriptor, text.data(), text.size());
        if (count < 0 && errno == EINTR) continue;
        // The rest of the batch is given up, so that a failed descriptor cannot hold `drain`
        // forever.
        if (count <= 0) return;
        text.remove_prefix(std::size_t(count));
    }
}

std::string droppedLine(std::uint64_t count) {
    return format("warning: {0} lines of the log were dropped, written slower than they came\n", count);
}

} // namespace

QueuedLog::QueuedLog(int descriptor, std::size_t maxWaiting)
    : descriptor_(descriptor), maxWaiting_(maxWaiting), writer_([this](const std::stop_token& stop) { run(stop); }) {
    current = this;
    before_ = &qel::lib::setLogHook(toQueue);
}

QueuedLog::~QueuedLog() {
    qel::lib::setLogHook(*before_);
    current = nullptr;
    {
        const std::scoped_lock lock(mutex_);
        // Added even beyond `maxWaiting_`, as no later line will come to carry the warning.
        if (droppedSinceTold_ > 0) waiting_ += droppedLine(std::exchange(droppedSinceTold_, 0));
    }
    drain();
    writer_.request_stop();
    wake_.notify_all();
}

void QueuedLog::add(LogSeverity severity, std::string_view text) {
    const std::string_view prefix = prefixOf(severity);
    {
        const std::scoped_lock lock(mutex_);
        // The warning needs room as well: after 3 drops it takes 72 bytes, so an `Info` line of 20
        // fits only if 93 are free.
        const std::size_t told = droppedSinceTold_ > 0 ? droppedLine(droppedSinceTold_).size() : 0;
        if (waiting_.size() + told + prefix.size() + text.size() + 1 > maxWaiting_) {
            ++droppedSinceTold_;
            ++dropped_;
            return;
        }
        if (told > 0) waiting_ += droppedLine(std::exchange(droppedSinceTold_, 0));
        waiting_.append(prefix).append(text).push_back('\n');
    }
    wake_.notify_all();
}

void QueuedLog::drain() {
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [this] { return waiting_.empty() && !writing_; });
}

std::uint64_t QueuedLog::dropped() const {
    const std::scoped_lock lock(mutex_);
    return dropped_;
}

void QueuedLog::run(const std::stop_token& stop) {
    std::string batch;
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, stop, [this] { return !waiting_.empty(); });
        // Empty here only after a stop request; text still waiting at a stop is written first.
        if (waiting_.empty()) return;
        batch.swap(waiting_);
        // The swap left `waiting_` empty, so only this flag tells `drain` that the batch is still
        // unwritten.
        writing_ = true;
        lock.unlock();
        writeAll(descriptor_, batch);
        batch.clear();
        lock.lock();
        writing_ = false;
        wake_.notify_all();
    }
}

} // namespace corvex
