#pragma once

#include <string_view>

#include "sim/values/game_mode.h"

namespace detrix {

/// The mode of a name that the server's matched message and the quests write ("team-deathmatch"); none for another.
/// Defender and the tutorial have no name.
Option<GameMode> gameModeNamed(std::string_view name);
/// The name that `gameModeNamed` reads as `mode`; none for Defender, the tutorial and a value outside the modes.
Option<std::string_view> gameModeName(GameMode mode);

} // namespace detrix
