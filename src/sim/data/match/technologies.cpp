/*
 * Supplies the shared neutral record and the damage factor for each kind of source.
 */
#include "sim/data/match/technologies.h"

namespace detrix {

const Technologies& Technologies::empty() {
    static constexpr Technologies unchanged{};
    return unchanged;
}

FP Technologies::damageMultiplier(DamageSourceRefCharacterType kind) const {
    // Changes add up before they multiply: 0.1 and 0.2 give 1.3.
    const FP both = 1 + bothDamageMultiplierChange;
    if (kind == DamageSourceRefCharacterType::Ranged) return both + rangedDamageMultiplierChange;
    if (kind == DamageSourceRefCharacterType::Melee) return both + meleeDamageMultiplierChange;
    return both;
}

} // namespace detrix
