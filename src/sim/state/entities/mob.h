/*
 * Holds what a mob remembers between frames: its movement, its attack phase and the effects on it.
 * Walkers and flyers keep their own state in one shared overlay, while the fields common to both
 * sit beside it. The small predicates at the end combine these fields, and those that need numbers
 * of the mob type read them through `data`. A frame has a single slot for a mob.
 */
#pragma once

#include "platform/lockstep/physics/body.h"
#include "platform/lockstep/physics/transform.h"
#include "sim/state/entities/entity.h"
#include "sim/state/records/damage.h"
#include "sim/state/records/effect_state.h"
#include "sim/state/records/weapon_state.h"

namespace detrix {

enum class WalkerState : uint8_t { Neutral, DelayBeforeCharge, Charging, Stopped };
QEL_ENUM_NAMES(WalkerState, Neutral, DelayBeforeCharge, Charging, Stopped)

struct MobStateWalker {
    int32_t nextJump = 0;
    WalkerState state{};
    Padding<3> padding;
    int32_t nextStateSwitch = 0;

    DETRIX_HASHED_FIELDS(449, nextJump, state, nextStateSwitch)
};

enum class FlyerState : uint8_t { Neutral, DelayBeforeDash, Dashing };
QEL_ENUM_NAMES(FlyerState, Neutral, DelayBeforeDash, Dashing)

struct MobStateFlyer {
    /// One of the map's mob paths, and a node of it.
    uint16_t pathIndex = 0;
    uint16_t nodeIndex = 0;
    FlyerState state{};
    Padding<3> padding;
    int32_t nextStateSwitch = 0;

    DETRIX_HASHED_FIELDS(457, pathIndex, nodeIndex, state, nextStateSwitch)

    MobStateFlyer() = default;
    // Starts `nextStateSwitch` at `neverFrame`, where the default constructor leaves 0, a time
    // that a running clock has already passed.
    MobStateFlyer(uint16_t pathIndex, uint16_t nodeIndex)
        : pathIndex(pathIndex), nodeIndex(nodeIndex), nextStateSwitch(neverFrame) {}

    /// The node that it is flying to.
    FPVector2 target(const Frame& f) const;
};

/// The class of the mob's data picks the view.
struct MobTypeState : Overlay<MobStateWalker, MobStateFlyer> {
    DETRIX_VIEWS(461, walker, flyer)

    MobStateWalker& walker() { return as<MobStateWalker>(); }
    // Both views lie on the same storage and nothing in it records which is in use, so a write
    // through one overwrites the other.
    MobStateFlyer& flyer() { return as<MobStateFlyer>(); }
    const MobStateWalker& walker() const { return as<MobStateWalker>(); }
    const MobStateFlyer& flyer() const { return as<MobStateFlyer>(); }
};

// `Nothing` is zero, so a new mob is not attacking.
enum class MobShootingState : int32_t { Nothing, Before, During, After };
QEL_ENUM_NAMES(MobShootingState, Nothing, Before, During, After)

/// Times are of the game clock.
struct MobFields {
    /// Where it was at `lastPositionRecordedAt`, to tell whether it is stuck.
    FPVector2 lastPosition;
    FPVector2 moveTarget;
    FP speedMultiplier;
    FP aim;
    MobTypeState typeState;
    WaitStateOption waitState;
    // Must be set before `sees`, `maxHp` or `isStandingStillWhileShooting` is called, since they
    // read through it.
    AssetRefMobData data;
    int32_t spawnedAt = 0;
    int32_t stunnedUntil = 0;
    int32_t lastTriggerActionId = 0;
    int32_t jumpStartedAt = 0;
    int32_t lastPositionRecordedAt = 0;
    int32_t attackingStateEndsAt = 0;
    MobShootingState attackingState{};
    uint16_t mobsToSpawn = 0;
    uint16_t spawnNextMobTimer = 0;
    uint8_t level = 0;
    bool touchingGround = false;
    bool isFacingRight = false;
    // From `attackingState` on, the members take 4 + 2 + 2 + 1 + 1 + 1 = 11 bytes, and these 5
    // make it 16.
    Padding<5> padding;

    DETRIX_FIELDS(touchingGround, spawnedAt, stunnedUntil, lastTriggerActionId, jumpStartedAt, lastPositionRecordedAt,
                  lastPosition, moveTarget, level, mobsToSpawn, spawnNextMobTimer, isFacingRight, data, typeState,
                  speedMultiplier, waitState, aim, attackingStateEndsAt, attackingState)
};

/// An attacker of the Defender mode.
struct Mob : EntityOfKind<EntityTypes::Mob, 1>, MobFields {
    Transform2D transform2D;
    DynamicBody dynamicBody;
    Health health;
    ColdEffectData coldEffectData;
    FireEffectData fireEffectData;
    ShockEffectData shockEffectData;

    // `componentOf` finds just the components listed here; one that is declared above but left out
    // would come back as null.
    DETRIX_ENTITY(MobFields, transform2D, dynamicBody, health, coldEffectData, fireEffectData, shockEffectData)

    /// Unlike a character, also at the very time at which the stun ends.
    bool isStunned(const Frame& f) const;
    bool isInIceCube() const { return coldEffectData.frozenInIceCube(); }
    // Looks at stun and ice alone; standing still while shooting is a separate test that callers
    // must make themselves.
    bool canMove(const Frame& f) const { return !isStunned(f) && !isInIceCube(); }
    void resetFireEffect() { fireEffectData = {}; }

    bool sees(FPVector2 point) const;
    FP maxHp() const;
    // A share, not a percentage: 50 of 200 gives 0.25. It is not clamped, so more hp than the
    // level's maximum gives a value above 1.
    FP healthPercentage() const { return FP(health.hp) / maxHp(); }

    bool isWaitingForShootingToStart() const { return attackingState == MobShootingState::Before; }
    bool isShooting() const { return attackingState == MobShootingState::During; }
    bool isWaitingAfterShooting() const { return attackingState == MobShootingState::After; }
    bool isStandingStillWhileShooting() const;
    FPVector2 barrel(const MobWeapon& weapon) const;
};

} // namespace detrix
