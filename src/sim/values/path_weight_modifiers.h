#pragma once

#include "core/fields/fields.h"
#include "platform/lockstep/math/fp.h"
#include "sim/base.h"

namespace detrix {

/// What each enemy and each friend on a waypoint connection adds to its length in a bot's eyes.
struct PathWeightModifiers {
    FP enemy, friend_;

    bool operator==(const PathWeightModifiers&) const = default;
    QEL_FIELDS(enemy, friend_)
};

} // namespace detrix
