/*
 * Gives a victory row its value semantics, its text form and its place in the table. Equality and
 * hash cover the same thirteen fields, so a field added to one has to be added to the other, or
 * equal rows could hash differently. Sorting leaves the ranking rule to `detrix::standsAbove` and
 * only picks the figures it compares.
 */
#include "game/screens/victory/match_player_data.h"

#include <algorithm>

#include "progression/data/assets/character_data_asset.h"
#include "progression/data/assets/weapon_data_asset.h"
#include "sim/values/standings.h"

namespace game {
namespace {

template <class T>
std::int32_t hashOfAsset(const Handle<T>& asset) {
    // A null asset counts as 0, so `hashOf` is never asked about one.
    return asset.isNull() ? 0 : hashOf(asset);
}

template <class T>
std::string assetText(const Handle<T>& asset) {
    return asset ? asset->name() : std::string("null");
}

} // namespace

bool VictoryMatchPlayerData::operator==(const VictoryMatchPlayerData& other) const {
    return teamPoints == other.teamPoints && kills == other.kills && deaths == other.deaths &&
           isLocal == other.isLocal && isBot == other.isBot && team == other.team && name == other.name &&
           level == other.level && mmrOpt == other.mmrOpt && characterData == other.characterData &&
           skinItems == other.skinItems && weapon == other.weapon && frameIndex == other.frameIndex;
}

std::int32_t VictoryMatchPlayerData::GetHashCode() const {
    std::int32_t hash = hashOf(teamPoints);
    // Multiplying before adding makes the order count: field hashes 1 then 2 give 1 * 397 + 2 =
    // 399, while 2 then 1 give 795. Both operations wrap, since signed overflow would be undefined
    // behaviour.
    const auto mix = [&hash](std::int32_t field) { hash = wrappingAdd(wrappingMul(hash, 397), field); };
    mix(hashOf(kills));
    mix(hashOf(deaths));
    mix(hashOf(isLocal));
    mix(hashOf(isBot));
    mix(hashOf(team.toOption()));
    mix(hashOf(name));
    mix(level.GetHashCode());
    mix(hashOf(mmrOpt));
    mix(hashOfAsset(characterData));
    mix(hashOf(skinItems));
    mix(hashOfAsset(weapon));
    mix(hashOf(frameIndex));
    return hash;
}

std::string VictoryMatchPlayerData::ToString() const {
    std::string skins;
    for (const auto& item : skinItems) skins += (skins.empty() ? "" : ", ") + toText(item);
    // A missing weapon reads "None", whereas a missing character reads "null" through `assetText`.
    const auto weaponText = weapon ? format("Some({0})", assetText(weapon)) : std::string("None");
    return format(
        "MatchPlayerData(teamPoints: {0}, kills: {1}, deaths: {2}, isLocal: {3}, isBot: {4}, team: {5}, "
        "name: {6}, level: {7}, mmrOpt: {8}, characterData: {9}, skinItems: [{10}], weapon: {11}, "
        "frameIndex: {12})",
        teamPoints, kills, deaths, isLocal, isBot, team.toOption(), name, level, mmrOpt, assetText(characterData),
        skins, weaponText, frameIndex);
}

void sortVictoryRows(std::vector<VictoryMatchPlayerData>& rows, bool hasTeams) {
    const auto figuresOf = [](const VictoryMatchPlayerData& row) {
        return detrix::StandingFigures{row.teamPoints, row.kills, row.deaths, row.name};
    };
    // Rows of which neither stands above the other keep the order they came in.
    std::ranges::stable_sort(rows, [&](const VictoryMatchPlayerData& a, const VictoryMatchPlayerData& b) {
        return detrix::standsAbove(figuresOf(a), figuresOf(b), hasTeams);
    });
}

} // namespace game
