/*
 * Turns a record of relative changes into factors that can be multiplied in directly. The work is
 * done by default member initializers: `Technologies{values}` sets the first member, and the rest
 * are computed from it in order of declaration. `raised` and `lowered` decide whether a positive
 * change makes a factor larger or smaller, while amounts, types and switches are copied. The
 * results are a snapshot, so a later change to `values` does not reach them.
 */
#pragma once

#include "platform/lockstep/math/fp_math.h"
#include "sim/data/match/technology_values.h"
#include "sim/values/weapon_types.h"

namespace detrix {

/// A participant's technologies as the rules read them: a multiplier of 1 changes nothing.
/// `Technologies{values}` resolves a record.
struct Technologies {
    using Values = TechnologyValues;

    // Must stay the first member: the braces of `Technologies{values}` fill it, and each
    // initializer below reads it. A constructor or a private data member would end this form of
    // initialization.
    Values values;

    // The two changes multiply instead of adding up: 0.2 and 0.1 give 0.8 * 0.9 = 0.72, not 0.7. A
    // positive change makes the factor smaller, whatever the word speed suggests.
    FP reloadSpeedMultiplier =
        lowered(values.reloadSpeedMultiplierChange) * lowered(values.reloadSpeedMultiplierChangeOnCharacter);
    FP projectileSizeMultiplier = raised(values.projectileSizeMultiplierChange);
    // The three damage changes stay without the added 1, because `damageMultiplier` sums them
    // first and adds it once.
    FP bothDamageMultiplierChange = values.damageMultiplierChange;
    FP meleeDamageMultiplierChange = values.meleeDamageMultiplierChange;
    FP rangedDamageMultiplierChange = values.rangedDamageMultiplierChange;
    FP effectStrengthMultiplier = raised(values.effectStrengthMultiplierChange);
    // Taken over as it is, so its neutral value is 0 and not 1.
    FP lifeSteal = values.lifeSteal;
    FP healPercentageOfYourHPOnKill = values.healPercentageOfYourHPOnKill;
    FP moveSpeedMultiplier = raised(values.moveSpeedMultiplierChange);
    FP jumpHeightMultiplier = raised(values.jumpHeightMultiplierChange);
    FP wallJumpMultiplier = raised(values.wallJumpMultiplierChange);
    FP healthPickupMultiplier = raised(values.healthPickupMultiplierChange);
    FP healingMultiplier = raised(values.healingMultiplierChange);
    FP armoringMultiplier = raised(values.armoringMultiplierChange);
    // A positive change means less damage: 0.2 gives a factor of 0.8.
    FP receivedDamageMultiplier = lowered(values.receivedDamageMultiplierChange);
    FP rangeMultiplier = raised(values.rangeMultiplierChange);
    FP aoeRadiusMultiplier = raised(values.aoeRadiusMultiplierChange);
    FP projectileSpeedMultiplier = raised(values.projectileSpeedMultiplierChange);
    FP characterAbilityDurationMultiplier = raised(values.characterAbilityDurationMultiplierChange);
    FP characterAbilityCooldownMultiplier = lowered(values.characterAbilityCooldownMultiplierChange);
    FP characterAbilityStrengthMultiplier = raised(values.characterAbilityStrengthMultiplierChange);
    FP weaponXpGainMultiplier = raised(values.weaponXpGainMultiplierChange);
    FP headShotMultiplier = raised(values.headShotMultiplierChange);
    FP viewDistanceMultiplier = raised(values.viewDistanceMultiplierChange);
    // Kept from going below 0: a `reduceSpread` of 0.25 leaves 0.75, while 1.2 would give -0.2 and
    // becomes 0.
    FP rangedSpread = FPMath::max(lowered(values.reduceSpread), 0);
    FP bouncynessIncrease = values.bouncynessIncrease;
    /// A factor, despite its name.
    FP projectileLifetimeChange = raised(values.projectileLifetimeChange);
    FP abilityArmoringMultiplier = raised(values.armoringFromAbilityMultiplierChange);
    FP iceBlockExplosionRangeMultiplier = raised(values.iceBlockExplosionRangeMultiplierChange);
    FP iceWeaponEffectStrengthMultiplier = raised(values.iceWeaponEffectStrengthMultiplierChange);
    FP ghostAbilityRangeMultiplier = raised(values.ghostAbilityRangeMultiplierChange);
    // Copied without the added 1, unlike the multipliers around it, so no change reads as 0 here.
    FP lifeStealGhostMeleeMultiplier = values.lifeStealGhostMeleeMultiplierChange;
    FP ghostPassiveHealingMultiplier = raised(values.ghostPassiveHealingMultiplierChange);
    FP ghostMeleeRangeMultiplier = raised(values.ghostMeleeRangeMultiplierChange);
    FP ghostHealPercentOfOwnHealthOnAbilityActivate = values.ghostHealPercentOfOwnHealthOnAbilityActivate;
    FP turretMaxHealthMultiplier = raised(values.turretMaxHealthMultiplierChange);
    FP turretProjectileDamageMultiplier = raised(values.turretProjectileDamageMultiplierChange);
    FP turretProjectileSpeedMultiplier = raised(values.turretProjectileSpeedMultiplierChange);
    // Comes from a change of reload time, and a positive one shrinks the factor: 0.25 gives 0.75.
    FP turretReloadSpeedMultiplier = lowered(values.turretReloadTimeMultiplierChange);
    FP heatPerShotMultiplier = lowered(values.heatPerShotMultiplierChange);
    FP dashDamageMultiplier = raised(values.dashDamageMultiplierChange);
    FP dashDurationMultiplier = raised(values.dashDurationMultiplierChange);
    FP dashEnergyMultiplier = lowered(values.dashEnergyMultiplierChange);
    FP teleportDistanceMultiplier = raised(values.teleportDistanceMultiplierChange);
    // Also a plain copy, with 0 as its neutral value.
    FP reduceCooldownOnKill = values.reduceCooldownOnKillMultiplierChange;
    // For these three a higher resistance gives a smaller factor: 0.3 becomes 0.7.
    FP fireResistanceMultiplier = lowered(values.fireResistanceMultiplierChange);
    FP shockResistanceMultiplier = lowered(values.shockResistanceMultiplierChange);
    FP coldResistanceMultiplier = lowered(values.coldResistanceMultiplierChange);
    FP blackHoleEffectStrengthMultiplier = raised(values.blackHoleEffectStrengthMultiplierChange);
    FP activationRangeMultiplier = raised(values.activationRangeMultiplierChange);
    FP fireLizardAbilityDamageMultiplier = raised(values.fireLizardAbilityDamageMultiplierChange);
    FP fireLizardHealMultiplier = raised(values.fireLizardHealMultiplierChange);
    FP fireLizardRangeMultiplier = raised(values.fireLizardRangeMultiplierChange);
    // The extras are unsigned amounts and not factors, so they can only be zero or more.
    std::uint16_t extraMaxAmmo = values.extraMaxAmmo;
    std::uint16_t extraAmmoOnPickUp = values.extraAmmoOnPickUp;
    std::uint16_t extraMaxHealth = values.extraMaxHealth;
    std::uint16_t extraOverheal = values.extraOverheal;
    std::uint16_t extraMaxArmor = values.extraMaxArmor;
    std::uint16_t extraProjectiles = values.extraProjectiles;
    ThreeAType rangedWeaponProjectile = values.rangedWeaponProjectile;
    ThreeAType rangedWeaponImpact = values.rangedWeaponImpact;
    bool homingEffect = values.homingEffect;
    bool knockbackOnSelfEffect = values.knockbackOnSelfEffect;
    bool knockbackOnTargetEffect = values.knockbackOnTargetEffect;

    /// Changes nothing: for mobs, ownerless turrets and characters that are gone.
    static const Technologies& empty();

    FP damageMultiplier(DamageSourceRefCharacterType kind) const;

private:
    // A change of 0.15 gives 1.15, and a negative one of -0.15 gives 0.85.
    static constexpr FP raised(FP change) { return 1 + change; }
    // The mirror image of `raised`: 0.15 gives 0.85, -0.15 gives 1.15, and 0 gives 1 in both.
    static constexpr FP lowered(FP change) { return 1 - change; }
};

} // namespace detrix
