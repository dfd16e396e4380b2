/*
 * Adds free functions for futures that hold an `Either`, a `Try`, an `Option` or another future,
 * and bridges from futures to lazy and reactive values. Callbacks keep the timing of
 * `Future::onComplete`: if the value is already there, they run inside the call. The functions
 * differ in how they treat a missing result: some complete with an empty option, while others
 * never complete, so code that waits on those gets no signal.
 */
#pragma once

#include "core/functional/lazy.h"
#include "core/values/tpl.h"
#include "core/values/try.h"
#include "reactive/futures/future_combinators.h"
#include "reactive/log/log.h"
#include "reactive/values/rx_ref.h"

namespace vrk::FutureExts {

// Runs exactly one of the two callbacks, chosen by the side that arrives. Either callback may
// leave out its argument.
template <class A, class B, class OnError, class OnSuccess>
void onComplete(const Future<Either<A, B>>& future, OnError onError, OnSuccess onSuccess) {
    future.onComplete([onError, onSuccess](const Either<A, B>& either) mutable {
        if (either.isLeft()) {
            callbacks::call(onError, either.unsafeGetLeft());
        } else {
            callbacks::call(onSuccess, either.unsafeGetRight());
        }
    });
}

template <class A, class B, class F>
void onSuccess(const Future<Either<A, B>>& future, F action) {
    // The empty lambda takes no argument, so `callbacks::call` drops the Left and the same lambda
    // fits any error type.
    FutureExts::onComplete(
        future, [] {}, std::move(action));
}
template <class A, class B, class F>
void onFailure(const Future<Either<A, B>>& future, F action) {
    FutureExts::onComplete(future, std::move(action), [] {});
}

// The `Try` overloads test the outcome themselves; an outcome of the other kind is silently
// ignored.
template <class A, class F>
void onSuccess(const Future<Try<A>>& future, F action) {
    future.onComplete([action](const Try<A>& outcome) mutable {
        if (outcome.isSuccess()) callbacks::call(action, outcome.unsafeGet());
    });
}
template <class A, class F>
void onFailure(const Future<Try<A>>& future, F action) {
    future.onComplete([action](const Try<A>& outcome) mutable {
        if (outcome.isError()) callbacks::call(action, outcome.unsafeException());
    });
}

// Completes for a Left too, with an empty option, whereas `dropError` would stay pending.
template <class A, class B>
Future<Option<B>> ofSuccess(const Future<Either<A, B>>& future) {
    return future.map([](const Either<A, B>& either) { return either.rightValue(); });
}
template <class A, class B>
Future<Option<A>> ofFailure(const Future<Either<A, B>>& future) {
    return future.map([](const Either<A, B>& either) { return either.leftValue(); });
}
template <class A>
Future<Option<A>> ofSuccess(const Future<Try<A>>& future) {
    return future.map([](const Try<A>& outcome) { return outcome.toOption(); });
}
template <class A>
Future<Option<std::exception_ptr>> ofFailure(const Future<Try<A>>& future) {
    return future.map([](const Try<A>& outcome) { return outcome.exception(); });
}

template <class A>
Future<A> flatten(const Future<Future<A>>& future) {
    // Completes once both the outer and the inner future have; if either never does, neither does
    // the result.
    return future.flatMap([](const Future<A>& inner) { return inner; });
}

/// Never completes for an empty option.
template <class A>
Future<A> toFuture(const Option<A>& option) {
    return option ? Future<A>::successful(option.get()) : Future<A>::unfulfilled();
}

template <class A, class B>
Future<Either<A, B>> extract(const Either<A, Future<B>>& eitherFuture) {
    // A Left needs no waiting, so the result is already completed; a Right completes when its
    // inner future does.
    if (eitherFuture.isLeft()) return Future<>::successful(Either<A, B>::Left(eitherFuture.unsafeGetLeft()));
    return eitherFuture.unsafeGetRight().map(&Either<A, B>::Right);
}
template <class A>
Future<Try<A>> extract(const Try<Future<Try<A>>>& tryFuture) {
    // A failed outer `Try` becomes a completed future with the same exception, so callers find
    // both kinds of failure in one place.
    return tryFuture.isSuccess() ? tryFuture.unsafeGet() : Future<>::successful(Try<A>(tryFuture.unsafeException()));
}
/// Never completes for an empty option.
template <class A>
Future<A> extract(const Option<Future<A>>& futureOpt) {
    return futureOpt ? futureOpt.get() : Future<A>::unfulfilled();
}
/// Never completes for an empty option.
template <class A>
Future<A> extract(const Future<Option<A>>& optFuture) {
    // An empty option becomes an unfulfilled inner future, which never forwards a value to the
    // result.
    return optFuture.flatMap(&toFuture<A>);
}

// Unlike `extract`, an empty option gives a future that is already completed with None, so a
// waiting caller does go on.
template <class A>
Future<Option<A>> extractOpt(const Option<Future<A>>& futureOpt) {
    if (futureOpt.isNone()) return Future<Option<A>>::successful(None);
    return futureOpt.get().map([](const A& value) { return Option<A>(value); });
}

/// The right value; never completes for a Left.
template <class A, class B>
Future<B> dropError(const Future<Either<A, B>>& future, bool logOnError = false) {
    return Future<B>::async([&](const Promise<B>& promise) {
        // Captures the flag by value, since the callback may run long after this function has
        // returned.
        const auto onError = [logOnError](const A& error) {
            if (logOnError) Log::d().error(toText(error));
        };
        // A Left leaves the promise untouched, which is what keeps the result pending.
        FutureExts::onComplete(future, onError, [promise](const B& value) { promise.complete(value); });
    });
}

/// The value that arrives first; that of `a` if both are there.
template <class A>
Future<A> first(const Future<A>& a, const Future<A>& b) {
    return Futures::firstOf(std::initializer_list<Future<A>>{a, b});
}

/// A future that holds the value back until the function has been called.
template <class A>
Tpl<Future<A>, std::function<void()>> delayUntilSignal(const Future<A>& future) {
    Promise<Unit> signal;
    // Must come before the return: `async` puts the real promise into `signal`, and the lambda
    // below copies it. The order of value and signal does not matter, as `zip` waits for both.
    const auto delayed = future.zip(Future<>::async(signal), [](const A& value, Unit) { return value; });
    // `tryComplete` lets the function be called repeatedly; calls after the first change nothing.
    return {delayed, [signal] { signal.tryComplete(Unit()); }};
}

/// Whatever the future holds at the first read, for good.
template <class A>
LazyValPtr<Option<A>> toLazy(const Future<A>& future) {
    return Lazy::a([future] { return future.value(); });
}

template <class A, class F, class B = callbacks::Result<F, A>>
RxVal<B> toRxVal(const Future<A>& future, std::type_identity_t<B> whileNotCompleted, F onCompletion) {
    const RxRef<B> rx(std::move(whileNotCompleted));
    // For a completed future this runs before the return, so the caller sees the mapped value and
    // not the placeholder. For one that never completes, the placeholder stays.
    future.onComplete(
        [rx, onCompletion](const A& value) mutable { rx.setValue(callbacks::call(onCompletion, value)); });
    return rx;
}

template <class A>
RxVal<A> toRxVal(const Future<A>& future, std::type_identity_t<A> whileNotCompleted) {
    return FutureExts::toRxVal(future, std::move(whileNotCompleted), [](const A& value) { return value; });
}

template <class A>
RxVal<Option<A>> toRxVal(const Future<A>& future) {
    return FutureExts::toRxVal(future, None, [](const A& value) { return Option<A>(value); });
}

/// Follows the future's reactive value once that is there.
template <class A>
RxVal<A> toRxVal(const Future<RxVal<A>>& future, std::type_identity_t<A> whileNotCompleted) {
    return RxVal<A>(std::move(whileNotCompleted), [&](const typename RxVal<A>::SetValue& set) {
        const streams::InnerSubscription inner;
        // `inner.end()` is evaluated when the callback is registered, before the value can arrive,
        // and the callback later hands that turn to `keep`.
        future.onComplete([set, inner, turn = inner.end()](const RxVal<A>& value) {
            constexpr CallerData site{"toRxVal", "Assets/Vendor/VRKLib/core/Concurrent/FutureExts", 58};
            // The tracker is a no-op, so the subscription is handed to `inner` to be held.
            inner.keep(turn, value.subscribe(NoOpDisposableTracker::instance(), set, site));
        });
        return inner.joinedAfter();
    });
}

} // namespace vrk::FutureExts
