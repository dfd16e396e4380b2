#pragma once

#include "game/base.h"
#include "sim/data/match/match_results.h"
#include "sim/state/fwd.h"

namespace game {

/// A match as one line of JSON: the map, the mode, whether it ended, and with teams both scores and, once it ended, the
/// winning side ("A", "B" or "draw"); then every character in the scoreboard's order with the scoreboard's columns
/// (points, except in a Deathmatch, kills and deaths), whether it is a bot, its team, the ranged weapon that it holds
/// and those that it has done damage with.
std::string matchReportJson(std::string_view map, const Frame& f, const MatchResults& results, bool finished = true);

} // namespace game
