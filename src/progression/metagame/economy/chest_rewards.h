#pragma once

#include "progression/data/assets/game_config_sections.h"
#include "progression/metagame/economy/rewards.h"

namespace game {

struct ChestAndCount {
    GameConfigSections::Chest chest;
    std::int32_t count = 0;
    QEL_RECORD(ChestAndCount, chest, count)
};

/// One page of the chest reward screens.
struct RewardsWithMaybeChest {
    Option<ChestAndCount> maybeChest;
    Rewards rewards;
    QEL_RECORD(RewardsWithMaybeChest, maybeChest, rewards)
};

} // namespace game
