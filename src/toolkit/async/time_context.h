#pragma once

#include "core/data/duration.h"
#include "toolkit/async/frame_routine.h"

namespace vrk {

/// `Kestrum` is the engine's scaled game time.
enum class TimeScale { Realtime, Kestrum, FixedTime, UnscaledTime };
QEL_ENUM_NAMES(TimeScale, Realtime, Kestrum, FixedTime, UnscaledTime)

/// A clock, and the component on which work that waits for it runs. Contexts are shared, and told apart by identity.
class ITimeContext : public std::enable_shared_from_this<ITimeContext> {
public:
    virtual ~ITimeContext() = default;

    virtual Duration passedSinceStartup() const = 0;
    virtual RoutineHost host() const { return {}; }

    /// Runs `action` once `duration` has passed on this clock. For 0 or less that is inside the call, except in
    /// `TimeContext::playMode`.
    virtual FrameRoutinePtr after(Duration duration, std::function<void()> action) const;

    /// Runs `action` each time `duration` has passed, until it returns false or the handle is disposed. It may return
    /// nothing. For 0 or less it runs once a frame, starting with the next.
    template <class F>
    FrameRoutinePtr every(Duration duration, F action) const {
        if constexpr (std::is_void_v<std::invoke_result_t<F&>>) {
            return repeat(duration, [action]() mutable {
                action();
                return true;
            });
        } else {
            return repeat(duration, std::move(action));
        }
    }

private:
    FrameRoutinePtr repeat(Duration duration, std::function<bool()> action) const;
};

/// As a parameter, null stands for `TimeContext::DEFAULT`.
using TimeContextPtr = std::shared_ptr<const ITimeContext>;

class TimeContext final : public ITimeContext {
public:
    using Ptr = std::shared_ptr<const TimeContext>;

    static Ptr a(std::function<Duration()> clock, RoutineHost host = {});

    /// The scaled game time.
    static const Ptr& playMode();
    static const Ptr& unscaledTime();
    static const Ptr& fixedTime();
    static const Ptr& realTime();
    static TimeContextPtr realTimeButPauseWhenAdIsShowing();
    static const Ptr& DEFAULT() { return playMode(); }

    /// Another context with the same clock.
    Ptr withBehaviour(RoutineHost host) const { return a(clock_, host); }

    Duration passedSinceStartup() const override { return clock_(); }
    RoutineHost host() const override { return host_; }

private:
    TimeContext(std::function<Duration()> clock, RoutineHost host) : clock_(std::move(clock)), host_(host) {}

    std::function<Duration()> clock_;
    RoutineHost host_;
};

namespace TimeContextExts {

TimeContextPtr orDefault(TimeContextPtr context);

} // namespace TimeContextExts

namespace TimeScaleExts {

/// Seconds since start-up.
float now(TimeScale scale);
/// The seconds of the current frame or fixed tick.
float delta(TimeScale scale);
const TimeContext::Ptr& asContext(TimeScale scale);

} // namespace TimeScaleExts
} // namespace vrk
