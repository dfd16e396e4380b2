/*
 * Works out how cold slows its victim and how an ice cube soaks up damage, and prints fire
 * sources.
 */
#include "sim/state/records/effect_state.h"

#include "sim/data/assets/weapon_data.h"

namespace detrix {

// With multipliers of 0.9 for empty and 0.5 for full, a meter at a quarter gives 0.8. A meter of
// zero skips the blend and gives 1.
FP ColdEffectData::speedMultiplier(const EffectsData::ColdData& coldData) const {
    if (meter <= 0) return 1;
    return FPMath::lerp(coldData.speedMultiplierEmptyMeter, coldData.speedMultiplierFullMeter,
                        meter / coldData.maxMeter);
}

FP ColdEffectData::calculateDamage(FP damage, const EffectsData::ColdData& coldData,
                                   Option<Percentage> iceBlockAbsorption) {
    if (!frozenInIceCube()) return damage;
    const FP share = iceBlockAbsorption.getOrElse(coldData.damageAbsorbedByIceCube);
    // A cube with 30 health that meets 100 damage at a share of 0.5 absorbs 30 rather than 50, is
    // used up, and lets 70 through.
    const FP absorbed = FPMath::min(iceCubeHealth, damage * share);
    iceCubeHealth -= absorbed;
    return damage - absorbed;
}

std::string FireSource::ToString() const {
    const RangedWeaponData* asset = weapon.asset();
    return format("FireSource[{0}/{1}]", character, asset ? asset->guid : "invalid");
}

} // namespace detrix
