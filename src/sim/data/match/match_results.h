/*
 * Holds the outcome of a match in two forms. One groups users by team, with scores and the
 * experience of each weapon, and can be written as JSON; a user's win follows from the team that
 * holds the id and a comparison of the two scores. The other is a flat table by id, without teams
 * or scores, that marks bots.
 */
#pragma once

#include "core/collections/dictionary.h"
#include "sim/values/duration.h"
#include "sim/values/links.h"
#include "sim/values/qguid.h"

namespace qel::lib {
// A declaration is enough for the return types below; code that calls those methods needs the full
// type.
class JsonObject;
}

namespace detrix {

/// How a match ended for its users, as the game server is told.
struct MatchResults {
    struct WeaponXps {
        Dictionary<RangedWeaponDataLink, std::uint32_t> map;

        JsonObject toJsonObj() const;
    };

    struct PlayerStats {
        std::uint32_t teamPoints = 0;
        CharacterDataLink character;
        Duration timeInMatch;
        WeaponXps weaponXPs;

        // None keeps the present experience, while a given but empty map replaces it. The other
        // fields are carried over.
        PlayerStats copy(const Option<WeaponXps>& maybeWeaponXPs) const {
            // Filled by position, so the order must follow the fields above.
            return {teamPoints, character, timeInMatch, maybeWeaponXPs.getOrElse(weaponXPs)};
        }
        JsonObject toJsonObj() const;
    };

    struct TeamResults {
        std::int16_t score = 0;
        Dictionary<QGuid, PlayerStats> map;

        JsonObject toJsonObj() const;
    };

    TeamResults teamA, teamB;

    Option<PlayerStats> getPlayerStats(QGuid userId) const;
    bool isWinner(QGuid userId) const;
    // Looks at the scores alone, so 0 to 0 is a draw too.
    bool isDraw() const { return teamA.score == teamB.score; }

    JsonObject toJsonObj() const;
};

/// What the result screens show of every character, bots included.
struct MatchResultsForKestrum {
    struct PlayerStats {
        std::uint32_t teamPoints = 0;
        CharacterDataLink character;
        RangedWeaponDataLinkOption maybeWeaponWithMaxXp;
        bool isBot = false;
    };

    Dictionary<QGuid, PlayerStats> players;
};

} // namespace detrix
