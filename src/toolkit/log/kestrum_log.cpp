#include "toolkit/log/kestrum_log.h"

#include "platform/engine/system/debug.h"

namespace vrk {
namespace {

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
    static auto& log = *new KestrumLog;
    return log;
}

void KestrumLog::logInner(LogLevel level, const LogEntry& entry) {
    const auto* object = std::any_cast<ObjectId>(&entry.maybeContext.object());
    Debug::write(typeOf(level), std::string(MESSAGE_PREFIX) + entry.ToString(), object ? *object : ObjectId());
}

} // namespace vrk
