#pragma once

#include "core/fields/fields.h"
#include "platform/lockstep/assets/asset_link.h"
#include "platform/lockstep/math/fp.h"

namespace lockstep {

struct PhysicsMaterial : AssetObject {
    /// A contact has the geometric mean of its two sides' friction, so 0 slides on anything.
    FP friction = 0.5_fp;
    /// The part of its speed that a bounce keeps; a contact has the larger of its two sides'.
    FP restitution;
    /// The physics step never turns a body of this material.
    bool freezeRotation = false;

    QEL_FIELDS(friction, restitution, freezeRotation)
};

using PhysicsMaterialLink = AssetLink<PhysicsMaterial>;

} // namespace lockstep
