#pragma once

#include "sim/bots/bot_tactics.h"

namespace detrix {

/// Takes up the decision, if there is one, and steers along the path: writes the movement and jump, up and down.
void runBotMovement(const BotTick& bot, const Option<TacticalDecision>& decision);

} // namespace detrix
