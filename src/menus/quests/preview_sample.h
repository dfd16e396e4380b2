#pragma once

#include "menus/quests/daily_quests.h"

namespace menus::DailyQuestsSamples {

/// A player whose easy quest can be claimed, whose medium one is under way and whose hard one was claimed, with the
/// next refresh `refreshIn` seconds after `now`.
std::shared_ptr<GameState> state(UnixTime now, std::int64_t refreshIn);
/// Registers the missions bar's sample with the menus preview: "extended" opens the panel, "refresh" shows it past
/// the refresh time; collapsed by default.
void addPreviewSample();

} // namespace menus::DailyQuestsSamples
