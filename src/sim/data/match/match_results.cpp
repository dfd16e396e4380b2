/*
 * Writes a match's results as JSON and answers questions about one user. The JSON is built from
 * the inside out, each level calling `toJsonObj` on the one below: teams, players, weapon
 * experience. The lookups search team A before team B.
 */
#include "sim/data/match/match_results.h"

#include <algorithm>

#include "core/json/json_node.h"

namespace detrix {

JsonObject MatchResults::WeaponXps::toJsonObj() const {
    JsonObject json;
    // JSON keys are texts, so the weapon's guid stands for the link.
    for (const auto& [weapon, xp] : map) json.set(weapon.guid, xp);
    return json;
}

// A negative time is written as 0.
JsonObject MatchResults::PlayerStats::toJsonObj() const {
    return {{"teamPoints", teamPoints},
            {"character", character.guid},
            {"timeInMatchFrames", std::max(timeInMatch.frames, 0)},
            {"weaponXps", weaponXPs.toJsonObj()}};
}

JsonObject MatchResults::TeamResults::toJsonObj() const {
    JsonObject players;
    for (const auto& [id, stats] : map) players.set(id.asString(), stats.toJsonObj());
    return {{"score", score}, {"map", std::move(players)}};
}

JsonObject MatchResults::toJsonObj() const { return {{"teamA", teamA.toJsonObj()}, {"teamB", teamB.toJsonObj()}}; }

Option<MatchResults::PlayerStats> MatchResults::getPlayerStats(QGuid userId) const {
    for (const TeamResults* team : {&teamA, &teamB}) {
        // The caller gets a copy, which stays valid when the results change.
        if (const PlayerStats* stats = team->map.find(userId)) return some(*stats);
    }
    return None;
}

bool MatchResults::isWinner(QGuid userId) const {
    // Membership in team A settles the answer. At 3 to 3 neither side wins, and a user in no team
    // gets false.
    if (teamA.map.find(userId)) return teamA.score > teamB.score;
    return teamB.map.find(userId) && teamB.score > teamA.score;
}

} // namespace detrix
