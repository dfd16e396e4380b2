#pragma once

#include <array>
#include <string>
#include <vector>

#include "server/content/json_fields.h"
#include "server/store/player_state.h"

namespace server {

/// What a finished match gives one player by its client's results: the outcome from the teams' scores and the
/// player's own figures.
struct MatchClaim {
    /// 0 won, 1 draw, 2 lost; a player in neither team lost, until the match played again tells that it came first in
    /// a mode without teams, whose results hold no teams.
    std::size_t outcome = 2;
    bool inResults = false;
    /// The player's time in the match, 60 a second.
    std::uint32_t frames = 0;
    std::uint32_t teamPoints = 0;
    std::string character;
    std::vector<std::pair<std::string, std::uint32_t>> weaponXps;
    /// The most players that one team lists.
    std::size_t largestTeam = 0;
    /// Easy, medium, hard: the quests' progress after the match, as the client counted it from the stored one.
    std::array<std::uint32_t, 3> questProgress{};
};

/// Reads the match-finished body of `userId`'s client; a malformed one fails its field.
MatchClaim readMatchClaim(const JsonFields& body, const std::string& userId);

/// Refuses with "implausible-result" a claim beyond what a match can give: longer than the longest mode (or the
/// server's own time limit, `timeLimitFrames`, when set) with its margin, a team above the seats of a team, or more
/// points or weapon experience than its minutes allow.
void requirePlausible(const MatchLimits& limits, std::int32_t timeLimitFrames, const MatchClaim& claim);

/// Refuses with "implausible-result" quest progress beyond what the claim's minutes allow, for a report whose match
/// the server could not play again: a quest of winning moves only on a win, the claim's outcome.
void requirePlausibleQuests(const MatchLimits& limits, const MatchClaim& claim, const PlayerState& state);

} // namespace server
