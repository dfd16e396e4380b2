#pragma once

#include "reactive/values/rx_ref.h"
#include "toolkit/async/time_context.h"

namespace vrk {

/// Real time that stands still while the application is paused or `setPaused` says so, for timers that must not run
/// down behind an advert.
class RealTimeButPauseWhenAdIsShowing final : public ITimeContext {
public:
    static const std::shared_ptr<RealTimeButPauseWhenAdIsShowing>& instance();

    RealTimeButPauseWhenAdIsShowing();

    /// Unpaused seconds. Real time is sampled at most once a frame.
    float passed() const;
    Duration passedSinceStartup() const override { return Duration::fromSeconds(passed()); }
    void setPaused(bool paused) { externalPause_.setValue(paused); }

private:
    void onPauseChanged(bool paused);

    RxRef<bool> externalPause_;
    bool isPaused_ = false;
    float pauseStarted_ = 0;
    float totalSecondsPaused_ = 0;
    mutable float totalSecondsPassed_ = 0;
    mutable int lastFrameCalculated_ = 0;
    DisposableTracker tracker_;
};

} // namespace vrk
