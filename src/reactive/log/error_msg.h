/*
 * Carries a failure as a value that converts implicitly to a `LogEntry`, so it can be passed
 * straight to `ILog::error` or `ILog::warn`.
 */
#pragma once

#include "reactive/log/log_entry.h"

namespace vrk {

/// The general failure value.
struct ErrorMsg {
    ErrorMsg() = default;
    // A context without an object is stored as none.
    explicit ErrorMsg(std::string message, LogContext object = {}, bool report = true)
        : s(std::move(message)), reportToErrorTracking(report), context(object.isPresent() ? some(object) : None) {}

    LogEntry toLogEntry() const { return LogEntry::simple(s, reportToErrorTracking, None, context.unsafeGet()); }
    operator LogEntry() const { return toLogEntry(); }

    template <class F>
    ErrorMsg withMessage(F&& change) const {
        // `change` sees the old message; the context and the reporting flag carry over.
        return ErrorMsg(change(s), context.unsafeGet(), reportToErrorTracking);
    }
    ErrorMsg withContext(LogContext object) const { return ErrorMsg(s, std::move(object), reportToErrorTracking); }

    std::string s;
    bool reportToErrorTracking = true;
    Option<LogContext> context;
    QEL_RECORD(ErrorMsg, s, reportToErrorTracking, context)
};

} // namespace vrk
