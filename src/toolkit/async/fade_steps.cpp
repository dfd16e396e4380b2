/*
 * Drives a fade by adding up capped frame times and passing the resulting share of the length to a
 * callback.
 */
#include "toolkit/async/fade_steps.h"

#include <algorithm>

#include "platform/engine/loop/time.h"
#include "toolkit/async/waits.h"

namespace vrk {

Routine fadeSteps(qel::lib::Duration duration, TimeScale clock, std::function<void(float progress)> act) {
    const float length = duration.seconds();
    float gone = 0;
    while (true) {
        // A length of 0 or less gives 1 at once, so `act` runs a single time and nothing is
        // divided by 0.
        const float progress = length > 0 ? std::min(gone / length, 1.0f) : 1.0f;
        act(progress);
        if (progress >= 1) co_return;
        co_yield nextFrame;
        const float delta =
            clock == TimeScale::UnscaledTime ? kestrum::Time::unscaledDeltaTime() : kestrum::Time::deltaTime();
        // In a fade of 0.2 s, a frame of 0.5 s adds 0.05 and so moves it on by a quarter.
        gone += std::min(delta, longestFadeStep);
    }
}

} // namespace vrk
