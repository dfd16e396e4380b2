#pragma once

#include "core/fields/fields.h"
#include "progression/base.h"
#include "sim/data/match/match_values.h"

namespace game {

struct XP {
    std::uint32_t value = 0;
    QEL_RECORD(XP, value)

    XP operator+(XP other) const { return {value + other.value}; }
};

struct XpAndLevel {
    /// Earned within the current level.
    XP xp;
    /// What the current level costs in all.
    XP xpForNextLevel;
    Level level;
    QEL_RECORD(XpAndLevel, xp, xpForNextLevel, level)

    XP xpLeftToNextLevel() const { return {xpForNextLevel.value - xp.value}; }
};

/// What each level of a character or a weapon costs.
struct LevelFormula {
    /// The costs of the first levels.
    std::vector<std::uint16_t> hardcodedLevelXPs;
    /// The first level after those costs this, the next twice this, and so on.
    std::uint16_t xpForLevel = 100;
    QEL_FIELDS(hardcodedLevelXPs, xpForLevel)

    XpAndLevel apply(XP total) const;
};

} // namespace game
