#pragma once

#include "platform/lockstep/physics/body.h"
#include "platform/lockstep/physics/material.h"
#include "platform/lockstep/physics/shape.h"
#include "sim/state/fwd.h"
#include "sim/values/links.h"

namespace detrix {

/// The physics body that an item, a mob or a fire particle is given.
struct DynamicBodyConfig {
    DynamicShapeConfig shape;
    FP mass;
    PhysicsMaterialLink material;

    void applyDynamic(DynamicBody& body) const;
    void applyKinematic(DynamicBody& body) const;

    QEL_FIELDS(shape, mass, material)
};

namespace DynamicShapeConfigExts {
/// A rough inertia for joints. That of a box does not depend on the mass.
FP getInertia(const DynamicShapeConfig& config, FP mass);
} // namespace DynamicShapeConfigExts

} // namespace detrix
