#pragma once

#include <span>

#include "platform/lockstep/physics/map.h"

namespace lockstep {

/// Two shapes that touch (to within 0.02 units) at the start of a step: a body A, and a later body or a map collider B.
struct Contact {
    /// The `BodySlot::entity` of each side; B's is null for a map collider.
    void* entityA = nullptr;
    void* entityB = nullptr;
    /// Null where B is a body.
    const StaticColliderData* staticData = nullptr;
    /// Either side is a trigger: nothing is pushed, and the geometry below is zero.
    bool isTrigger = false;
    /// Set it to let the two pass through each other in this step.
    bool ignore = false;

    /// Of unit length, from B toward A: up for a body that lies on the map's floor.
    FPVector2 normal;
    FP penetration;
    /// 1, or 2 where edges lie on each other.
    int32_t pointCount = 0;
    /// The deeper of the two.
    FPVector2 point;
    FPVector2 point2;
};

enum class PhysicsPhase : uint8_t {
    BeforeCollisionDetection,
    BeforeForceIntegration,
    BeforeImpulseResolution,
    BeforeVelocityIntegration,
};

/// The game's part in a physics step.
class ContactListener {
public:
    /// False drops the contact before `onContact`, without a push.
    virtual bool keepContact(const Contact&) { return true; }

    /// Called in every step for every pair that touches, unless both are kinematic: by A's slot, then bodies by slot,
    /// then map colliders by id. It may change bodies, create and destroy entities and run queries. A body that it
    /// destroys or disables has no further contacts in this step, and one that it moves is not pushed by those it had.
    virtual void onContact(Contact&) {}

    /// For finding desyncs; `contacts` are those found in this step so far.
    virtual void onPhase(PhysicsPhase, std::span<const Contact> /*contacts*/) {}

protected:
    ~ContactListener() = default;
};

} // namespace lockstep
