/*
 * Describes as data what a swing, projectile, ray, thrown item, body or fire particle does.
 * Projectiles and rays share one base, so code that traces a shot can work through that base and
 * ask its virtual methods for the width and for reflections. The width takes two steps:
 * `calcSizeUnbounded` gives the attack's own width or none, and the free `calcSize` then applies
 * the smallest width of the configuration. Several raw fields have a twin method with a trailing
 * underscore that takes the technologies; read those fields through the method, or the
 * technologies are ignored.
 */
#pragma once

#include "sim/data/assets/damage_data.h"
#include "sim/data/assets/status_effects.h"
#include "sim/values/three_a.h"

namespace detrix {

using ImpactDataLinkOptionThree = ThreeA<ImpactDataLinkOption>;
using ImpactDataTargetNotRequiredLinkOptionThree = ThreeA<ImpactDataTargetNotRequiredLinkOption>;

/// What one shot or swing does.
struct AttackData : AssetObject {};

struct MeleeAttackData : AttackData {
    IntRange damage;
    FPRange force;
    DamageTypeDataLink damageType;

    QEL_FIELDS(inRange(damage, "0", "1000"), inRange(force, "0", "5000"), damageType)
};

// Carries nothing itself. It sets ranged attacks apart from melee ones while letting items, bodies
// and fire particles do without the range, impact and damage fields below.
struct RangedAttackData : AttackData {};

/// What projectiles and rays share: a path to trace and an impact at its end.
struct RangedAttackWithKnownRange : RangedAttackData {
    FP range;
    ByteOption bounceMaxTimes;
    /// Degrees.
    FPRange reflectionSpread;
    ImpactDataLinkOptionThree impactOnHitSomething;
    ImpactDataTargetNotRequiredLinkOptionThree impactOnMiss;
    ShockEffectOption shockEffect;
    ColdEffectOption coldEffect;
    FireEffectOption fireEffect;
    IntRange damage;
    FPRange force, techForce;
    DamageTypeDataLink damageType;
    /// The share of the range from which damage goes from `damageAtStart` to `damageAtEnd`.
    Percentage damageFalloffStartsAt;
    // A share of 1 is the full damage. With both ends left at 1 the falloff changes nothing,
    // wherever it starts.
    Percentage damageAtStart{1};
    Percentage damageAtEnd{1};
    FPOption headshotMultiplier;

    // The result is still an option, so a caller must be ready for an attack that has no impact
    // even after the technologies have been applied.
    const ImpactDataLinkOption& impactOnHitSomething_(const Technologies& techs) const;
    const ImpactDataTargetNotRequiredLinkOption& impactOnMiss_(const Technologies& techs) const;
    /// `techForce` when the technologies switch knockback on, else `force`.
    FPRange force_(const Technologies& techs) const;
    // Filled by position: the order shock, cold, fire has to match the order of the members in
    // `WeaponEffects`.
    WeaponEffects weaponEffects() const { return {shockEffect, coldEffect, fireEffect}; }

    /// The shot's own width after that share of its range; none for a ray.
    virtual FPOption calcSizeUnbounded(FP travelledFraction) const = 0;
    // Judges by the bounces so far and the technologies, not by the angle. The angle has its own
    // test in `shouldReflectAtAngle`, so a full answer needs both.
    virtual bool canReflect(std::int32_t timesBounced, const Technologies& techs) const = 0;
    virtual bool shouldReflectAtAngle(FP radians) const = 0;

    // The range divides the distance travelled; the forces push bodies.
    QEL_FIELDS(inRange(range, "0.1", "500"), bounceMaxTimes, reflectionSpread, impactOnHitSomething, impactOnMiss,
               shockEffect, coldEffect, fireEffect, inRange(damage, "0", "1000"), inRange(force, "0", "5000"),
               inRange(techForce, "0", "5000"), damageType, damageFalloffStartsAt, damageAtStart, damageAtEnd,
               headshotMultiplier)

protected:
    // Protected because it covers the bounce count alone; callers outside go through `canReflect`,
    // where each kind of shot decides for itself.
    bool hasBouncesLeft(std::int32_t timesBounced) const;
};

using RangedAttackForHandleImpact = RangedAttackWithKnownRange;
using RangedAttackForCalculateShot = RangedAttackWithKnownRange;

namespace RangedAttackForCalculateShotExts {
/// The width of a shot after that share of its range: never below the configuration's smallest, which a ray has.
FP calcSize(const RangedAttackForCalculateShot& attack, const GameConfig& gameConfig, FP percentTraveled,
            const Technologies& techs);
} // namespace RangedAttackForCalculateShotExts

struct ActivatesOnClick {
    /// After the holder's last shot, before a press can set the projectile off.
    Duration delay;

