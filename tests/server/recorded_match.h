#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/json/json_node.h"
#include "records/matched/matched.h"
#include "server/base.h"
#include "sim/data/match/match_results.h"

namespace detrix {
class DetrixGame;
}

namespace server::testing {

/// A player of a started match and the matched message it was sent.
struct Joined {
    std::string userId;
    JsonNode matched;
};

/// A match that the server started, played to its end as clients play it: the matched message read by the client's
/// own reader, each player's join with its nonce, and the inputs of players who run about and shoot. The inputs are
/// recorded as the client's local recording keeps them.
struct RecordedMatch {
    /// The results of the match's end, as the client reports them.
    JsonNode results;
    detrix::MatchResults matchResults;
    /// Base64 of the gzipped tick blocks.
    std::string inputs;
    std::int32_t steps = 0;
    /// Seconds of real time that the steps take.
    std::int64_t seconds() const { return steps / 30 + 1; }

    /// The match-finished body: these results and inputs, no quest progress, and the match's map.
    JsonObject report(const JsonNode& matched) const;
};

/// `players` are all the players of one match; `seed` chooses their moves.
RecordedMatch recordMatch(const std::vector<Joined>& players, std::uint32_t seed = 1);
/// The same for the matched messages as the client has read them. `onEnd` sees the game once the match has ended
/// and a second has gone by, as the game's own recorder does.
RecordedMatch recordMatch(const std::vector<std::pair<std::string, qel::replays::matched::Matched>>& players,
                          std::uint32_t seed = 1, const std::function<void(const detrix::DetrixGame&)>& onEnd = {});

/// The matched message of `userId` in the launch of a campaign stage or a friend-service line.
inline RecordedMatch recordMatch(const std::string& userId, const JsonNode& matched, std::uint32_t seed = 1) {
    return recordMatch({{userId, matched}}, seed);
}

/// A copy of `node` with the member at the dot path `path` replaced by `value`.
JsonNode withMember(const JsonNode& node, std::string_view path, JsonNode value);

} // namespace server::testing
