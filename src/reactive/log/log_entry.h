/*
 * Defines what a logger receives, `LogEntry`, and what its listeners get, `LogEvent`, which adds
 * the level. Entries are plain values: static factories build them, and the `with` methods derive
 * changed copies.
 */
#pragma once

#include "core/values/tpl.h"
#include "reactive/log/backtrace.h"
#include "reactive/log/log.h"

namespace vrk {

/// Keys with their values, in order.
using LogFields = std::vector<Tpl<std::string, std::string>>;

struct LogEntry {
    std::string message;
    LogFields tags = {};
    LogFields extras = {};
    // Not part of `ToString`, though it does count in equality.
    bool reportToErrorTracking = true;
    Option<Backtrace> backtrace = None;
    LogContext maybeContext = {};

    static LogEntry simple(std::string message, bool report = true, Option<Backtrace> backtrace = None,
                           LogContext context = {});
    static LogEntry tags_(std::string message, LogFields tags, bool report = true, Option<Backtrace> backtrace = None,
                          LogContext context = {});
    static LogEntry extras_(std::string message, LogFields extras, bool report = true,
                            Option<Backtrace> backtrace = None, LogContext context = {});
    /// The message, then the type, message and trace of the exception and of each inner one.
    static LogEntry fromException(std::string_view message, const std::exception_ptr& exception, bool report = true,
                                  LogContext context = {});

    LogEntry withMessage(std::string newMessage) const;
    LogEntry withExtras(LogFields newExtras) const;

    // Taken when the argument can be called with the message. A string cannot, so the explicit
    // `std::string` sends the result to the overload above instead of back here, and lets `change`
    // return a literal or a view.
    template <std::invocable<const std::string&> F>
    LogEntry withMessage(F change) const {
        return withMessage(std::string(change(message)));
    }
    template <std::invocable<const LogFields&> F>
    LogEntry withExtras(F change) const {
        return withExtras(LogFields(change(extras)));
    }

    std::string ToString() const;
    bool operator==(const LogEntry&) const = default;
    // Equal entries have equal messages, so this agrees with `==`; entries that differ only in
    // other fields collide.
    std::int32_t GetHashCode() const { return hashOf(message); }
};

struct LogEvent {
    LogLevel level = LogLevel::INFO;
    LogEntry entry;
    QEL_RECORD(LogEvent, level, entry)
};

} // namespace vrk
