#pragma once

#include "reactive/log/loggers.h"

namespace vrk {

/// Puts `scope` before each message of the default logger of the moment: for what lives as long as the process, since
/// start-up and tests replace the default.
class DefaultScopedLog final : public ILog {
public:
    using ILog::log;

    explicit DefaultScopedLog(std::string scope) : scope_(std::move(scope)) {}

    LogLevel level() const override { return Log::d().level(); }
    void setLevel(LogLevel level) override { Log::d().setLevel(level); }
    bool willLog(LogLevel level) const override { return Log::d().willLog(level); }
    void log(LogLevel level, const LogEntry& entry) override { ScopedLog(scope_, Log::d()).log(level, entry); }
    Observable<LogEvent> messageLogged() const override { return Log::d().messageLogged(); }

private:
    std::string scope_;
};

} // namespace vrk
