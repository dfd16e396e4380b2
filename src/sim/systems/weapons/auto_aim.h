#pragma once

#include "platform/lockstep/math/fp_vector.h"
#include "sim/state/fwd.h"
#include "sim/state/records/input.h"

/// An aim is an angle above the horizontal in quarter turns, -1 to 1, on either side. Nothing here changes the frame.
namespace detrix::AutoAim {

struct Aim {
    FP aim;
    /// `Default` where there is no target.
    TargetingDirection direction = TargetingDirection::Default;

    QEL_RECORD(Aim, aim, direction)
};

/// At the nearest enemy that `character` can see: on the side it faces, or with `bothSides` on either.
Aim get(const Frame& f, const Character& character, bool bothSides, FP autoAimMaxDistance);

/// Straight up and down count as `Right`.
Aim vectorToAim(FPVector2 vector);

} // namespace detrix::AutoAim
