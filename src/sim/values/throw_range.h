#pragma once

#include "sim/values/ranges.h"

namespace detrix {

struct ThrowRange {
    RotationRange angleRange;
    FPRange velocityRange;

    /// Draws the angle, then the speed.
    FPVector2 randomVector(RNGSession& rng) const;

    QEL_FIELDS(angleRange, velocityRange)
};

} // namespace detrix
