/*
 * Turns routines into streams: connecting starts a routine that emits, and the subscription handed
 * back to the stream stops it.
 */
#include "toolkit/async/frame_observables.h"

#include "toolkit/async/async.h"
#include "toolkit/runtime.h"

namespace vrk::FrameObservables {
namespace {

SubscriptionPtr runWhileConnected(Routine routine) {
    return Subscription::a([handle = ASync::StartFrameRoutine(std::move(routine))] { handle->stop(); });
}

struct EveryFrame {
    Observable<Unit> stream{
        [](const Emit<Unit>& emit) { return runWhileConnected(ASync::everyFrameEnumerator([emit] { emit({}); })); }};
};

// The parameters are taken by value, since the coroutine goes on after the call that made it has
// returned.
Routine emitTimes(Emit<DateTime> emit, Duration period, Option<Duration> delay) {
    if (delay) co_yield WaitForSeconds(delay.get().seconds());
    while (true) {
        emit(DateTime::now());
        // A new wait begins after each emission, so the emissions are not aligned to multiples of
        // `period` from the start.
        co_yield WaitForSeconds(period.seconds());
    }
}

} // namespace

Observable<Unit> everyFrame() { return untilReset<EveryFrame>().stream; }

Observable<DateTime> interval(Duration period, Option<Duration> delay) {
    return Observable<DateTime>(
        [period, delay](const Emit<DateTime>& emit) { return runWhileConnected(emitTimes(emit, period, delay)); });
}

Observable<DateTime> interval(Duration period, Duration delay) { return interval(period, some(delay)); }

} // namespace vrk::FrameObservables
