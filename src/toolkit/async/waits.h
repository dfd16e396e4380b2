#pragma once

#include "core/data/quantities.h"
#include "reactive/futures/future.h"
#include "toolkit/async/time_context.h"

// What routines yield and walk to follow time.
namespace vrk {

/// A wait that is armed when it is yielded, and again each time after it has ended.
class ReusableYieldInstruction : public StepSequence {
public:
    bool advance() final {
        if (!std::exchange(inited_, true)) init();
        inited_ = keepWaiting();
        return inited_;
    }

protected:
    virtual void init() = 0;
    virtual bool keepWaiting() const = 0;

private:
    bool inited_ = false;
};

template <TimeScale scale>
class WaitForSecondsOn final : public ReusableYieldInstruction {
public:
    static std::shared_ptr<WaitForSecondsOn> a(float seconds) { return std::make_shared<WaitForSecondsOn>(seconds); }

    explicit WaitForSecondsOn(float seconds) : seconds_(seconds) {}

private:
    void init() override { finishTime_ = TimeScaleExts::now(scale) + seconds_; }
    bool keepWaiting() const override { return TimeScaleExts::now(scale) < finishTime_; }

    float seconds_;
    float finishTime_ = 0;
};

/// `co_yield WaitForSecondsUnscaled::a(0.5f);`
using WaitForSecondsUnscaled = WaitForSecondsOn<TimeScale::UnscaledTime>;
using WaitForSecondsRealtimeReusable = WaitForSecondsOn<TimeScale::Realtime>;

/// Waits until a future has its value, or a deadline has passed: read the future afterwards.
class WaitForFuture final : public CustomWait {
public:
    struct MaxWait {
        /// Seconds on the clock of `timeScale`.
        float abortOn = 0;
        TimeScale timeScale = TimeScale::Realtime;

        bool keepWaiting() const { return TimeScaleExts::now(timeScale) < abortOn; }
    };

    template <class A>
    WaitForFuture(const Future<A>& future, Option<MaxWait> maxWait)
        : isCompleted_([future] { return future.isCompleted(); }), maxWait_(maxWait) {}

    bool keepWaiting() override { return !isCompleted_() && (maxWait_.isNone() || maxWait_.get().keepWaiting()); }

private:
    std::function<bool()> isCompleted_;
    Option<MaxWait> maxWait_;
};

/// `co_yield frameRoutineWait(future);`
template <class A>
std::shared_ptr<WaitForFuture> frameRoutineWait(const Future<A>& future) {
    return std::make_shared<WaitForFuture>(future, None);
}

/// `maxWait` counts from this call.
template <class A>
std::shared_ptr<WaitForFuture> frameRoutineWait(const Future<A>& future, Duration maxWait,
                                                TimeScale timeScale = TimeScale::Realtime) {
    const WaitForFuture::MaxWait deadline{TimeScaleExts::now(timeScale) + maxWait.seconds(), timeScale};
    return std::make_shared<WaitForFuture>(future, some(deadline));
}

/// A window of time that begins when it is made, walked as progress from 0 to 1:
///
///     for (const Percentage progress : FrameRoutineInterval(duration)) {
///         bar->setFill(progress.value());
///         co_yield nextFrame;
///     }
///
/// With `alwaysFinish` the last step is at or past the end and has progress 1; a window of no length gives 0.
class FrameRoutineInterval {
public:
    class FrameRoutineIntervalEnumerator;

    explicit FrameRoutineInterval(Duration duration, TimeScale timeScale = TimeScale::Kestrum,
                                  bool alwaysFinish = true);
    FrameRoutineInterval(Duration duration, TimeContextPtr timeContext, bool alwaysFinish = true);

    FrameRoutineIntervalEnumerator GetEnumerator() const;
    FrameRoutineIntervalEnumerator begin() const;
    std::default_sentinel_t end() const { return {}; }

private:
    TimeContextPtr timeContext_;
    Duration startTime_;
    Duration endTime_;
    bool alwaysFinish_;
};

class FrameRoutineInterval::FrameRoutineIntervalEnumerator {
public:
    explicit FrameRoutineIntervalEnumerator(FrameRoutineInterval interval) : interval_(std::move(interval)) {}

    /// Reads the clock; false once the walk is over.
    bool MoveNext();
    Percentage Current() const;

    Percentage operator*() const { return Current(); }
    void operator++() { MoveNext(); }
    bool operator==(std::default_sentinel_t) const { return over_; }

private:
    FrameRoutineInterval interval_;
    Duration curTime_;
    bool reachedEnd_ = false;
    bool over_ = false;
};

} // namespace vrk
