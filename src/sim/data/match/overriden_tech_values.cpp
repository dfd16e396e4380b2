/*
 * Merges two sets of optional multipliers and writes a set over technology values. In a merge the
 * left side wins, value by value, so a chain runs from the strongest set to the weakest. Overrides
 * are whole multipliers while the technology values hold changes, so each is converted as it is
 * written.
 */
#include "sim/data/match/overriden_tech_values.h"

#include "sim/data/match/technology_values.h"

namespace detrix {

OverridenTechValues OverridenTechValues::operator|(const OverridenTechValues& fallback) const {
    // Filled by position with values of one type, so a swapped pair would compile unnoticed.
    return {projectileSpeedMultiplier | fallback.projectileSpeedMultiplier,
            damageMultiplier | fallback.damageMultiplier,
            meleeDamageMultiplier | fallback.meleeDamageMultiplier,
            effectStrengthMultiplier | fallback.effectStrengthMultiplier,
            moveSpeedMultiplier | fallback.moveSpeedMultiplier,
            receivedDamageMultiplier | fallback.receivedDamageMultiplier};
}

// A missing override leaves the technology's own change in place.
void OverridenTechValues::overrideTechs(TechnologyValues& values) const {
    const auto replace = [](Percentage& change, const PercentageOption& multiplier) {
        // A multiplier of 1.25 is stored as 0.25 and one of 0.8 as -0.2. Received damage cannot go
        // through here because its sign is turned: 0.8 is stored as 0.2.
        if (multiplier) change = Percentage(multiplier.get().percentage - 1);
    };
    replace(values.damageMultiplierChange, damageMultiplier);
    replace(values.meleeDamageMultiplierChange, meleeDamageMultiplier);
    replace(values.moveSpeedMultiplierChange, moveSpeedMultiplier);
    replace(values.effectStrengthMultiplierChange, effectStrengthMultiplier);
    replace(values.projectileSpeedMultiplierChange, projectileSpeedMultiplier);
    // Received damage is stored as a reduction.
    if (receivedDamageMultiplier)
        values.receivedDamageMultiplierChange = Percentage(1 - receivedDamageMultiplier.get().percentage);
}

} // namespace detrix
