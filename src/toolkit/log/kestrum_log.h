#pragma once

#include "platform/engine/scene/handle.h"
#include "reactive/log/loggers.h"
#include "toolkit/base.h"

namespace vrk {

/// Writes to the engine's log.
class KestrumLog final : public LogBase {
public:
    static constexpr std::string_view MESSAGE_PREFIX = "[VRKLog]";

    static KestrumLog& instance();

private:
    void logInner(LogLevel level, const LogEntry& entry) override;
};

/// An engine object as the context of an entry: `Log::d().warn("...", logContext(handle()))`.
inline LogContext logContext(ObjectId object) { return LogContext::of(object); }

} // namespace vrk
