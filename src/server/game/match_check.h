#pragma once

#include <functional>

#include "server/content/game_content.h"
#include "server/content/json_fields.h"
#include "server/playback/match_playback.h"
#include "server/store/started_matches.h"

namespace server {

struct RouteContext;

/// What the server found when it played a reported match again, before the report's request runs.
struct MatchCheck {
    /// A refusal's code, and its reason for the log; no code when the report may be credited.
    std::string refusal, reason;
    /// Of the reporting player's nonce in the match.
    std::string nonceHash;
    PlayedMatch played;
};

/// The start of `matched`, the message that `userId` was sent, at `now`: its nonce kept only as its hash.
StartedMatch startedMatch(const std::string& userId, const JsonNode& matched, std::int64_t now);

/// Finds the match of a match-finished body by the nonce that `userId` joined it with in its "inputs", plays it from
/// the start that `findStart` gives, and compares what it gave with the body's "results". Throws `FieldException` for
/// a body without "inputs" or "results".
MatchCheck checkReportedMatch(const JsonFields& body, const std::string& userId, const MatchLimits& limits,
                              std::int32_t timeLimitFrames,
                              const std::function<Option<StartedMatch>(const std::string& nonceHash)>& findStart);

/// Refuses the report unless its check passed, its start is still uncredited and the match could have ended by now in
/// real time; then marks the start credited. Each refusal is logged and throws `RefusedException` with its code.
void requireCreditable(RouteContext& c);

/// Whether two match results hold the same scores and the same figures for the same players, in whatever order.
bool sameResults(const JsonNode& a, const JsonNode& b);

} // namespace server
