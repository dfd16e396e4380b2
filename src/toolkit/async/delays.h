#pragma once

#include "reactive/trackers/disposable_tracker.h"
#include "toolkit/async/waits.h"

namespace vrk::IEnumeratorExts {

/// Scaled seconds.
Routine withDelay(Routine routine, float seconds);
/// Ends early when the tracker is disposed. The tracker must live until the routine's first step.
Routine cancellableDelay(Duration duration, IDisposableTracker& tracker, TimeScale timeScale);

} // namespace vrk::IEnumeratorExts
