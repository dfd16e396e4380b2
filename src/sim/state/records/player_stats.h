#pragma once

#include "platform/lockstep/math/fp.h"
#include "sim/state/fields/field_list.h"
#include "sim/state/fwd.h"
#include "sim/values/links.h"

namespace detrix {

struct WeaponXP {
    AssetRefRangedWeaponData weapon;
    Padding<4> padding;
    FP xp;

    DETRIX_HASHED_FIELDS(223, weapon, xp)

    /// Rounded, and never negative.
    uint32_t xpU() const;
};

/// What one character has achieved in the match.
struct PlayerStats {
    FP score;
    int16_t kills = 0;
    uint16_t deaths = 0;
    uint16_t wins = 0;
    /// Its meaning depends on the mode.
    uint16_t counter1 = 0;
    /// Filled from the front, one entry for each weapon.
    FixedArray<WeaponXP, 27> weaponXPs;

    DETRIX_HASHED_FIELDS(227, kills, deaths, wins, score, counter1, weaponXPs)

    /// The score, rounded, and never negative.
    uint32_t teamPointsUInt() const;
    uint16_t harvestTokens() const { return counter1; }
    void setHarvestTokens(uint16_t tokens) { counter1 = tokens; }

    void addWeaponXP(const RangedWeaponData& weapon, FP damage, const Technologies& techs);
};

} // namespace detrix
