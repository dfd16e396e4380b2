#pragma once

#include "platform/lockstep/physics/material.h"
#include "platform/lockstep/physics/shape.h"

namespace lockstep {

/// All that the physics knows of a body; plain data in the frame. Zero bytes are a disabled body without a shape.
/// Its centre of mass is the position of its transform, and a `lever` is an offset from there along the world's axes.
struct DynamicBody {
    DynamicShape shape;
    FPVector2 velocity;
    FP angularVelocity;
    /// Acts in the next physics step (from a contact callback: in the running one), which then clears it.
    FPVector2 force;
    FP torque;
    FP inverseMass;
    FP inverseInertia;
    /// Empty for the default material of the settings.
    AssetRef<PhysicsMaterial> material;
    /// 0 to 31.
    int32_t layer = 0;
    /// A disabled body stands still, touches nothing and is never hit.
    bool enabled = false;
    /// A trigger reports what it touches and never pushes or is pushed.
    bool isTrigger = false;
    uint8_t padding[6] = {};

    /// Enables the body and keeps its layer, trigger flag and motion. A mass of 0 makes it kinematic.
    void initDynamic(const DynamicShape& newShape, FP mass, AssetRef<PhysicsMaterial> newMaterial = {});
    /// Enables the body, stops it, and keeps its layer and trigger flag.
    void initKinematic(const DynamicShape& newShape, AssetRef<PhysicsMaterial> newMaterial = {});

    /// Only the rules move a kinematic body; its velocity just tells contacts how its surface moves.
    bool isKinematic() const { return inverseMass == 0; }
    /// 0 for a kinematic body.
    FP mass() const { return 1 / inverseMass; }
    /// Also sets the inertia, from the shape.
    void setMass(FP mass);
    bool freezesRotation() const;

    void addForce(FPVector2 amount) { force += amount; }
    void addForce(FPVector2 amount, FPVector2 lever);
    void addTorque(FP amount) { torque += amount; }
    void addLinearImpulse(FPVector2 amount) { velocity += amount * inverseMass; }
    void addLinearImpulse(FPVector2 amount, FPVector2 lever);
    void addAngularImpulse(FP amount);

    bool operator==(const DynamicBody&) const = default;
};

static_assert(std::has_unique_object_representations_v<DynamicBody>);

} // namespace lockstep
