#pragma once

#include "game/base.h"
#include "sim/data/match/match_results.h"
#include "sim/data/match/server_game_data.h"

namespace game {

/// A finished match as one line of JSON: the mode, both team scores, the winning side ("A", "B" or "draw") and each
/// user's points.
std::string matchReportJson(const IServerGameData& match, const MatchResults& results);

} // namespace game
