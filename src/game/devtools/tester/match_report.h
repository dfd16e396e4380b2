#pragma once

#include "game/base.h"
#include "sim/data/match/match_results.h"
#include "sim/state/fwd.h"

namespace game {

/// A finished match as one line of JSON: the map, the mode, both team scores, the winning side ("A", "B", "draw", or
/// none without teams) and every character, best first, with its points, kills and deaths, the ranged weapon that it
/// holds and those that it has done damage with.
std::string matchReportJson(std::string_view map, const Frame& f, const MatchResults& results);

} // namespace game
