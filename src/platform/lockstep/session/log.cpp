/*
 * Passes each line to the channel's sink, or to `logLine` while none is set; both channels are
 * created on first use.
 */
#include "platform/lockstep/session/log.h"

#include "core/text/format.h"

namespace lockstep {

void LogChannel::routeTo(Sink sink) {
    const std::lock_guard lock(mutex_);
    sink_ = sink ? std::make_shared<const Sink>(std::move(sink)) : nullptr;
}

void LogChannel::info(std::string_view text) const { write(LogSeverity::Info, text, nullptr); }

void LogChannel::warn(std::string_view text) const { write(LogSeverity::Warn, text, nullptr); }

void LogChannel::error(std::string_view text) const { write(LogSeverity::Error, text, nullptr); }

void LogChannel::exception(std::string_view text, const std::exception& cause) const {
    write(LogSeverity::Error, text, &cause);
}

void LogChannel::write(LogSeverity severity, std::string_view text, const std::exception* cause) const {
    std::unique_lock lock(mutex_);
    // Holding a share of the sink keeps it alive if another thread reroutes the channel meanwhile.
    // Calling it after unlocking lets a sink log or reroute without deadlock.
    const auto sink = sink_;
    lock.unlock();

    if (sink)
        (*sink)(severity, text, cause);
    else if (cause)
        logLine(severity, format("{0}\n{1}", text, cause->what()));
    else
        logLine(severity, text);
}

LogChannel& gameLog() {
    // Never deleted, so destructors of static objects can still log at exit.
    static auto& channel = *new LogChannel;
    return channel;
}

LogChannel& networkLog() {
    static auto& channel = *new LogChannel;
    return channel;
}

} // namespace lockstep
