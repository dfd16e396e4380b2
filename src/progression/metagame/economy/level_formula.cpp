/*
 * Converts total experience into a level, the progress within it and its cost, using
 * detrix::credit::levelOf.
 */
#include "progression/metagame/economy/level_formula.h"

#include "reactive/log/log.h"
#include "sim/values/match_credit.h"

namespace game {

XpAndLevel LevelFormula::apply(XP total) const {
    const auto reached = detrix::credit::levelOf(hardcodedLevelXPs, xpForLevel, total.value);
    // Callers get a result even without a level: level 0, with the whole total as progress.
    if (!reached) {
        vrk::Log::d().error("Invalid level formula");
        return {total, {999}, Level(0)};
    }
    // Costs of 16 bits keep every level's cost within 32.
    return {{reached.get().xpInLevel}, {std::uint32_t(reached.get().levelCost)}, Level(reached.get().level)};
}

} // namespace game
