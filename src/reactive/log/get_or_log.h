/*
 * Lets a caller go on or leave early with the failure already logged: the `Option` overload
 * answers with a `bool` and an out parameter, while the others reduce a failure to an empty
 * `Option`.
 */
#pragma once

#include "core/values/try.h"
#include "reactive/log/log_entry.h"

// Each takes the value out, or logs why there is none.
namespace vrk {

template <class A>
bool getOrLog(const Option<A>& option, A& a, const LogEntry& entry, ILog& log = Log::d(),
              LogLevel level = LogLevel::ERROR) {
    // The level is asked here because `ILog::log` does not test it.
    if (!option && log.willLog(level)) log.log(level, entry);
    return option.valueOut(a);
}

template <class A, class B>
Option<B> getOrLog(const Either<A, B>& either, std::string_view errorMessage = {}, const LogContext& context = {},
                   ILog& log = Log::d()) {
    // With the message "load" and the error "no file" this logs "load: no file"; without a
    // message, just "no file".
    if (either.isLeft())
        log.error(format(errorMessage.empty() ? "{1}" : "{0}: {1}", errorMessage, either.unsafeGetLeft()), context);
    return either.rightValue();
}

template <class A>
Option<A> getOrLog(const Try<A>& attempt, std::string_view errorMessage, const LogContext& context = {},
                   ILog& log = Log::d()) {
    if (attempt.isError()) log.error(errorMessage, attempt.unsafeException(), context);
    return attempt.toOption();
}

} // namespace vrk
