#pragma once

#include "sim/data/assets/status_effects.h"
#include "sim/state/fwd.h"
#include "sim/values/normalized.h"
#include "sim/values/three_a.h"
#include "sim/values/weapon_types.h"

namespace detrix {

using RangedAttackDataLinkThree = ThreeA<RangedAttackDataLink>;

/// How a weapon is paced and handled. What a shot or swing does is its `AttackData`.
struct WeaponData : AssetObject {
    struct Period {
        Duration time;

        Period operator*(FP factor) const { return {time * factor}; }

        QEL_FIELDS(time)
    };

    using KnockbackState = detrix::KnockbackState;

    /// What stands for the weapon when it lies on the ground.
    ItemTypeDataLink item;
    FP knockbackForceStanding, knockbackForceInAir;
    FP techKnockbackForceStanding, techKnockbackForceInAir;
    Period switchCooldown, _warmUp, _betweenAttacks, _afterUsage;
    /// A held button keeps attacking.
    bool automatic = false;

    virtual bool isMelee() const = 0;
    bool isRanged() const { return !isMelee(); }
    WeaponType type() const { return isMelee() ? WeaponType::Melee : WeaponType::Ranged; }

    /// The push on the attacker for each attack.
    FP knockback(KnockbackState state, const Technologies& techs) const;
    /// The multiplier does not apply to the weapon switch. `AttackFrame` has no period and throws.
    Duration periodFor(WaitType type, FP multiplier) const;

    // Waits of up to ten seconds; an attack waits a step at least.
    QEL_FIELDS(item, knockbackForceStanding, knockbackForceInAir, techKnockbackForceStanding, techKnockbackForceInAir,
               inRange(switchCooldown, "0", "10s"), inRange(_warmUp, "0", "10s"), inRange(_betweenAttacks, "1", "10s"),
               inRange(_afterUsage, "0", "10s"), automatic)
};

struct MeleeWeaponData final : WeaponData {
    enum class CastType : std::uint8_t { BoxCast, CircleCast };
    QEL_NESTED_ENUM_NAMES(CastType, BoxCast, CircleCast)

    CastType castType{};
    /// From the character's front edge.
    FPVector2 castOffset;
    FPVector2 boxcastExtents;
    FP circleCastRadius;
    MeleeAttackDataLink attack;
    ShockEffectOption shockEffect;
    ColdEffectOption coldEffect;
    FireEffectOption fireEffect;

    bool isMelee() const override { return true; }
    bool isBoxCast() const { return castType == CastType::BoxCast; }
    WeaponEffects weaponEffects() const { return {shockEffect, coldEffect, fireEffect}; }

    QEL_DERIVED_FIELDS(WeaponData, castType, castOffset, boxcastExtents, circleCastRadius, attack, shockEffect,
                       coldEffect, fireEffect)
};

struct RangedWeaponData final : WeaponData {
    enum class SpreadType : std::uint8_t { Random, Equal };
    QEL_NESTED_ENUM_NAMES(SpreadType, Random, Equal)

    FP heatPerShot, overheatAt;
    /// Per 60th of a second.
    FP heatCooldownPerFrameNormal, heatCooldownPerFrameOverheated;
    bool forceDropUponDeath = false;
    bool canBeReplaced = true;
    bool gainsXP = true;
    /// From the gun position, facing right at rotation 0.
    FPVector2 barrelOffset;
    std::uint16_t ammoPerShot = 1;
    std::uint16_t _startingClipSize = 0;
    std::uint16_t _clipSize = 0;
    RangedAttackDataLinkThree projectile;
    /// Shots in one attack, before technologies.
    IntRange projectiles;
    SpreadType spreadType{};
    Rotation spread, additionalSpreadPerProjectile;
    FP xpMultiplier = 0.5_fp;

    bool isMelee() const override { return false; }
    bool isStarterWeapon() const { return _clipSize == 0; }
    std::uint16_t startingClipSize(const Technologies& techs) const;
    std::uint16_t clipSize(const Technologies& techs) const;

    /// The attack that the technologies choose; null when that variant names none.
    const RangedAttackData* projectile_(const Technologies& techs) const;
    const RangedAttackData* projectile_(ThreeAType variant) const;

    FP calculateSpreadRadians(std::int32_t count, const Technologies& techs) const;
    /// A direction within the spread around `weaponAngle`. Always draws once.
    Normalized<FPVector2> randomDirection(RNGSession& rng, FP weaponAngle, std::int32_t count,
                                          const Technologies& techs) const;
    FPVector2 barrelOffset_(bool facingRight, FP weaponRotation) const;

    QEL_DERIVED_FIELDS(WeaponData, heatPerShot, overheatAt, heatCooldownPerFrameNormal, heatCooldownPerFrameOverheated,
                       forceDropUponDeath, canBeReplaced, gainsXP, barrelOffset, inRange(ammoPerShot, "0", "1000"),
                       _startingClipSize, _clipSize, projectile, inRange(projectiles, "1", "100"), spreadType, spread,
                       additionalSpreadPerProjectile, xpMultiplier)
};

} // namespace detrix
