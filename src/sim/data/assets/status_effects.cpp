/*
 * Turns effect options or strength ranges into the meter strengths of one hit, and scales them.
 * Absence is kept through each step: an unset effect stays None and does not become 0.
 */
#include "sim/data/assets/status_effects.h"

namespace detrix {
namespace {

template <class Effect>
FPOption strengthOf(const Option<Effect>& effect) {
    return effect ? some(effect.get().fillMeterPerHit) : None;
}

FPOption strengthAt(FP percentage, const FPRangeOption& range) {
    return range ? some(range.get().at(percentage)) : None;
}

FPOption scaled(FPOption strength, FP factor) { return strength ? some(strength.get() * factor) : None; }

} // namespace

WeaponEffects::WeaponEffects(FPOption shock, FPOption cold, FPOption fire)
    : shockEffect(shock), coldEffect(cold), fireEffect(fire) {}

// Reduces each effect to its strength and leaves the storing to the constructor above.
WeaponEffects::WeaponEffects(const ShockEffectOption& shock, const ColdEffectOption& cold, const FireEffectOption& fire)
    : WeaponEffects(strengthOf(shock), strengthOf(cold), strengthOf(fire)) {}

WeaponEffects::WeaponEffects(FP percentage, const FPRangeOption& shock, const FPRangeOption& cold,
                             const FPRangeOption& fire)
    : WeaponEffects(strengthAt(percentage, shock), strengthAt(percentage, cold), strengthAt(percentage, fire)) {}

// Returns a new value and leaves this one alone. Shock 10 with factor 0.5 becomes 5; an unset cold
// stays None whatever its factor.
WeaponEffects WeaponEffects::multiplied(FP shock, FP cold, FP fire) const {
    return {scaled(shockEffect, shock), scaled(coldEffect, cold), scaled(fireEffect, fire)};
}

} // namespace detrix
