#pragma once

#include "game/metagame/win_status.h"

/// The match as the test channel (`vrk::TestChannel`) reports it; nothing while the channel is closed. The state part
/// "match" holds "state" ("loading", "playing" or "ended"), "result" ("Won", "Lost" or "Draw" once ended, else null)
/// and "tutorialStep" (the step of the match's tutorial as {"step": its index, "ended": whether it is done}, or null).
/// The events are "matchLoading", "matchStarted", "tutorialStep" {"step", "ended"} and "matchEnded" {"result"}.
namespace game::MatchChannel {

void loading();
void started();
void tutorialStep(std::int32_t step, bool ended);
/// None where the player's result could not be found.
void ended(Option<MatchFinished::WinStatus> result);
/// The match is gone: the part goes.
void over();

} // namespace game::MatchChannel
