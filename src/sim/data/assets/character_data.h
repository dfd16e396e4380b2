#pragma once

#include <vector>

#include "platform/lockstep/physics/shape.h"
#include "sim/state/fwd.h"
#include "sim/values/links.h"
#include "sim/values/optionals.h"

namespace detrix {

struct EffectsData;

struct CharacterShapeData {
    /// Half the height.
    FP height;
    FP headHeight, gunYOffset, gunXOffset, legLength;
    PolygonColliderLink shape;

    QEL_FIELDS(height, headHeight, gunYOffset, gunXOffset, legLength, shape)
};

struct CharacterData final : AssetObject {
    using ShapeData = CharacterShapeData;

    struct Health {
        std::uint16_t _max = 0;
        std::uint16_t _overheal = 0;

        std::uint16_t max(const Technologies& techs) const;
        std::uint16_t overheal(const Technologies& techs) const;
        std::uint16_t maxOver(const Technologies& techs) const;

        QEL_FIELDS(_max, _overheal)
    };

    struct Armor {
        std::uint16_t _max = 150;
        std::uint16_t _starting = 0;
        Percentage damageReduction{0.5_fp};

        std::uint16_t max(const Technologies& techs) const;

        QEL_FIELDS(_max, _starting, damageReduction)
    };

    ShapeData standing;
    PolygonColliderLink deadShape;
    FP speedMultiplier;
    CharacterPhysicsDataLink characterPhysics;
    /// Heights of the wall rays above the character's position, tried in this order.
    std::vector<FP> wallCheckRayStartYs;
    Health health;
    Armor armor;
    EffectsDataAssetLink effectsLink;
    MeleeWeaponDataLink meleeWeapon;
    FP weaponReloadSpeedMultiplier = 1;
    CharacterAbilityLink ability;
    BodyMaterialTypeDataLink bodyMaterial;

    /// The span of the wall rays, derived by `loaded`.
    FP wallCheckRayStartsMinY, wallCheckRayStartsMaxY, wallCheckBoxYOffset, wallCheckBoxYExtent;

    FP gunYOffset() const { return standing.gunYOffset; }
    const EffectsData& effects() const;

    void loaded() override;

    QEL_FIELDS(standing, deadShape, speedMultiplier, characterPhysics, wallCheckRayStartYs, health, armor, effectsLink,
               meleeWeapon, weaponReloadSpeedMultiplier, ability, bodyMaterial)
};

/// Movement tuning. Forces are accelerations: the controller multiplies them by `mass`.
struct CharacterPhysicsData final : AssetObject {
    struct JumpData {
        FP velocityY;
        FP velocityXFactor = 0.5_fp;
        FP velocityXClampAt, gravityScaleWhileHolding;
        FP directionChangeXVelocity, directionChangeXThreshold, wallJumpVelocityX;
        Duration minimalJumpDuration, holdJumpDuration;

        QEL_FIELDS(velocityY, velocityXFactor, velocityXClampAt, gravityScaleWhileHolding, directionChangeXVelocity,
                   directionChangeXThreshold, wallJumpVelocityX, minimalJumpDuration, holdJumpDuration)
    };

    FP maxForceMultiplier;
    /// Half the width.
    FP width;
    FP mass;
    /// Walking force for each unit of missing speed.
    FP walkingForceMultiplier;
    FP lowSpeedThreshold;
    FP maxWalkingForceAtLowSpeed, maxWalkingForce, maxStoppingForce;
    FP maxWalkingForceInAirAtLowSpeed, maxWalkingForceInAir;
    /// The air jump needs a vertical velocity above this.
    FP doubleJumpThresholdVelocity;
    FP wallSlideYForceMin, wallSlideYForceMax, wallSlideYForceMultiplierWhenSlidingTooFast, wallSlideMaxFallVelocity;
    /// Below this squared drift a standing character's position is locked.
    FP lockPositionSqrMagnitude;
    /// The walking speed.
    FP fastSpeed;
    /// The spring of legs, ledges and zip lines: speed per distance, its limit, force per missing speed, its limit.
    FP ladderSnappingSpeed, ladderYSpeed, ladderYForceMultiplier, ladderYMaxForce;
    /// Scales the reaction on bodies under the feet.
    FP bodyForceMultiplier;
    FP wallCheckRayLength = 1.5_fp;
    /// A surface tilted further than this from the vertical is no wall.
    Rotation wallCheckMaxAngle;
    JumpData jump;
    /// The share of the ground's vertical velocity that a jump keeps.
    FP jumpSurfaceVelocityYMultiplier = 1;
    bool allowDoubleJumping = false;
    JumpData secondJump;
    FPVector2 ledgeGrabBoxcastOffset, ledgeGrabBoxcastExtents;
    FPVector2 ledgeOneWayBoxcastOffset, ledgeOneWayBoxcastExtents;

    QEL_FIELDS(maxForceMultiplier, width, mass, walkingForceMultiplier, lowSpeedThreshold, maxWalkingForceAtLowSpeed,
               maxWalkingForce, maxStoppingForce, maxWalkingForceInAirAtLowSpeed, maxWalkingForceInAir,
               doubleJumpThresholdVelocity, wallSlideYForceMin, wallSlideYForceMax,
               wallSlideYForceMultiplierWhenSlidingTooFast, wallSlideMaxFallVelocity, lockPositionSqrMagnitude,
               fastSpeed, ladderSnappingSpeed, ladderYSpeed, ladderYForceMultiplier, ladderYMaxForce,
               bodyForceMultiplier, wallCheckRayLength, wallCheckMaxAngle, jump, jumpSurfaceVelocityYMultiplier,
               allowDoubleJumping, secondJump, ledgeGrabBoxcastOffset, ledgeGrabBoxcastExtents,
               ledgeOneWayBoxcastOffset, ledgeOneWayBoxcastExtents)
};

} // namespace detrix
