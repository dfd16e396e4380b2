#pragma once

#include "sim/data/assets/character_data.h"
#include "sim/maps/terrain.h"

namespace detrix {

/// A place on a floor or on a launch pad; exactly one of the two is set.
struct Foothold {
    FPVector2 feet;
    const Terrain::Floor* floor = nullptr;
    const Terrain::Pad* pad = nullptr;
};

/// How far one kind of character gets.
struct Mobility {
    const CharacterPhysicsData* physics = nullptr;
    FP speed;
    /// Downwards.
    FP gravity;
};

/// Whether a character that stands still at `from` and steers as a bot does comes to stand at `to`, without a stop
/// anywhere else. It jumps when `to` is high above it, or, with `mustJump`, as often as it can.
/// This is a rough model of the character controller: it knows neither ledges nor wall jumps, so it errs on the safe
/// side.
bool rehearseMove(const Terrain& terrain, const Mobility& mobility, const Foothold& from, const Foothold& to,
                  bool mustJump);

} // namespace detrix
