/*
 * Stamps an entry's message with time, thread and level for `logInner`, then publishes the
 * unstamped entry to listeners on the main thread.
 */
#include "reactive/log/loggers.h"

#include <chrono>
#include <cstdio>

#include "reactive/threads/on_main_thread.h"

namespace vrk {
namespace {

// The first call sets the origin, which is why the `LogBase` constructor calls this and drops the
// result.
double secondsSinceFirstLogger() {
    static const auto initAt = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - initAt).count();
}

/// Threads are numbered from 1 as they first log.
int threadNumber() {
    static std::atomic<int> last = 0;
    thread_local const int number = ++last;
    return number;
}

// Gives, for example, "[1.250|Tm1|INFO]> ready" on the main thread if it was the first to log.
std::string line(LogLevel level, std::string_view message) {
    const std::string thread = (OnMainThread::isMainThread() ? "Tm" : "T") + toText(threadNumber());
    return format("[{0:F3}|{1}|{2}]> {3}", secondsSinceFirstLogger(), thread, level, message);
}

} // namespace

LogBase::LogBase() { secondsSinceFirstLogger(); }

void LogBase::log(LogLevel level, const LogEntry& entry) {
    logInner(level, entry.withMessage(line(level, entry.message)));

    LogEvent event{level, entry};
    if (OnMainThread::isMainThread()) {
        messageLogged_.push(std::move(event));
    } else {
        // The task captures copies, since `entry` is a reference that may be gone when it runs.
        OnMainThread::run([subject = messageLogged_, event = std::move(event)] { subject.push(event); });
    }
}

ConsoleLog& ConsoleLog::instance() {
    // Never deleted, so that destructors of static objects can still log.
    static auto& log = *new ConsoleLog;
    return log;
}

void ConsoleLog::logInner(LogLevel, const LogEntry& entry) {
    // One write, so that the lines of several threads do not mix.
    const std::string text = entry.ToString() + '\n';
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

NoOpLog& NoOpLog::instance() {
    static auto& log = *new NoOpLog;
    return log;
}

void ScopedLog::log(LogLevel level, const LogEntry& entry) {
    // The scope is added before the backing logger sees the message, so a stamp from `LogBase`
    // precedes it.
    backing_->log(level, entry.withMessage(wrap(entry.message)));
}

} // namespace vrk
