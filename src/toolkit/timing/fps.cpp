/*
 * Sums the unscaled rate of the frames, timeScale / deltaTime, and publishes their mean at each
 * reading through one shared cell.
 */
#include "toolkit/timing/fps.h"

#include "platform/engine/loop/time.h"
#include "reactive/values/rx_ref.h"
#include "toolkit/async/async.h"
#include "toolkit/runtime.h"

namespace vrk {
namespace {

constexpr float secondsBetweenReadings = 0.5f;

class Meter {
public:
    Meter() {
        tracker_.track(ASync::EveryFrame([this] { return sample(); }));
        tracker_.track(ASync::StartFrameRoutine(
            ASync::EveryWaitEnumerator(WaitForSeconds(secondsBetweenReadings), [this] { return publish(); })));
    }

    RxVal<float> fps() const { return fps_; }

private:
    bool sample() {
        // Skips frames in which game time stands still, as the division below would give infinity.
        if (Time::deltaTime() == 0) return true;
        accum_ += Time::timeScale() / Time::deltaTime();
        ++frames_;
        return true;
    }

    bool publish() {
        // Empties both totals for the next reading. Rates of 50 and 100 publish 75; without frames
        // the last value stays.
        if (frames_ > 0) fps_.setValue(std::exchange(accum_, 0) / static_cast<float>(std::exchange(frames_, 0)));
        return true;
    }

    RxRef<float> fps_{-1};
    float accum_ = 0;
    int frames_ = 0;
    DisposableTracker tracker_;
};

} // namespace

RxVal<float> FPS::fps() { return untilReset<Meter>().fps(); }

} // namespace vrk
