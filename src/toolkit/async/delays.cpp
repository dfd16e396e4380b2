/*
 * Builds two waiting routines: one that runs another after a pause, and one that counts frames
 * until its time is up or a shared flag is raised.
 */
#include "toolkit/async/delays.h"

namespace vrk::IEnumeratorExts {

Routine withDelay(Routine routine, float seconds) {
    co_yield WaitForSeconds(seconds);
    co_yield routine;
}

Routine cancellableDelay(Duration duration, IDisposableTracker& tracker, TimeScale timeScale) {
    const auto cancelled = std::make_shared<bool>(false);
    // Under the extension's own name, whoever calls it.
    constexpr CallerData site{"cancellableDelay", "Assets/Vendor/VRKLib/core/Extensions/IEnumeratorExts", 0};
    tracker.track([cancelled] { *cancelled = true; }, site);
    // The flag is read on resuming, so a disposal ends the routine at its next frame and not
    // inside the dispose call.
    for (auto steps = FrameRoutineInterval(duration, timeScale).GetEnumerator(); steps.MoveNext() && !*cancelled;)
        co_yield nextFrame;
}

} // namespace vrk::IEnumeratorExts
