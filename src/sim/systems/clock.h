#pragma once

#include "sim/state/frame.h"
#include "sim/values/duration.h"

namespace detrix {

/// Whether the game clock is a multiple of `period`, which is first cut to a value that the clock can take.
inline bool isEvery(const Frame& f, int32_t period) {
    return safeRemainder(f.NumberGame(), Duration::roundFrames(period)) == 0;
}

/// As `isEvery`, but each entity has ticks of its own, which spreads costly work.
inline bool isTurnOf(const Frame& f, const Entity& entity, int32_t period) {
    return safeRemainder(f.NumberGame() + Duration::frameRateFactor * entity.EntityIndex(),
                         Duration::roundFrames(period)) == 0;
}

} // namespace detrix
