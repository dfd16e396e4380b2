/*
 * Sets up a body's mass and motion, and splits a push at a lever into a linear part and a turn.
 * Kinematic means zero inverse mass, so linear impulses, which are scaled by it, leave such a
 * body's velocity alone.
 */
#include "platform/lockstep/physics/body.h"

namespace lockstep {

void DynamicBody::initDynamic(const DynamicShape& newShape, FP mass, AssetRef<PhysicsMaterial> newMaterial) {
    shape = newShape;
    material = newMaterial;
    enabled = true;
    // Comes after the shape, from which it takes the inertia.
    setMass(mass);
}

void DynamicBody::initKinematic(const DynamicShape& newShape, AssetRef<PhysicsMaterial> newMaterial) {
    initDynamic(newShape, 0, newMaterial);
    // `initDynamic` keeps the motion, so it is cleared here.
    velocity = force = FPVector2::zero;
    angularVelocity = torque = 0;
}

void DynamicBody::setMass(FP mass) {
    // However heavy, a body with a mass must not become kinematic.
    inverseMass = mass > 0 ? FPMath::max(1 / mass, FP::epsilon) : 0;
    inverseInertia = inverseMass / shape.unitInertia();
}

bool DynamicBody::freezesRotation() const {
    const PhysicsMaterial* own = material.asset();
    return own && own->freezeRotation;
}

void DynamicBody::addForce(FPVector2 amount, FPVector2 lever) {
    addForce(amount);
    // A force (0, 2) at lever (3, 0) adds a torque of 6, counter-clockwise.
    addTorque(cross(lever, amount));
}

void DynamicBody::addLinearImpulse(FPVector2 amount, FPVector2 lever) {
    addLinearImpulse(amount);
    addAngularImpulse(cross(lever, amount));
}

void DynamicBody::addAngularImpulse(FP amount) {
    // Frozen rotation does not zero `inverseInertia`, hence the check.
    if (!isKinematic() && !freezesRotation()) angularVelocity += amount * inverseInertia;
}

} // namespace lockstep
