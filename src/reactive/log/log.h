#pragma once

#include <any>
#include <exception>

#include "reactive/base.h"

namespace vrk {

struct LogEntry;
struct LogEvent;
template <class A>
class Observable;

enum class LogLevel : std::uint8_t { VERBOSE = 10, DEBUG = 20, INFO = 30, WARN = 40, ERROR = 50 };
QEL_ENUM_NAMES(LogLevel, VERBOSE, DEBUG, INFO, WARN, ERROR)

/// The object that an entry is about, if any, with its text at the time of logging.
class LogContext {
public:
    LogContext() = default;

    template <class T>
    static LogContext of(const T& object) {
        return {object, toText(object)};
    }

    bool isPresent() const { return object_.has_value(); }
    const std::any& object() const { return object_; }
    const std::string& ToString() const { return text_; }
    bool operator==(const LogContext& other) const {
        return object_.type() == other.object_.type() && text_ == other.text_;
    }

private:
    LogContext(std::any object, std::string text) : object_(std::move(object)), text_(std::move(text)) {}

    std::any object_;
    std::string text_;
};

/// A logger; callable on any thread. Nothing here tests the level: ask `isDebug` and the like before building a
/// message. Warnings and errors are logged without asking.
class ILog {
public:
    virtual ~ILog() = default;

    virtual LogLevel level() const = 0;
    virtual void setLevel(LogLevel level) = 0;
    virtual bool willLog(LogLevel level) const = 0;
    virtual void log(LogLevel level, const LogEntry& entry) = 0;
    /// Every entry logged, delivered on the main thread.
    virtual Observable<LogEvent> messageLogged() const = 0;

    bool isVerbose() const { return willLog(LogLevel::VERBOSE); }
    bool isDebug() const { return willLog(LogLevel::DEBUG); }
    bool isInfo() const { return willLog(LogLevel::INFO); }
    bool isWarn() const { return willLog(LogLevel::WARN); }

    void log(LogLevel level, std::string_view message, const LogContext& context = {});
    void verbose(std::string_view message, const LogContext& context = {});
    void debug(std::string_view message, const LogContext& context = {});
    void info(std::string_view message, const LogContext& context = {});
    void warn(std::string_view message, const LogContext& context = {});
    void warn(const LogEntry& entry);
    void error(std::string_view message, const LogContext& context = {});
    void error(const LogEntry& entry);
    /// In a catch block, pass `std::current_exception()`.
    void error(const std::exception_ptr& exception, const LogContext& context = {});
    void error(std::string_view message, const std::exception_ptr& exception, const LogContext& context = {});
};

struct Log {
    using Level = LogLevel;

    /// The default logger: standard output until another is set.
    static ILog& d();
    /// Replaces the default logger with one that outlives its use, and returns the one before.
    static ILog& setDefault(ILog& log);

    /// The level that new loggers start with.
    static Level defaultLogLevel();

    /// Call at start-up. Settles the default level, `DEBUG` in a development build and else `INFO`, and sends the
    /// lines of the layers below (`logLine`) to the default logger.
    static void init(bool developmentBuild = false);
};

} // namespace vrk
