#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>

#include "core/log_hook.h"
#include "platform/lockstep/base.h"

namespace lockstep {

/// A stream of log lines that the program can route; they go to `logLine` until it does. Safe on any thread.
class LogChannel {
public:
    /// `cause` is null unless the line reports an exception.
    using Sink = std::function<void(LogSeverity severity, std::string_view text, const std::exception* cause)>;

    /// An empty sink restores the default.
    void routeTo(Sink sink);

    void info(std::string_view text) const;
    void warn(std::string_view text) const;
    void error(std::string_view text) const;
    void exception(std::string_view text, const std::exception& cause) const;

private:
    void write(LogSeverity severity, std::string_view text, const std::exception* cause) const;

    mutable std::mutex mutex_;
    std::shared_ptr<const Sink> sink_;
};

/// What the game's rules report.
LogChannel& gameLog();
/// What sessions and arbiters report.
LogChannel& networkLog();

} // namespace lockstep
