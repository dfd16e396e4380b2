/*
 * Holds bodies to their joints by correcting velocities and applying forces, never by moving them,
 * so a gap closes over several steps. The joint type picks either a pin, which holds one point of
 * the body in place, or a rope, which keeps the body at a set distance. Angle limits come
 * afterwards and act on the spin that the joint has left.
 */
#include "sim/systems/world/joints.h"

#include "sim/data/assets/game_config.h"
#include "sim/data/map/body_data.h"
#include "sim/state/frame.h"
#include "sim/state/helpers/body_exts.h"
#include "sim/values/draw2.h"

namespace detrix {
namespace {

/// The speed at which a joint closes a gap, for each unit of the gap.
constexpr FP correctionRate = 5;

/// The change of velocity at `lever` that stops that point and sends it back to the joint.
FPVector2 pinCorrection(const AnchorableBody& body, const AnchorableBodyData& data, FPVector2 lever, FP rate) {
    // How far the pinned point has strayed. If it rests 0.2 to the right, a rate of 5 and a
    // strength of 1 give a correction of 1 to the left.
    const FPVector2 drift = body.transform2D.position + lever - data.initialPosition();
    return (-DynamicBodyExts::velocityAtPoint(body.dynamicBody, lever) - drift * rate) * data.jointStrength;
}

void pullOnPin(const Frame& f, AnchorableBody& body, const AnchorableBodyData& data) {
    // The anchor is stored relative to the unturned body, so it has to turn along: (1, 0) becomes
    // (0, 1) after a quarter turn.
    const FPVector2 lever = rotate(data.anchor, body.transform2D.rotation);
    DynamicBody& physics = body.dynamicBody;
    if (data.jointType == JointType::RevoluteWeak) {
        // A force works only through the length of the step, while the impulse below changes the
        // velocity at once. The rate is the number of steps in a second, which aims to close the
        // whole gap within one step.
        DynamicBodyExts::addEfkaForceIgnoreMass(physics, pinCorrection(body, data, lever, f.SimulationRate()), lever);
    } else {
        DynamicBodyExts::addEfkaImpulseIgnoreMass(physics, pinCorrection(body, data, lever, correctionRate), lever);
    }
}

void drawRope(const Frame& f, const AnchorableBody& body, const AnchorableBodyData& data) {
    const DebuggingSettings::AnchoredBodies& debug = f.gameConfig().debugDraw.anchoredBodies;
    const UColor color = data.jointType == JointType::Distance ? UColor::rgb(0, 255, 85) : UColor::rgb(0, 102, 34);
    if (debug.distanceJointInitialPosition) Draw2::Circle(data.initialPosition(), 0.2_fp, color);
    if (debug.distanceJointLine) Draw2::Line(body.transform2D.position, data.initialPosition(), color);
}

void pullOnRope(AnchorableBody& body, const AnchorableBodyData& data) {
    DynamicBody& physics = body.dynamicBody;
    // A velocity would not move it, but would drag along whatever stands on it.
    if (physics.isKinematic()) return;

    const FPVector2 rope = data.initialPosition() - body.transform2D.position;
    const FPVector2 direction = rope.normalized();
    // The length of `anchor` is the rest length. If it is 2 and the body rests at distance 2.5,
    // the wanted speed is 2.5 toward the joint; at 1.5 it is 2.5 away from it, so this rope also
    // pushes.
    const FP stretch = rope.magnitude() - data.anchor.magnitude();
    const FP missingSpeed = stretch * correctionRate - dot(direction, physics.velocity);
    DynamicBodyExts::addLinearImpulseIgnoreMass(physics, direction * missingSpeed * data.jointStrength);

    if (data.jointType != JointType::DistanceLockedRotation) return;
    // Steers the body back to rotation 0. At 0.2 the wanted spin is -1, and a strength of 0.5
    // covers half of the difference in this step.
    const FP wantedSpin = -body.transform2D.rotation * correctionRate;
    physics.angularVelocity += (wantedSpin - physics.angularVelocity) * data.jointStrength;
}

void limitAngle(AnchorableBody& body, const AngleLimits& limits) {
    const FP angle = body.transform2D.rotation;
    const FP from = limits.from;
    const FP to = limits.to;
    if (from <= angle && angle <= to) return;

    // Signed, toward the nearer limit: with limits -0.5 and 0.5, an angle of 0.7 gives -0.2.
    const FP wayBack = (angle < from ? from : to) - angle;
    FP& spin = body.dynamicBody.angularVelocity;
    if (limits.stiff) {
        // A stiff limit replaces the spin whatever it was, in proportion to the overshoot.
        spin = wayBack * limits.strength;
    } else if (FPMath::sign(spin) != FPMath::sign(wayBack)) {
        // A soft limit bounces a body that is still turning outward: a spin of 2 with strength 0.5
        // becomes -1. One already on its way back is left alone.
        spin = -spin * limits.strength;
    }
}

} // namespace

void updateJoint(const Frame& f, AnchorableBody& body, const AnchorableBodyData& data) {
    switch (data.jointType) {
        case JointType::Revolute:
        case JointType::RevoluteWeak: pullOnPin(f, body, data); break;
        case JointType::Distance:
        case JointType::DistanceLockedRotation:
            pullOnRope(body, data);
            drawRope(f, body, data);
            break;
        default: failUnknownValue("jointType", data.jointType);
    }
    for (const AngleLimits& limits : data.jointAngleLimitsOption) limitAngle(body, limits);
}

} // namespace detrix
