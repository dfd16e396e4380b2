/*
 * Picks the middle bot of the list: index 2 of five.
 */
#include "sim/data/bots/bot_data.h"

namespace detrix {

const BotDataLink& BotDifficultyData::default_() const { return botDatas[checkIndex(defaultIndex(), botDatas.size())]; }

} // namespace detrix
