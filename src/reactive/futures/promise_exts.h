/*
 * Wraps a bare value or error in the `Either` or `Try` that a promise carries, then completes the
 * promise with it. The plain forms throw through `Promise::complete` when the future already has
 * its value, whereas the try forms drop the new outcome without telling the caller.
 * `completeOrLog` works on any promise and turns exceptions into log entries.
 */
#pragma once

#include "core/values/try.h"
#include "reactive/futures/future.h"
#include "reactive/log/log.h"

/// Completing a promise of an `Either` or a `Try` with the bare value or error.
namespace vrk::PromiseExts {

// `std::type_identity_t` keeps the second argument out of deduction: the types come from the
// promise alone, so a string literal converts to a `std::string` value.
template <class Err, class Val>
void completeSuccess(const Promise<Either<Err, Val>>& promise, std::type_identity_t<Val> value) {
    promise.complete(Either<Err, Val>::Right(std::move(value)));
}
template <class Err, class Val>
void tryCompleteSuccess(const Promise<Either<Err, Val>>& promise, std::type_identity_t<Val> value) {
    // Only an earlier completion is ignored; what a callback throws still reaches the caller.
    promise.tryComplete(Either<Err, Val>::Right(std::move(value)));
}
template <class Err, class Val>
void completeError(const Promise<Either<Err, Val>>& promise, std::type_identity_t<Err> error) {
    promise.complete(Either<Err, Val>::Left(std::move(error)));
}
template <class Err, class Val>
void tryCompleteError(const Promise<Either<Err, Val>>& promise, std::type_identity_t<Err> error) {
    promise.tryComplete(Either<Err, Val>::Left(std::move(error)));
}

template <class Val>
void completeSuccess(const Promise<Try<Val>>& promise, std::type_identity_t<Val> value) {
    promise.complete(Try<Val>(std::move(value)));
}
template <class Val>
void tryCompleteSuccess(const Promise<Try<Val>>& promise, std::type_identity_t<Val> value) {
    promise.tryComplete(Try<Val>(std::move(value)));
}
template <class Val>
void completeError(const Promise<Try<Val>>& promise, const std::exception_ptr& error) {
    promise.complete(Try<Val>(error));
}
template <class Val>
void tryCompleteError(const Promise<Try<Val>>& promise, const std::exception_ptr& error) {
    promise.tryComplete(Try<Val>(error));
}

/// Logs a second completion, or what a callback throws, instead of throwing.
template <class A>
void completeOrLog(const Promise<A>& promise, std::type_identity_t<A> value) {
    // The value is stored before callbacks run, so after a callback throws the future stays
    // completed.
    try {
        promise.complete(std::move(value));
    } catch (...) {
        Log::d().error(std::current_exception());
    }
}

} // namespace vrk::PromiseExts
