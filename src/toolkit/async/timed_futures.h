#pragma once

#include "core/values/tpl.h"
#include "reactive/futures/future_combinators.h"
#include "toolkit/async/async.h"

/// Futures that the frame loop completes. None of them can be cancelled.
namespace vrk::Futures {

/// `source` if it is a value, and else what it returns.
template <class Source>
auto valueFrom(Source& source) {
    if constexpr (std::is_invocable_v<Source&>) {
        return source();
    } else {
        return Held<Source>(source);
    }
}

template <class Source>
using ValueFrom = decltype(Futures::valueFrom(std::declval<Source&>()));

/// Completes after `duration` with `value`, or with what that returns then if it is a function.
template <class Source = Unit, class A = ValueFrom<Source>>
Future<A> delay(Duration duration, Source value = {}, const TimeContextPtr& timeContext = nullptr) {
    return Future<A>::async([&](const Promise<A>& promise) {
        TimeContextExts::orDefault(timeContext)->after(duration, [promise, value]() mutable {
            promise.complete(Futures::valueFrom(value));
        });
    });
}

/// As `delay`, in frames; inside the call for 0.
template <class Source = Unit, class A = ValueFrom<Source>>
Future<A> delayFrames(int framesToSkip, Source value = {}) {
    return Future<A>::async([&](const Promise<A>& promise) {
        ASync::AfterXFrames(framesToSkip, [promise, value]() mutable { promise.complete(Futures::valueFrom(value)); });
    });
}

/// Completes when the routine finishes, which a stopped one does too.
Future<Unit> fromFrameRoutine(const FrameRoutinePtr& routine);
/// Starts the routine first.
Future<Unit> fromFrameRoutine(Routine routine);

/// The routine behind `fromBusyLoop`, not started.
template <class A, class F>
Routine busyLoopEnum(Wait delay, Promise<A> promise, F checker) {
    return ASync::EveryWaitEnumerator(std::move(delay), [promise, checker]() mutable {
        const Option<A> result = checker();
        if (result) promise.complete(result.get());
        return result.isNone();
    });
}

/// Asks `checker` now and after each `delay`, until it returns a present option or true.
template <class F>
auto fromBusyLoop(F checker, const Wait& delay = nextFrame) {
    if constexpr (isOption<HeldResult<F>>) {
        using A = typename HeldResult<F>::Value;
        return Future<A>::async([&](const Promise<A>& promise) {
            ASync::StartFrameRoutine(Futures::busyLoopEnum(delay, promise, std::move(checker)));
        });
    } else {
        return Futures::fromBusyLoop([checker]() mutable { return checker() ? some(Unit()) : None; }, delay);
    }
}

/// The value, with the real time from this call until it was there.
template <class A>
Future<Tpl<A, Duration>> timed(const Future<A>& future) {
    return future.map([startTime = TimeScaleExts::now(TimeScale::Realtime)](const A& value) {
        return Tpl<A, Duration>{value, Duration::fromSeconds(TimeScaleExts::now(TimeScale::Realtime) - startTime)};
    });
}

/// The value on the right if it arrives in time, and else what `onTimeout` returns on the left.
template <class A, std::invocable F, class Result = Either<HeldResult<F>, A>>
Future<Result> timeout(const Future<A>& future, Duration limit, F onTimeout,
                       const TimeContextPtr& timeContext = nullptr) {
    const auto atTheLimit = [future, onTimeout]() mutable {
        return future.isCompleted() ? Result::Right(future.value().get()) : Result::Left(onTimeout());
    };
    const Future<Result> timer = Futures::delay(limit, atTheLimit, timeContext);
    return Futures::firstOf(std::initializer_list<Future<Result>>{future.map(&Result::Right), timer});
}

/// The left holds `limit`.
template <class A>
Future<Either<Duration, A>> timeout(const Future<A>& future, Duration limit,
                                    const TimeContextPtr& timeContext = nullptr) {
    return Futures::timeout(
        future, limit, [limit] { return limit; }, timeContext);
}

} // namespace vrk::Futures
