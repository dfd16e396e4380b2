#pragma once

#include "platform/lockstep/physics/body.h"
#include "sim/base.h"

/// A `localPoint` is an offset from the body's position along the world's axes.
namespace detrix::DynamicBodyExts {

inline void setKinematic(DynamicBody& body) { body.initKinematic(DynamicShape(body.shape), body.material); }
/// Leaves the inertia as it is.
inline void setDynamic(DynamicBody& body, FP massInverse) { body.inverseMass = massInverse; }

inline bool hasForceOrTorque(const DynamicBody& body) { return body.torque != 0 || body.force != FPVector2::zero; }
inline FPVector2 velocityAtPoint(const DynamicBody& body, FPVector2 localPoint) {
    return body.velocity + cross(body.angularVelocity, localPoint);
}

inline void addLinearImpulseIgnoreMass(DynamicBody& body, FPVector2 amount) { body.velocity += amount; }
void addLinearImpulseIgnoreMass(DynamicBody& body, FPVector2 amount, FPVector2 localPoint);
inline void addAngularImpulseIgnoreMass(DynamicBody& body, FPVector2 amount, FPVector2 localPoint) {
    body.angularVelocity += cross(localPoint, amount);
}
/// Does nothing to a body that cannot turn.
inline void addTorqueIgnoreInertia(DynamicBody& body, FP amount) { body.torque += amount / body.inverseInertia; }

/// Splits a change of velocity at a point into a push and a turn. A body whose rotation is frozen gets the whole of it
/// as well, and a kinematic one nothing.
void addEfkaImpulseIgnoreMass(DynamicBody& body, FPVector2 amount, FPVector2 localPoint);
/// The same for an acceleration.
void addEfkaForceIgnoreMass(DynamicBody& body, FPVector2 amount, FPVector2 localPoint);

/// An impulse, weakened where the body would end up faster along it than a hundredth of its strength.
/// False, and nothing happens, where it is too large to measure.
bool addSmartImpulse(DynamicBody& body, FPVector2 amount, Option<FPVector2> relativePoint = None);

} // namespace detrix::DynamicBodyExts
