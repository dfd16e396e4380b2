#pragma once

#include <span>

#include "core/time/time_span.h"
#include "game/base.h"
#include "reactive/trackers/disposable_tracker.h"
#include "reactive/values/rx_ref.h"

namespace game::GameUtils {

/// The two largest units of the time left, such as "1d 4h"; "last chance" once it has run out.
std::string timerText(TimeSpan span);

/// How many of the flags are true, for as long as the tracker lives.
RxRef<std::int32_t> enabledCount(std::span<const RxVal<bool>> flags, IDisposableTracker& tracker);

} // namespace game::GameUtils
