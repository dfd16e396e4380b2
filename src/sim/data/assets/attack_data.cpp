/*
 * Answers what a ranged attack does at a given point of its flight, combining the asset's figures
 * with the technologies in force. Force, ranges and size are blended over the travelled fraction,
 * while technologies select the impact, replace the knockback and add bounce.
 */
#include "sim/data/assets/attack_data.h"

#include "sim/data/assets/game_config.h"
#include "sim/data/match/technologies.h"

namespace detrix {

const ImpactDataLinkOption& RangedAttackWithKnownRange::impactOnHitSomething_(const Technologies& techs) const {
    return impactOnHitSomething[techs.rangedWeaponImpact];
}

const ImpactDataTargetNotRequiredLinkOption& RangedAttackWithKnownRange::impactOnMiss_(
    const Technologies& techs) const {
    return impactOnMiss[techs.rangedWeaponImpact];
}

FPRange RangedAttackWithKnownRange::force_(const Technologies& techs) const {
    // The technology replaces the force outright; the two ranges are not added.
    return techs.knockbackOnTargetEffect ? techForce : force;
}

bool RangedAttackWithKnownRange::hasBouncesLeft(std::int32_t timesBounced) const {
    // No limit set means endless bounces. With a limit of 3, counts 0 to 2 pass and 3 does not.
    return bounceMaxTimes.isNone() || timesBounced < bounceMaxTimes.get();
}

FP BlackHoleData::calcForce(FP travelledFraction) const {
    // Fraction 0 gives the start value and 1 the end value: from 10 to 30, a fraction of 0.25
    // gives 15.
    return FPMath::lerp(forceAtStart, forceAtEnd, travelledFraction);
}

FP BlackHoleData::calcForceRange(FP travelledFraction) const {
    return FPMath::lerp(forceRangeAtStart, forceRangeAtEnd, travelledFraction);
}

FP BlackHoleData::calcDamageRange(FP travelledFraction) const {
    return FPMath::lerp(damageRangeAtStart, damageRangeAtEnd, travelledFraction);
}

FP ProjectileAttackData::calcSize(FP travelledFraction) const {
    return sizeAtRangeEnd ? FPMath::lerp(size, sizeAtRangeEnd.get(), travelledFraction) : size;
}

FP ProjectileAttackData::bouncynessWithTechs(const Technologies& techs) const {
    return bouncyness.percentage + techs.bouncynessIncrease;
}

const ImpactDataTargetNotRequiredLinkOption& ProjectileAttackData::impactOnBounce_(const Technologies& techs) const {
    return impactOnBounce[techs.rangedWeaponImpact];
}

FPOption ProjectileAttackData::calcSizeUnbounded(FP travelledFraction) const {
    return some(calcSize(travelledFraction));
}

bool ProjectileAttackData::canReflect(std::int32_t timesBounced, const Technologies& techs) const {
    // The sum decides, so a technology can make a projectile without bouncyness of its own
    // reflect, but the bounce limit still holds.
    return bouncynessWithTechs(techs) > 0 && hasBouncesLeft(timesBounced);
}

bool InstantRayAttackData::canReflect(std::int32_t timesBounced, const Technologies& techs) const {
    return (bounces || techs.bouncynessIncrease > 0) && hasBouncesLeft(timesBounced);
}

FP RangedAttackForCalculateShotExts::calcSize(const RangedAttackForCalculateShot& attack, const GameConfig& gameConfig,
                                              FP percentTraveled, const Technologies& techs) {
    const FPOption size = attack.calcSizeUnbounded(percentTraveled);
    if (!size) return gameConfig.instantHitCheckCircleSize;
    // The minimum is applied after the multiplier: a size of 0.2 times 1.5 is 0.3, which a minimum
    // of 0.5 raises to 0.5. Attacks without a size take the minimum as it is, unscaled.
    return FPMath::max(size.get() * techs.projectileSizeMultiplier, gameConfig.instantHitCheckCircleSize);
}

} // namespace detrix
