/*
 * Two geometric checks: whether a body's tilt still lets one-way platforms hold it, and which side
 * of a surface b was on shortly before.
 */
#include "sim/systems/damage/contact_tests.h"

#include "sim/data/map/body_data.h"
#include "sim/state/entities/map_bodies.h"
#include "sim/values/fp_exts.h"

namespace detrix::Functions {

bool canCollideOWP(const Frame& f, const AnchorableBody& body) {
    const FPOption limit = body.staticData(f).loseOneWayPlatformCollisionAngle;
    return limit.isNone() || FPExts::inRange(body.transform2D.rotation, -limit.get(), limit.get());
}

bool isOnTop(FP deltaTime, FPVector2 aNormal, FPVector2 aPosition, FPVector2 bPosition, FPVector2 aVelocity,
             FPVector2 bVelocity) {
    // Each position is rewound by velocity times deltaTime. A dot product of exactly 0 counts as
    // on top.
    const FPVector2 offset = (aPosition - bPosition) + (bVelocity - aVelocity) * deltaTime;
    return dot(aNormal, -offset) >= 0;
}

} // namespace detrix::Functions
