#pragma once

#include "sim/data/match/keyed_list.h"
#include "sim/values/duration.h"
#include "sim/values/links.h"
#include "sim/values/qguid.h"

namespace qel::lib {
class JsonObject;
}

namespace detrix {

/// How a match ended for its users, as the game server is told.
struct MatchResults {
    struct WeaponXps {
        KeyedList<RangedWeaponDataLink, std::uint32_t> map;

        JsonObject toJsonObj() const;
        bool operator==(const WeaponXps&) const = default;
    };

    struct PlayerStats {
        std::uint32_t teamPoints = 0;
        CharacterDataLink character;
        Duration timeInMatch;
        WeaponXps weaponXPs;

        PlayerStats copy(const Option<WeaponXps>& maybeWeaponXPs) const {
            return {teamPoints, character, timeInMatch, maybeWeaponXPs.getOrElse(weaponXPs)};
        }
        JsonObject toJsonObj() const;
        bool operator==(const PlayerStats&) const = default;
    };

    struct TeamResults {
        std::int16_t score = 0;
        KeyedList<QGuid, PlayerStats> map;

        JsonObject toJsonObj() const;
        bool operator==(const TeamResults&) const = default;
    };

    TeamResults teamA, teamB;

    Option<PlayerStats> getPlayerStats(QGuid userId) const;
    bool isWinner(QGuid userId) const;
    bool isDraw() const { return teamA.score == teamB.score; }

    JsonObject toJsonObj() const;
    bool operator==(const MatchResults&) const = default;
};

/// What the result screens show of every character, bots included.
struct MatchResultsForKestrum {
    struct PlayerStats {
        std::uint32_t teamPoints = 0;
        CharacterDataLink character;
        RangedWeaponDataLinkOption maybeWeaponWithMaxXp;
        bool isBot = false;

        bool operator==(const PlayerStats&) const = default;
    };

    KeyedList<QGuid, PlayerStats> players;

    bool operator==(const MatchResultsForKestrum&) const = default;
};

} // namespace detrix
