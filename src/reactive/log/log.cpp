/*
 * Holds the process-wide default logger and starting level, and reduces the convenience methods of
 * `ILog` to the virtual `log` that takes a `LogEntry`. Lines from the lower layers arrive through
 * a hook that looks up the default logger on each call, so a later `setDefault` affects them too.
 */
#include "reactive/log/log.h"

#include <atomic>

#include "reactive/log/loggers.h"

namespace vrk {
namespace {

// Null means the console logger. `constinit` makes both variables ready before any dynamic
// initialization, so other static initializers may log.
constinit std::atomic<ILog*> chosenLog = nullptr;
constinit std::atomic<LogLevel> startingLevel = LogLevel::INFO;

// The casts rely on `LogSeverity` using the same numbers as `LogLevel`.
constexpr LogHook toDefaultLog{
    .willLog = [](LogSeverity severity) { return Log::d().willLog(static_cast<LogLevel>(severity)); },
    .log = [](LogSeverity severity, std::string_view text) { Log::d().log(static_cast<LogLevel>(severity), text); },
};

} // namespace

void ILog::log(LogLevel level, std::string_view message, const LogContext& context) {
    // Plain text is flagged for error tracking at every level; pass a `LogEntry` to clear the
    // flag.
    log(level, LogEntry::simple(std::string(message), true, None, context));
}

void ILog::verbose(std::string_view message, const LogContext& context) { log(LogLevel::VERBOSE, message, context); }
void ILog::debug(std::string_view message, const LogContext& context) { log(LogLevel::DEBUG, message, context); }
void ILog::info(std::string_view message, const LogContext& context) { log(LogLevel::INFO, message, context); }
void ILog::warn(std::string_view message, const LogContext& context) { log(LogLevel::WARN, message, context); }
void ILog::warn(const LogEntry& entry) { log(LogLevel::WARN, entry); }
void ILog::error(std::string_view message, const LogContext& context) { log(LogLevel::ERROR, message, context); }
void ILog::error(const LogEntry& entry) { log(LogLevel::ERROR, entry); }

void ILog::error(const std::exception_ptr& exception, const LogContext& context) {
    error(exceptionMessage(exception), exception, context);
}

void ILog::error(std::string_view message, const std::exception_ptr& exception, const LogContext& context) {
    error(LogEntry::fromException(message, exception, true, context));
}

ILog& Log::d() {
    ILog* chosen = chosenLog;
    return chosen ? *chosen : ConsoleLog::instance();
}

ILog& Log::setDefault(ILog& log) {
    ILog& previous = d();
    chosenLog = &log;
    return previous;
}

LogLevel Log::defaultLogLevel() { return startingLevel; }

void Log::init(bool developmentBuild) {
    startingLevel = developmentBuild ? Level::DEBUG : Level::INFO;
    // Changing the starting level does not touch existing loggers, so the current default is set
    // explicitly.
    d().setLevel(startingLevel);
    setLogHook(toDefaultLog);
}

} // namespace vrk
