/*
 * Links the toolkit's logging with the engine's log in both directions. `logInner` writes entries
 * under a prefix, while a listener turns the engine's other messages into `LogEvent`s. Conversion
 * happens inside the listener call, and the result is then queued for the main thread, where the
 * subject publishes it. The prefix separates the two directions, so it must stay the start of
 * whatever `logInner` writes.
 */
#include "toolkit/log/kestrum_log.h"

#include "core/functional/f.h"
#include "reactive/streams/subject.h"
#include "reactive/threads/on_main_thread.h"
#include "toolkit/runtime.h"

namespace vrk {
namespace {

// Ties the listener to the subject's lifetime: building it registers the listener and destroying
// it removes it. `forward` is static and its queued action looks the instance up afresh, so no
// waiting message holds a pointer to an old one.
class EngineMessages {
public:
    ~EngineMessages() { Debug::removeLogListener(listener_); }

    const Subject<LogEvent> events;

private:
    static void forward(std::string_view message, std::string_view backtrace, LogType type) {
        // Without this, an entry written by `KestrumLog` would come back as an event, and a
        // subscriber that logs events could loop forever.
        if (message.starts_with(KestrumLog::MESSAGE_PREFIX)) return;
        const Try<LogEvent> converted = KestrumLog::convertKestrumMessageToLogEvent(message, backtrace, type, 1);
        // A lambda, because the exception may be read only after a failed conversion. The original
        // message is kept in the error text, so it is not lost.
        const auto failure = [&] {
            const std::string text =
                format("Error while converting Kestrum log message (type: {0}): {1}, backtrace: [{2}]", type, message,
                       backtrace);
            return LogEvent{LogLevel::ERROR, LogEntry::fromException(text, converted.unsafeException())};
        };
        // The subject is looked up on the main thread, the only one that may copy its handle.
        OnMainThread::run(
            [event = converted.isSuccess() ? converted.unsafeGet() : failure()] {
                untilReset<EngineMessages>().events.push(event);
            },
            false);
    }

    uint64_t listener_ = Debug::addLogListener(forward);
};

} // namespace

Observable<LogEvent> KestrumLog::fromKestrumLogMessages() { return untilReset<EngineMessages>().events; }

LogLevel KestrumLog::convertLevel(LogType type) {
    switch (type) {
        case LogType::Error:
        case LogType::Assert:
        case LogType::Exception: return LogLevel::ERROR;
        case LogType::Warning: return LogLevel::WARN;
        case LogType::Log: return LogLevel::INFO;
    }
    throw ArgumentOutOfRangeException("unknown value", "type", toText(type));
}

Try<LogEvent> KestrumLog::convertKestrumMessageToLogEvent(std::string_view message, std::string_view backtrace,
                                                          LogType type, int framesToSkip) {
    // An exception in here, such as that of `convertLevel` for an unknown type, becomes a failed
    // `Try` for the caller to handle.
    return F::doTry([&] {
        LogEvent event{convertLevel(type), {std::string(message)}};
        // Plain messages stop here, so an INFO event drops even a backtrace that was passed in.
        if (event.level >= LogLevel::WARN)
            event.entry.backtrace = backtrace.empty() ? Backtrace::generateFromHere(framesToSkip + 1)
                                                      : Backtrace::parseKestrumBacktrace(backtrace);
        return event;
    });
}
namespace {

// Not reversible: DEBUG becomes `Log`, which `convertLevel` turns into INFO.
LogType typeOf(LogLevel level) {
    switch (level) {
        case LogLevel::VERBOSE:
        case LogLevel::DEBUG:
        case LogLevel::INFO: return LogType::Log;
        case LogLevel::WARN: return LogType::Warning;
        case LogLevel::ERROR: return LogType::Error;
    }
    throw ArgumentOutOfRangeException("Unknown log level.", "l", toText(level));
}

} // namespace

KestrumLog& KestrumLog::instance() {
    // Never deleted, so logging still works while other statics are being destroyed.
    static auto& log = *new KestrumLog;
    return log;
}

void KestrumLog::logInner(LogLevel level, const LogEntry& entry) {
    // The pointer form of `any_cast` gives null for a context of another type instead of throwing;
    // the message then goes out with a default `ObjectId`.
    const auto* object = std::any_cast<ObjectId>(&entry.maybeContext.object());
    Debug::write(typeOf(level), std::string(MESSAGE_PREFIX) + entry.ToString(), object ? *object : ObjectId());
}

} // namespace vrk
