#pragma once

#include "progression/base.h"
#include "records/quests/daily_quests.h"

namespace game::DailyQuestExts {

/// What the quest asks for, as a line of English.
std::string toString(const qel::replays::daily_quests::DailyQuest& quest);

} // namespace game::DailyQuestExts
