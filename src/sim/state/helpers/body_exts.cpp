/*
 * Applies pushes to a body at a point, where the offset from its position decides how much of the
 * push becomes turning.
 */
#include "sim/state/helpers/body_exts.h"

#include "sim/values/fp_exts.h"

namespace detrix::DynamicBodyExts {
namespace {

void addSplit(const DynamicBody& body, FPVector2 amount, FPVector2 localPoint, FPVector2& linear, FP& angular) {
    if (body.isKinematic()) return;
    if (localPoint == FPVector2::zero || body.freezesRotation()) linear += amount;

    const FP ratio = body.inverseInertia / body.inverseMass;
    const FP lever = localPoint.magnitude();
    const FPVector2 outward = localPoint.normalized();
    const FPVector2 sideways = FPVector2Exts::rotate90(outward);
    // Only the sideways part can turn the body; the outward part goes to `linear` whole. With a
    // lever of 2, a ratio of 0.5 and 4 sideways, `turn` is 4 / (2 * 0.5 + 1) = 2, so `angular`
    // gains 2 and `linear` gains 2 sideways.
    const FP turn = dot(amount, sideways) / (lever * ratio + 1);
    angular += lever * turn * ratio;
    linear += outward * dot(amount, outward) + turn * sideways;
}

} // namespace

void addLinearImpulseIgnoreMass(DynamicBody& body, FPVector2 amount, FPVector2 localPoint) {
    if (!body.freezesRotation()) addAngularImpulseIgnoreMass(body, amount, localPoint);
    body.velocity += amount;
}

void addEfkaImpulseIgnoreMass(DynamicBody& body, FPVector2 amount, FPVector2 localPoint) {
    addSplit(body, amount, localPoint, body.velocity, body.angularVelocity);
}

void addEfkaForceIgnoreMass(DynamicBody& body, FPVector2 amount, FPVector2 localPoint) {
    addSplit(body, amount / body.inverseMass, localPoint, body.force, body.torque);
}

bool addSmartImpulse(DynamicBody& body, FPVector2 amount, Option<FPVector2> relativePoint) {
    FPVector2 direction;
    FP strength;
    if (!FPVector2Exts::NormalizeSafe(amount, direction, strength)) return false;

    // The speed along the push once the full impulse is in. For strength 100, inverse mass 0.1 and
    // a body at rest it is 10 against a cap of 1, so only a strength of 10 is applied.
    const FP speed = dot(direction, body.velocity) + strength * body.inverseMass;
    const FP cap = strength * 0.01_fp;
    if (speed > cap) strength *= cap / speed;
    body.addLinearImpulse(direction * strength, relativePoint.getOrElse(FPVector2::zero));
    return true;
}

} // namespace detrix::DynamicBodyExts
