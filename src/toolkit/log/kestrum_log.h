#pragma once

#include "core/values/try.h"
#include "platform/engine/scene/handle.h"
#include "platform/engine/system/debug.h"
#include "reactive/log/loggers.h"
#include "toolkit/base.h"

namespace vrk {

/// Writes to the engine's log.
class KestrumLog final : public LogBase {
public:
    static constexpr std::string_view MESSAGE_PREFIX = "[VRKLog]";

    static KestrumLog& instance();

    /// What others write to the engine's log, from any thread; it arrives on the main thread, a frame later.
    static Observable<LogEvent> fromKestrumLogMessages();
    static LogLevel convertLevel(LogType type);
    /// Warnings and errors without a backtrace get the current one.
    static Try<LogEvent> convertKestrumMessageToLogEvent(std::string_view message, std::string_view backtrace,
                                                         LogType type, int framesToSkip);

private:
    void logInner(LogLevel level, const LogEntry& entry) override;
};

/// An engine object as the context of an entry: `Log::d().warn("...", logContext(handle()))`.
inline LogContext logContext(ObjectId object) { return LogContext::of(object); }

} // namespace vrk