    QEL_FIELDS(delay)
};

struct HomingMissileData {
    FP range;
    /// Per second.
    Rotation turningSpeed;

    QEL_FIELDS(range, turningSpeed)
};

struct BlackHoleData {
    DamageOverTime damageOverTime;
    FP forceAtStart, forceAtEnd;
    FP forceRangeAtStart, forceRangeAtEnd;
    FP damageRangeAtStart, damageRangeAtEnd;

    // All three methods take the same travelled share, 0 at the start and 1 at the end of the
    // range, so the force, its reach and the damage reach can be read for one moment of the
    // flight.
    FP calcForce(FP travelledFraction) const;
    FP calcForceRange(FP travelledFraction) const;
    FP calcDamageRange(FP travelledFraction) const;

    QEL_FIELDS(damageOverTime, forceAtStart, forceAtEnd, forceRangeAtStart, forceRangeAtEnd, damageRangeAtStart,
               damageRangeAtEnd)
};

using ActivatesOnClickOption = Option<ActivatesOnClick>;
using HomingMissileDataOption = Option<HomingMissileData>;
using BlackHoleDataOption = Option<BlackHoleData>;

struct ProjectileAttackData final : RangedAttackWithKnownRange {
    FP gravity, drag, size, inheritVelocity;
    FPOption sizeAtRangeEnd;
    Percentage gravityStartsAtRange;
    FPRange speed;
    FPOption maxSpeed;
    Percentage bouncyness;
    Duration lifetime;
    bool destroyOnImpact = true;
    ActivatesOnClickOption activateOnClick;
    ImpactDataTargetNotRequiredLinkOptionThree impactOnBounce;
    BlackHoleDataOption blackHole;
    HomingMissileDataOption homingMissile;
    /// Used when the technologies switch homing on.
    HomingMissileData technologyHomingMissile;
    FPOption velocityForDestruction;
    FPOption activateIfEnemyInRange;

    FP calcSize(FP travelledFraction) const;
    FP bouncynessWithTechs(const Technologies& techs) const;
    const ImpactDataTargetNotRequiredLinkOption& impactOnBounce_(const Technologies& techs) const;

    FPOption calcSizeUnbounded(FP travelledFraction) const override;
    bool canReflect(std::int32_t timesBounced, const Technologies& techs) const override;
    // The angle never stops a projectile from reflecting, which leaves the decision to
    // `canReflect`.
    bool shouldReflectAtAngle(FP) const override { return true; }

    QEL_DERIVED_FIELDS(RangedAttackWithKnownRange, gravity, drag, inRange(size, "0", "5"), inheritVelocity,
                       sizeAtRangeEnd, gravityStartsAtRange, inRange(speed, "0", "500"), maxSpeed, bouncyness,
                       inRange(lifetime, "0", "60s"), destroyOnImpact, activateOnClick, impactOnBounce, blackHole,
                       homingMissile, technologyHomingMissile, velocityForDestruction, activateIfEnemyInRange)
};

struct InstantRayAttackData final : RangedAttackWithKnownRange {
    bool bounces = false;
    Rotation maxReflectionAngle = Rotation::degrees(180);

    // Having no width of its own makes a ray fall back to the configuration's smallest width in
    // `calcSize`.
    FPOption calcSizeUnbounded(FP) const override { return None; }
    bool canReflect(std::int32_t timesBounced, const Technologies& techs) const override;
    // The comparison is strict, so an angle equal to the maximum does not reflect. With a maximum
    // of 90 degrees, about 1.571 radians, a ray at 1.5 radians reflects and one at 1.6 does not.
    bool shouldReflectAtAngle(FP radians) const override { return maxReflectionAngle.radians > radians; }

    QEL_DERIVED_FIELDS(RangedAttackWithKnownRange, bounces, maxReflectionAngle)
};

// Derives from the plain ranged base, so it has no range, damage or impact of its own.
struct ItemAttackData final : RangedAttackData {
    ItemTypeDataLink item;
    FPRange velocityRange;
    bool setItemTimer = true;

    QEL_FIELDS(item, velocityRange, setItemTimer)
};

struct GameBodyAttackData final : RangedAttackData {
    GameBodyReferenceLink body;

    QEL_FIELDS(body)
};

struct FireParticleAttackData final : RangedAttackData {
    FPRange velocityRange;

    QEL_FIELDS(velocityRange)
};

} // namespace detrix
