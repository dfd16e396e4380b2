/*
 * Describes a mob as read-only tuning: a base with the stats and behaviours that walkers and
 * flyers share, and one final type for each of the two. Behaviours that a mob may lack are held as
 * options, so an unset one differs from one whose numbers are zero. Stats are stored for level 0,
 * and the level is passed in on each call, because one asset serves mobs of different levels.
 */
#pragma once

#include "sim/data/assets/body_config.h"
#include "sim/data/assets/damage_data.h"
#include "sim/data/assets/status_effects.h"
#include "sim/data/map/mob_spawner.h"

namespace detrix {

struct MobWeapon {
    RangedWeaponDataLink weapon;
    FP detectionRange;
    Rotation addToAimEveryFrame;
    /// For a mob that faces right.
    FPVector2 barrelOffset;
    DurationRange shootingDuration, standStillBeforeShooting, waitAfterShooting;
    bool standStillWhileShooting = false;

    // Squared so that it can be compared with a squared distance, which spares the square root.
    FP sqrDetectionRange() const { return detectionRange * detectionRange; }

    QEL_FIELDS(weapon, detectionRange, addToAimEveryFrame, barrelOffset, shootingDuration, standStillBeforeShooting,
               waitAfterShooting, standStillWhileShooting)
};

using MobWeaponOption = Option<MobWeapon>;

struct MobData : AssetObject {
    struct Aura {
        /// 0 switches the aura off.
        FP radius;
        /// Per second.
        FP heal;
        // A factor, so 1 is the neutral value: an aura that sets just `radius` and `heal` leaves
        // speed as it is.
        FP speedMultiplier = 1;

        QEL_FIELDS(radius, heal, speedMultiplier)
    };

    // Shared by the spawns for lifetime, death and while alive. One roll of the linked table
    // appends at most one mob, so a group takes one roll per mob, and the same kind can come up
    // more than once.
    struct SpawnMobs {
        UShortRange mobsSpawned;
        MobSpawner::ScatterData positionScatter;
        MobSpawnerMobWeightsTableLink tableLink;

        QEL_FIELDS(mobsSpawned, positionScatter, tableLink)
    };
    using SpawnMobsOption = Option<SpawnMobs>;

    // The spawn is an option of its own, so a mob can have a limited lifetime without leaving
    // others behind. It is also separate from `MobData::spawnOnDeath`.
    struct Lifetime {
        Duration lifetime;
        SpawnMobsOption spawnOnLifetime;

        QEL_FIELDS(lifetime, spawnOnLifetime)
    };
    using LifetimeOption = Option<Lifetime>;

    // `spawnMobs` is required here, unlike in `Lifetime`: a mob that spawns nothing leaves the
    // whole struct unset.
    struct SpawnWhileAlive {
        SpawnMobs spawnMobs;
        DurationRange initialDelay, betweenSpawns;

        QEL_FIELDS(spawnMobs, initialDelay, betweenSpawns)
    };
    using SpawnWhileAliveOption = Option<SpawnWhileAlive>;

    struct MeleeOnContact {
        FP contactRadius = 1;
        Duration inactionAfterMelee{30};
        IntRange damage{20};
        FP hitVelocityOnDirection = 20;
        FP hitVelocityUp = 20;
        ShockEffectOption shockEffect;
        ColdEffectOption coldEffect;
        FireEffectOption fireEffect;

        // Picks the constructor that takes effect options: a set effect passes on its
        // `fillMeterPerHit`, an unset one becomes None.
        WeaponEffects weaponEffects() const { return {shockEffect, coldEffect, fireEffect}; }

        QEL_FIELDS(contactRadius, inactionAfterMelee, damage, hitVelocityOnDirection, hitVelocityUp, shockEffect,
                   coldEffect, fireEffect)
    };
    using MeleeOnContactOption = Option<MeleeOnContact>;

    DynamicBodyConfig body;
    FP speed;
    std::int32_t hp = 0;
    /// What each level adds, as a share of the value at level 0.
    FP mobLevelHpMultiplier = 1, mobLevelSpeedMultiplier = 1;
    PhysicsMaterialLink stunnedMaterial;
    Duration stunDuration;
    std::int32_t coreDamage = 1;
    bool seesBehind = false;
    /// A mob that has not covered this distance horizontally within `stuckThresholdTime` dies.
    FP stuckThresholdDistance;
    Duration stuckThresholdTime;
    FPOption dieWhenInRange;
    AOEDataOption aoeOnDeath;
    EffectsDataAssetLink effectsLink;
    Percentage coinChanceOnDeath{1};
    UShortRange coinValueOnDeath;
    MobWeaponOption weaponOption;
    Aura aura;
    LifetimeOption lifetime;
    SpawnMobsOption spawnOnDeath;
    SpawnWhileAliveOption spawnWhileAlive;
    MeleeOnContactOption meleeOnContact;

