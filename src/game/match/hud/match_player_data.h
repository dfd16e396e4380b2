#pragma once

#include "game/base.h"
#include "platform/engine/scene/handle.h"
#include "sim/data/match/match_values.h"
#include "sim/state/fields/flat_option.h"
#include "sim/state/fwd.h"
#include "sim/values/qguid.h"

namespace game {

class CharacterDataAsset;
class RangedWeaponDataAsset;

/// One player's row on the scoreboard and the finish screens.
struct MatchPlayerData {
    std::uint32_t teamPoints = 0;
    std::int16_t kills = 0;
    std::uint16_t deaths = 0;
    bool isLocal = false, isBot = false;
    NullableTeam team;
    std::string name;
    Level level;
    Option<MMR> mmrOpt;
    Handle<CharacterDataAsset> characterData;
    std::vector<QGuid> skinItems;
    Option<Handle<RangedWeaponDataAsset>> weapon;
    Option<std::int32_t> frameIndex;
    QEL_RECORD(MatchPlayerData, teamPoints, kills, deaths, isLocal, isBot, team, name, level, mmrOpt, characterData,
               skinItems, weapon, frameIndex)
};

} // namespace game
