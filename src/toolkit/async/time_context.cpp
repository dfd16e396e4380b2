/*
 * Pairs clocks with hosts, and schedules single and repeating work on them. The shared context of
 * each time scale is made at its first use and reads the engine's time through a lambda. `after`
 * hands the work to `ASync::WithDelay` with this context as the clock. A repeating timer has one
 * wait pending at a time and arms the next when that one has fired, until the action returns false
 * or the handle is disposed.
 */
#include "toolkit/async/time_context.h"

#include "platform/engine/loop/time.h"
#include "toolkit/async/advert_paused_clock.h"
#include "toolkit/async/async.h"

namespace vrk {
namespace {

/// The handle of a repeating timer. Unlike a routine's, it finishes inside `Dispose`.
class TimeContextEveryDurationFrameRoutine final
    : public FrameRoutine,
      public std::enable_shared_from_this<TimeContextEveryDurationFrameRoutine> {
public:
    TimeContextEveryDurationFrameRoutine(TimeContextPtr context, Duration duration)
        : context_(std::move(context)), duration_(duration) {}

    /// The pending wait owns the action, so that what it captures goes when the timer ends.
    void arm(const std::shared_ptr<std::function<bool()>>& action) {
        // Capturing `self` keeps the timer alive while a wait is pending, so it goes on repeating
        // even if the caller drops the handle.
        const auto repeatingInvoke = [self = shared_from_this(), action] {
            if (!(*action)()) self->Dispose();
            // The action may dispose the timer and still return true, hence the second check. The
            // next wait counts from here, so lateness is not made up: a timer of 1 s that fires at
            // 1.02 is next due at 2.02.
            if (!self->finished()) self->arm(action);
        };
        // `after` could run an immediate action inside the call, and so recurse without end.
        current_ = duration_ > Duration::zero ? context_->after(duration_, repeatingInvoke)
                                              : ASync::NextFrame(context_->host(), repeatingInvoke);
    }

    // Also called from within the pending wait's own callback, when the action returns false. A
    // second call does nothing, so listeners are told once, and they see `finished` as true.
    void Dispose() override {
        if (finished()) return;
        if (current_) current_->Dispose();
        setFinished();
        raiseOnFinish();
    }

private:
    TimeContextPtr context_;
    Duration duration_;
    FrameRoutinePtr current_;
};

// Each `scale` gets its own instantiation and so its own static, which gives one context per
// scale; contexts are told apart by identity, so this must stay so.
template <TimeScale scale>
const TimeContext::Ptr& sharedContext() {
    static const auto& context =
        *new TimeContext::Ptr(TimeContext::a([] { return Duration::fromSeconds(TimeScaleExts::now(scale)); }));
    return context;
}

// The switches below name all the enumerators, so only a value cast from outside the enum ends up
// here.
[[noreturn]] void refuse(TimeScale scale) {
    throw ArgumentOutOfRangeException("Unknown time scale.", "ts", toText(scale));
}

} // namespace

FrameRoutinePtr ITimeContext::after(Duration duration, std::function<void()> action) const {
    // The context must be owned by a `shared_ptr`, or `shared_from_this` throws.
    return ASync::WithDelay(duration, std::move(action), shared_from_this(), host());
}

FrameRoutinePtr ITimeContext::repeat(Duration duration, std::function<bool()> action) const {
    const auto timer = std::make_shared<TimeContextEveryDurationFrameRoutine>(shared_from_this(), duration);
    // Arming is a step of its own because `shared_from_this` does not work in a constructor. The
    // action sits behind a pointer so that each round calls the same function object and keeps the
    // state it holds.
    timer->arm(std::make_shared<std::function<bool()>>(std::move(action)));
    return timer;
}

TimeContext::Ptr TimeContext::a(std::function<Duration()> clock, RoutineHost host) {
    // The constructor is private, which `std::make_shared` could not call.
    return Ptr(new TimeContext(std::move(clock), host));
}

const TimeContext::Ptr& TimeContext::playMode() { return sharedContext<TimeScale::Kestrum>(); }
const TimeContext::Ptr& TimeContext::unscaledTime() { return sharedContext<TimeScale::UnscaledTime>(); }
const TimeContext::Ptr& TimeContext::fixedTime() { return sharedContext<TimeScale::FixedTime>(); }
const TimeContext::Ptr& TimeContext::realTime() { return sharedContext<TimeScale::Realtime>(); }
TimeContextPtr TimeContext::realTimeButPauseWhenAdIsShowing() { return RealTimeButPauseWhenAdIsShowing::instance(); }

TimeContextPtr TimeContextExts::orDefault(TimeContextPtr context) { return context ? context : TimeContext::DEFAULT(); }

float TimeScaleExts::now(TimeScale scale) {
    switch (scale) {
        case TimeScale::Realtime: return Time::realtimeSinceStartup();
        case TimeScale::Kestrum: return Time::time();
        case TimeScale::FixedTime: return Time::fixedTime();
        case TimeScale::UnscaledTime: return Time::unscaledTime();
    }
    refuse(scale);
}

float TimeScaleExts::delta(TimeScale scale) {
    switch (scale) {
        case TimeScale::Kestrum: return Time::deltaTime();
        case TimeScale::FixedTime: return Time::fixedDeltaTime();
        // Real time is given the unscaled frame time here, although `now` reads a separate clock
        // for it.
        case TimeScale::Realtime:
        case TimeScale::UnscaledTime: return Time::unscaledDeltaTime();
    }
    refuse(scale);
}

const TimeContext::Ptr& TimeScaleExts::asContext(TimeScale scale) {
    switch (scale) {
        case TimeScale::Realtime: return TimeContext::realTime();
        case TimeScale::Kestrum: return TimeContext::playMode();
        case TimeScale::FixedTime: return TimeContext::fixedTime();
        case TimeScale::UnscaledTime: return TimeContext::unscaledTime();
    }
    refuse(scale);
}

} // namespace vrk
