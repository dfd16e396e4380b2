#include "progression/metagame/economy/level_formula.h"

#include "reactive/log/log.h"

namespace game {

XpAndLevel LevelFormula::apply(XP total) const {
    if (xpForLevel == 0) {
        vrk::Log::d().error("Invalid level formula");
        return {total, {999}, Level(0)};
    }
    const size_t listed = hardcodedLevelXPs.size();
    std::uint32_t left = total.value;
    for (std::uint32_t level = 0;; ++level) {
        const auto cost =
            static_cast<std::uint32_t>(level < listed ? hardcodedLevelXPs[level] : (level - listed + 1) * xpForLevel);
        if (left < cost) return {{left}, {cost}, Level(level)};
        left -= cost;
    }
}

} // namespace game
