#pragma once

#include "game/screens/victory/match_player_data.h"

namespace game {

/// One player's row on the scoreboard and the finish screens: the victory screen's.
using MatchPlayerData = VictoryMatchPlayerData;

/// The level of a bot that has no difficulty of its own: there is nothing to show for it.
inline constexpr std::uint32_t noBotDifficulty = 0xFFFF;

/// Whether a level label has a number to show; a bot's level is its difficulty.
constexpr bool hasShownLevel(Level level, bool isBot) { return !isBot || level.level != noBotDifficulty; }

} // namespace game
