#include "toolkit/async/waits.h"

#include <algorithm>

namespace vrk {

using Enumerator = FrameRoutineInterval::FrameRoutineIntervalEnumerator;

FrameRoutineInterval::FrameRoutineInterval(Duration duration, TimeScale timeScale, bool alwaysFinish)
    : FrameRoutineInterval(duration, TimeScaleExts::asContext(timeScale), alwaysFinish) {}

FrameRoutineInterval::FrameRoutineInterval(Duration duration, TimeContextPtr timeContext, bool alwaysFinish)
    : timeContext_(TimeContextExts::orDefault(std::move(timeContext))),
      startTime_(timeContext_->passedSinceStartup()),
      endTime_(startTime_ + duration),
      alwaysFinish_(alwaysFinish) {}

Enumerator FrameRoutineInterval::GetEnumerator() const { return Enumerator(*this); }

Enumerator FrameRoutineInterval::begin() const {
    Enumerator enumerator(*this);
    enumerator.MoveNext();
    return enumerator;
}

bool Enumerator::MoveNext() {
    curTime_ = interval_.timeContext_->passedSinceStartup();
    over_ = interval_.alwaysFinish_ ? reachedEnd_ : curTime_ > interval_.endTime_;
    if (curTime_ >= interval_.endTime_) reachedEnd_ = true;
    return !over_;
}

Percentage Enumerator::Current() const {
    const float start = interval_.startTime_.seconds(), end = interval_.endTime_.seconds();
    return Percentage(start == end ? 0 : std::clamp((curTime_.seconds() - start) / (end - start), 0.f, 1.f));
}

} // namespace vrk
