#pragma once

#include "platform/lockstep/physics/body.h"
#include "platform/lockstep/physics/transform.h"
#include "sim/state/entities/entity.h"
#include "sim/state/records/damage.h"
#include "sim/values/moving_platform_trigger_type.h"

namespace detrix {

enum class DoorStateType : uint8_t { Closed, ClosedTriggered, Opened };
QEL_ENUM_NAMES(DoorStateType, Closed, ClosedTriggered, Opened)

struct DoorState {
    DoorStateType type{};
    Padding<3> padding;
    int32_t nextStateFrame = 0;

    DETRIX_HASHED_FIELDS(181, type, nextStateFrame)
};

struct AnchorableBodyFields {
    /// Its entry among the map's bodies, or `AnchorableBody::DYNAMICALLY_INITIALIZED`.
    int32_t idx = 0;
    /// What a body that was created during the match is made from.
    AssetRefGameBodyReference maybeGameBody;
    EntityRefCharacter maybeOwner;
    int32_t spawnTime = 0;
    bool useAnchor = false;
    Padding<3> padding;

    DETRIX_FIELDS(useAnchor, idx, maybeGameBody, maybeOwner, spawnTime)
};

/// A body that can hang on a joint, break, serve as a door or carry a turret.
struct AnchorableBody : EntityOfKind<EntityTypes::AnchorableBody, 70>, AnchorableBodyFields {
    static constexpr int32_t DYNAMICALLY_INITIALIZED = -1;

    Transform2D transform2D;
    DynamicBody dynamicBody;
    Health health;
    DoorState doorState;
    IncarnationNumber incarnationNumber;
    Padding<6> padding;

    DETRIX_ENTITY(AnchorableBodyFields, transform2D, dynamicBody, health, doorState, incarnationNumber)

    bool isDynamicallyInitialized() const { return idx == DYNAMICALLY_INITIALIZED; }
    const AnchorableBodyData& staticData(const Frame& f) const;
    /// Null for a body of the map.
    const GameBodyReference* gameBodyOut() const;
};

enum class MovingPlatformState : uint8_t { Waiting, MovingForwards, MovingBackwards };
QEL_ENUM_NAMES(MovingPlatformState, Waiting, MovingForwards, MovingBackwards)

struct MovingPlatformFields {
    /// From 0 at the start of its path to 1 at the end.
    FP unitPosition;
    int32_t frozenUntilFrame = 0;
    /// Its entry among the map's platforms.
    int16_t idx = 0;
    MovingPlatformState state{};
    bool triggeredToStart = false;
    bool triggeredToEnd = false;
    Padding<7> padding;

    DETRIX_FIELDS(unitPosition, state, triggeredToStart, triggeredToEnd, frozenUntilFrame, idx)
};

struct MovingPlatform : EntityOfKind<EntityTypes::MovingPlatform, 50>, MovingPlatformFields {
    Transform2D transform2D;
    DynamicBody dynamicBody;

    DETRIX_ENTITY(MovingPlatformFields, transform2D, dynamicBody)

    /// Adds a request and withdraws none.
    void trigger(MovingPlatformTriggerType type);
};

struct BulletTriggerFields {
    /// Its entry among the map's bullet triggers.
    int32_t idx = 0;
    Padding<4> padding;

    DETRIX_FIELDS(idx)
};

/// An area, such as a rope, that reacts to shots.
struct BulletTrigger : EntityOfKind<EntityTypes::BulletTrigger, 32>, BulletTriggerFields {
    Transform2D transform2D;
    DynamicBody dynamicBody;

    DETRIX_ENTITY(BulletTriggerFields, transform2D, dynamicBody)
};

} // namespace detrix