    // Static, so it works on whatever base value and multiplier it is given. It rounds to a whole
    // number, while `speedAtLevel` keeps the fraction.
    static std::int32_t valueAtLevel(std::int32_t initial, std::uint8_t level, FP multiplier);
    // With hp 50 and the default multiplier 1, levels 0, 1 and 2 give 50, 100 and 150: growth is
    // linear, not compounded.
    std::int32_t hpAtLevel(std::uint8_t level) const { return valueAtLevel(hp, level, mobLevelHpMultiplier); }
    FP speedAtLevel(std::uint8_t level) const;
    FP sqrStuckThresholdDistance() const { return stuckThresholdDistance * stuckThresholdDistance; }
    // `effectsLink` must name an asset before this is called. The reference points into that
    // asset, so mobs with the same link read the same data.
    const EffectsData& effects() const;

    // Repeats the data members declared above, so a new member has to be added in both places.
    QEL_FIELDS(body, speed, hp, mobLevelHpMultiplier, mobLevelSpeedMultiplier, stunnedMaterial, stunDuration,
               coreDamage, seesBehind, stuckThresholdDistance, stuckThresholdTime, dieWhenInRange, aoeOnDeath,
               effectsLink, coinChanceOnDeath, coinValueOnDeath, weaponOption, aura, lifetime, spawnOnDeath,
               spawnWhileAlive, meleeOnContact)
};

struct MobDataWalker final : MobData {
    struct ChargeAttack {
        FPVector2 detectionZoneExtents{10, 5};
        Duration delayBeforeCharge{60};
        Duration chargeDuration{300};
        FP chargeVelocity = 20;

        QEL_FIELDS(detectionZoneExtents, delayBeforeCharge, chargeDuration, chargeVelocity)
    };
    using ChargeAttackOption = Option<ChargeAttack>;

    // Used both for jumps triggered by range and for repeated jumps. Each use holds its own copy,
    // so the two can be tuned apart.
    struct JumpSettings {
        Percentage jumpProbability{1};
        DurationRange jumpInterval{Duration{60}};
        RotationRange angle{Rotation::degrees(45)};
        FPRange strength{20};

        QEL_FIELDS(jumpProbability, jumpInterval, angle, strength)
    };
    using JumpSettingsOption = Option<JumpSettings>;

    struct JumpWhenInRange {
        FP range;
        JumpSettings jumpSettings;

        QEL_FIELDS(range, jumpSettings)
    };
    using JumpWhenInRangeOption = Option<JumpWhenInRange>;

    ChargeAttackOption chargeAttack;
    JumpWhenInRangeOption jumpWhenInRange;
    JumpSettingsOption jumpRepeatedly;
    FPOption stopWhenInRange;

    QEL_DERIVED_FIELDS(MobData, chargeAttack, jumpWhenInRange, jumpRepeatedly, stopWhenInRange)
};

struct MobDataFlyer final : MobData {
    struct DashAttack {
        FP detectionRange = 5;
        FP dashForce = 20;
        PhysicsMaterialLink bouncyMaterial;
        Duration delayBeforeDash{60};
        Duration dashDuration{120};

        QEL_FIELDS(detectionRange, dashForce, bouncyMaterial, delayBeforeDash, dashDuration)
    };
    using DashAttackOption = Option<DashAttack>;

    FP wayPointSwitchDistance;
    Duration targetDecisionPeriod{60};
    // Two separate options: either radius can be set without the other.
    FPOption flyTowardsCharacterRadius, keepAwayFromCharacterRadius;
    DashAttackOption dashAttack;

    FP sqrWayPointSwitchDistance() const { return wayPointSwitchDistance * wayPointSwitchDistance; }

    // Naming `MobData` first brings in the base's fields, so just the flyer's own are listed.
    QEL_DERIVED_FIELDS(MobData, wayPointSwitchDistance, targetDecisionPeriod, flyTowardsCharacterRadius,
                       keepAwayFromCharacterRadius, dashAttack)
};

} // namespace detrix
