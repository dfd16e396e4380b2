/*
 * Works out values that depend on the map's settings, falling back on the game configuration where
 * the map sets none, and finds the `MapExtraData` that a map links.
 */
#include "sim/data/map/map_extra_data.h"

#include "sim/data/assets/game_config.h"
#include "sim/data/bots/bot_data.h"
#include "sim/values/fp_exts.h"

namespace detrix {

FPVector2 Deployment::dropshipPosition(std::int32_t clock, bool leftToRight) const {
    // Converting the clock first keeps the fraction: at frame 30 of 120 the ship has covered 0.25
    // of the way.
    const FP travelled = FP(clock) / total.frames;
    return leftToRight ? lerp(point1(), point2(), travelled) : lerp(point2(), point1(), travelled);
}

Duration MapExtraData::KestrumConfigureable::spawnInvincibility() const {
    return overridesInvincibilityLimit() ? overrideSpawnInvincibilityDuration.get()
                                         : gameConfig->playerSpawnInvincibilityDuration;
}

const BotDifficultyDataLink& MapExtraData::botDifficulty(Team team) const {
    // Checked first because the choice below would take any other value for team B.
    if (team != Team::A && team != Team::B) failUnknownValue("team", team);
    const auto& own = team == Team::A ? kestrumConfigureable.botLinkTeamA : kestrumConfigureable.botLinkTeamB;
    return own ? own.get() : kestrumConfigureable.gameConfig->defaultBotData;
}

const BotData& MapExtraData::getBotData(std::int32_t difficulty, Team team) const {
    const std::vector<BotDataLink>& bots = botDifficulty(team)->botDatas;
    // With five bots, difficulty 9 gives index 4 and -1 gives 0.
    const std::int32_t index = Math2::clamp(difficulty, 0, static_cast<std::int32_t>(bots.size()) - 1);
    return *bots[checkIndex(index, bots.size())];
}

const MapExtraData& MapExts::extras(const Map& map) {
    // The cast also gives null for an asset of another class, which ends in the same exception.
    const auto* extras = assetCast<MapExtraData>(map.userAsset.instance());
    if (!extras) fail<NullReferenceException>("The map '{0}' links no MapExtraData", map.name);
    return *extras;
}

} // namespace detrix
