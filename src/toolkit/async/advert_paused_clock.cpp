#include "toolkit/async/advert_paused_clock.h"

#include "reactive/values/rx_val_ops.h"
#include "toolkit/async/async.h"
#include "toolkit/runtime.h"

namespace vrk {

const std::shared_ptr<RealTimeButPauseWhenAdIsShowing>& RealTimeButPauseWhenAdIsShowing::instance() {
    auto& clock = untilReset<std::shared_ptr<RealTimeButPauseWhenAdIsShowing>>();
    if (!clock) clock = std::make_shared<RealTimeButPauseWhenAdIsShowing>();
    return clock;
}

RealTimeButPauseWhenAdIsShowing::RealTimeButPauseWhenAdIsShowing() {
    RxValOps::zip(ObservableOps::toRxVal(ASync::onAppPause(), false), externalPause_, std::logical_or())
        .subscribeWithoutEmit(tracker_, [this](bool paused) { onPauseChanged(paused); });
}

void RealTimeButPauseWhenAdIsShowing::onPauseChanged(bool paused) {
    isPaused_ = paused;
    const float now = Time::realtimeSinceStartup();
    if (paused) {
        pauseStarted_ = now;
    } else {
        totalSecondsPaused_ += now - pauseStarted_;
    }
}

float RealTimeButPauseWhenAdIsShowing::passed() const {
    const bool newFrame = std::exchange(lastFrameCalculated_, Time::frameCount()) != Time::frameCount();
    if (newFrame && !isPaused_) totalSecondsPassed_ = Time::realtimeSinceStartup();
    return totalSecondsPassed_ - totalSecondsPaused_;
}

} // namespace vrk
