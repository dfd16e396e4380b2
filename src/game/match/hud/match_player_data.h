#pragma once

#include "game/screens/victory/match_player_data.h"

namespace game {

/// One player's row on the scoreboard and the finish screens: the victory screen's.
using MatchPlayerData = VictoryMatchPlayerData;

} // namespace game
