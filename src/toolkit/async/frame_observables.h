#pragma once

#include "core/data/duration.h"
#include "core/time/date_time.h"
#include "reactive/streams/observable.h"
#include "toolkit/base.h"

/// Streams that the frame loop feeds while they have subscribers.
namespace vrk::FrameObservables {

/// Shared. Emits once as it connects, and then in the routine phase of each frame.
Observable<Unit> everyFrame();

/// The local time, every `period` of scaled game time: first after `delay`, or else as it connects.
Observable<DateTime> interval(Duration period, Option<Duration> delay = None);
Observable<DateTime> interval(Duration period, Duration delay);

} // namespace vrk::FrameObservables
