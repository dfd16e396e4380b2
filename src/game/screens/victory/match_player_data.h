#pragma once

#include "game/base.h"
#include "platform/engine/scene/handle.h"
#include "sim/data/match/match_values.h"
#include "sim/state/fields/flat_option.h"
#include "sim/values/team.h"

namespace game {

class CharacterDataAsset;
class RangedWeaponDataAsset;

/// One player's row on the victory screen, as the match client hands it over (`VictoryScreen::MatchPlayerData`).
struct VictoryMatchPlayerData {
    std::uint32_t teamPoints = 0;
    std::int16_t kills = 0;
    std::uint16_t deaths = 0;
    bool isLocal = false;
    bool isBot = false;
    NullableTeam team;
    std::string name;
    Level level;
    Option<MMR> mmrOpt;
    Handle<CharacterDataAsset> characterData;
    std::vector<QGuid> skinItems;
    /// Null for none.
    Handle<RangedWeaponDataAsset> weapon;
    Option<std::int32_t> frameIndex;

    bool operator==(const VictoryMatchPlayerData& other) const;
    std::int32_t GetHashCode() const;
    /// "MatchPlayerData(teamPoints: 1, ..., skinItems: [a, b], ...)".
    std::string ToString() const;
};

/// The level of a bot that has no difficulty of its own: there is nothing to show for it.
inline constexpr std::uint32_t noBotDifficulty = 0xFFFF;

/// Whether a level label has a number to show; a bot's level is its difficulty.
constexpr bool hasShownLevel(Level level, bool isBot) { return !isBot || level.level != noBotDifficulty; }

/// The order of the rows, `detrix::standsAbove`'s, and stable.
void sortVictoryRows(std::vector<VictoryMatchPlayerData>& rows, bool hasTeams);
} // namespace game
