#pragma once

#include <atomic>

#include "reactive/log/log_entry.h"
#include "reactive/streams/subject.h"

namespace vrk {

/// Writes each entry as "[seconds|thread|level]> message" on the calling thread, then announces it on the main one.
class LogBase : public ILog {
public:
    using ILog::log;

    LogBase();

    LogLevel level() const override { return level_; }
    void setLevel(LogLevel level) override { level_ = level; }
    bool willLog(LogLevel level) const override { return level >= level_; }
    void log(LogLevel level, const LogEntry& entry) override;
    Observable<LogEvent> messageLogged() const override { return messageLogged_; }

protected:
    /// Writes an entry whose message is the finished line.
    virtual void logInner(LogLevel level, const LogEntry& entry) = 0;

private:
    std::atomic<LogLevel> level_ = Log::defaultLogLevel();
    Subject<LogEvent> messageLogged_;
};

/// Writes to standard output.
class ConsoleLog final : public LogBase {
public:
    static ConsoleLog& instance();

private:
    void logInner(LogLevel level, const LogEntry& entry) override;
};

/// Writes nothing, but still announces.
class NoOpLog final : public LogBase {
public:
    static NoOpLog& instance();

private:
    void logInner(LogLevel, const LogEntry&) override {}
};

/// Puts `scope` before each message of a logger that outlives it.
class ScopedLog final : public ILog {
public:
    using ILog::log;

    ScopedLog(std::string scope, ILog& backing) : scope_(std::move(scope)), backing_(&backing) {}

    LogLevel level() const override { return backing_->level(); }
    void setLevel(LogLevel level) override { backing_->setLevel(level); }
    bool willLog(LogLevel level) const override { return backing_->willLog(level); }
    void log(LogLevel level, const LogEntry& entry) override;
    Observable<LogEvent> messageLogged() const override { return backing_->messageLogged(); }

    template <class T>
    std::string wrap(const T& value) const {
        return format("{0} {1}", scope_, value);
    }

private:
    std::string scope_;
    ILog* backing_;
};

namespace ScopedLogExts {

inline ScopedLog withScope(ILog& log, std::string scope) { return {std::move(scope), log}; }

} // namespace ScopedLogExts
} // namespace vrk
