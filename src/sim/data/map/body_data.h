#pragma once

#include "sim/data/assets/body_config.h"
#include "sim/data/assets/damage_data.h"
#include "sim/data/map/effects.h"
#include "sim/data/map/game_mode_blacklist.h"
#include "sim/values/layers.h"
#include "sim/values/once_cache.h"

namespace detrix {

struct DoorData {
    Duration openDelay, automaticCloseDelay;

    QEL_FIELDS(openDelay, automaticCloseDelay)
};

enum class JointType : std::uint8_t { Revolute, Distance, DistanceLockedRotation, RevoluteWeak };
QEL_ENUM_NAMES(JointType, Revolute, Distance, DistanceLockedRotation, RevoluteWeak)

struct AngleLimits {
    bool stiff = true;
    FP strength = 1;
    Rotation from = Rotation::degrees(-20);
    Rotation to = Rotation::degrees(20);

    QEL_FIELDS(stiff, strength, from, to)
};

using DoorDataOption = Option<DoorData>;
using FPAngleLimitsOption = Option<AngleLimits>;

/// A crate, barrel, door or swing: a body that may hang on a joint, break and drop loot.
struct AnchorableBodyData {
    DoorDataOption maybeDoor;
    bool useAnchor = false;
    bool blocksVision = false;
    FPVector2 position;
    /// The joint, relative to `position`.
    FPVector2 anchor;
    JointType jointType{};
    FP jointStrength;
    FPAngleLimitsOption jointAngleLimitsOption;
    DynamicShapeConfig shape;
    Rotation rotation;
    /// Degrees per second.
    FP initialAngularVelocity;
    FP mass;
    PhysicsMaterialLink physicsMaterial;
    Layer layer;
    bool invulnerable = false;
    std::int32_t maxHP = 0;
    BodyMaterialTypeDataLink bodyMaterial;
    FPOption loseOneWayPlatformCollisionAngle;
    bool existsForCharacters = false;
    AOEDataOption aoeOnDestruction;
    RandomnessTableLink maybeLootOnDestroy;
    Effects onDestroyEffects;
    std::int32_t tag = 0;
    GameModeBlacklist gameModeBlacklist;

    /// The joint in the world, as it was at the first reading.
    FPVector2 initialPosition() const {
        return initialPosition_.get([this] { return position + anchor; });
    }
    /// As it was at the first reading.
    FP inertia() const {
        return inertia_.get([this] { return DynamicShapeConfigExts::getInertia(shape, mass); });
    }

    QEL_FIELDS(maybeDoor, useAnchor, blocksVision, position, anchor, jointType, jointStrength, jointAngleLimitsOption,
               shape, rotation, initialAngularVelocity, mass, physicsMaterial, layer, invulnerable, maxHP, bodyMaterial,
               loseOneWayPlatformCollisionAngle, existsForCharacters, aoeOnDestruction, maybeLootOnDestroy,
               onDestroyEffects, tag, gameModeBlacklist)

    // Empty in the map's data; the field list leaves them out.
    OnceCache<FPVector2> initialPosition_;
    OnceCache<FP> inertia_;
};

struct TurretData {
    struct Kestrum {
        FP armLength;
        RotationRange angleRange;
        /// Per second.
        Rotation angleSpeed;
        FP lockingRange = 10;
        RangedWeaponDataLink weapon;
        TeamOption team;
        Duration checkForLockEvery{30};

        FPVector2 armDirection() const { return {armLength, 0}; }
        FP sqrLockingRange() const { return lockingRange * lockingRange; }

        QEL_FIELDS(armLength, angleRange, angleSpeed, lockingRange, weapon, team, checkForLockEvery)
    };

    Kestrum kestrum;
    FPVector2 armBasePosition;
    /// The map body that carries the turret.
    IntOption maybeAnchorableBodyIndex;

    QEL_FIELDS(kestrum, armBasePosition, maybeAnchorableBodyIndex)
};

/// Rays that push a body away from what they meet, so that it hovers.
struct AvoiderData {
    struct RayData {
        FPVector2 direction;
        FPRange distance, force;

        FP minDistanceSqr() const { return distance.from * distance.from; }
        FP maxDistanceSqr() const { return distance.to * distance.to; }

        QEL_FIELDS(direction, distance, force)
    };

    struct Kestrum {
        std::vector<RayData> rays;
        bool acknowledgeRotation = false;

        QEL_FIELDS(rays, acknowledgeRotation)
    };

    Kestrum kestrum;
    FPVector2 rayBaseOffset;
    std::int32_t anchorableBodyIndex = 0;

    QEL_FIELDS(kestrum, rayBaseOffset, anchorableBodyIndex)
};

using TurretDataOption = Option<TurretData>;
using AvoiderKestrumOption = Option<AvoiderData::Kestrum>;

/// A body that weapons, abilities and map effects create during a match.
struct GameBodyReference final : AssetObject {
    AnchorableBodyData bodyData;
    TurretDataOption maybeTurret;
    AvoiderKestrumOption maybeAvoider;

    QEL_FIELDS(bodyData, maybeTurret, maybeAvoider)
};

/// A strip from a point of the world to a point of a body, which runs effects when it is shot.
struct BulletTriggerData {
    std::int32_t anchorableBodyIdx = 0;
    FPVector2 anchorOnWorld, anchorOnBody;
    /// Half the width.
    FP widthExtent;
    bool activateOnce = false;
    Effects effects;

    QEL_FIELDS(anchorableBodyIdx, anchorOnWorld, anchorOnBody, widthExtent, activateOnce, effects)
};

} // namespace detrix
