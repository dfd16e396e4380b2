#pragma once

#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/json/json_node.h"
#include "server/content/game_content.h"
#include "server/matchmaking/matchmaker.h"
#include "server/store/player_state.h"

namespace server {

/// The map a mode is played on: the first campaign stage of that mode; empty when no stage has it.
std::string mapForMode(const GameContent& content, std::string_view mode);
/// The modes that have a map, in the order of the campaign.
std::vector<std::string> playableModes(const GameContent& content);

/// The reply of each player of a planned match, as "matchmaking-matched" carries it under "response": the session
/// mode (a relay room named by a new id, or offline), then the whole matched match with every user and bot, the
/// player's own nonce and, in each user's entry, the SHA-256 of that user's nonce. Parties keep to one team where
/// they fit; bots fill the seats left. The options give the team size and the time limit.
std::vector<std::pair<std::string, JsonNode>> assembleMatch(const GameContent& content, const PlannedMatch& match,
                                                            const std::map<std::string, PlayerState>& players,
                                                            const MatchmakingOptions& options, std::mt19937_64& random);

} // namespace server
