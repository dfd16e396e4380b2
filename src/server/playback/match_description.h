#pragma once

#include "core/json/json_node.h"
#include "server/base.h"
#include "sim/data/match/runtime_config.h"
#include "sim/data/match/server_game_data.h"

namespace server {

/// A match as the server started it, in the simulation's own terms: who plays it, on which map and from which seed.
struct MatchDescription {
    detrix::IServerGameData::Ptr serverGameData;
    detrix::RuntimeConfig runtimeConfig;
};

/// The match of a matched message that the server sent ("gameModeWithTeams", "map", "rngSeed" and the overrides),
/// over the installed assets. Throws `FormatException` for a message that names what they do not hold.
MatchDescription describeMatch(const JsonNode& matched);

} // namespace server
