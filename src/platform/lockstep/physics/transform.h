#pragma once

#include "platform/lockstep/math/fp_vector.h"

namespace lockstep {

struct Transform2D {
    FPVector2 position;
    /// Radians, counter-clockwise; not wrapped to one turn.
    FP rotation;

    bool operator==(const Transform2D&) const = default;
};

} // namespace lockstep
