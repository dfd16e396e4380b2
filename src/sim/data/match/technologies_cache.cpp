/*
 * Resolves each participant's technologies ahead of time, so that `get` only has to search.
 * `recalculate` walks the roster, and `calculate` makes one result for the bare character and one
 * for each weapon with technologies, applying a bot's overrides to each. The cache doesn't follow
 * later changes of the roster or the map data; `recalculate` must be called again.
 */
#include "sim/data/match/technologies_cache.h"

#include <algorithm>

#include "sim/data/bots/bot_data.h"
#include "sim/data/map/map_extra_data.h"
#include "sim/data/match/server_game_data.h"

namespace detrix {
namespace {

/// A bot's own overrides ahead of those of its difficulty; none for a user.
OverridenTechValues overridesOf(QGuid id, const IServerGameData& gameData, const MapExtraData& mapExtras) {
    const ServerBotData* bot = gameData.tryBot(id);
    if (!bot) return {};
    const auto* teams = gameData.asTeamBased();
    // A bot that is not in team A must be in team B; without teams the side is A.
    const Team side = teams && !teams->teamA().bots.find(id) ? Team::B : Team::A;
    return bot->overridenTechValues | mapExtras.getBotData(bot->botDifficulty, side).configuration.overridenValues;
}

} // namespace

void TechnologiesCache::recalculate(const IServerGameData& gameData, const MapExtraData& mapExtras) {
    // Filled apart and moved in at the end, so a throw leaves the former results in place.
    std::vector<CacheElement> users;
    for (const auto& [id, entry] : gameData.characters()) {
        if (std::ranges::any_of(users, [&](const CacheElement& other) { return other.id == id; }))
            fail<ArgumentException>("Two participants have the id {0}", id);
        users.push_back(calculate(id, gameData, mapExtras, *entry));
    }
    users_ = std::move(users);
}

const Technologies& TechnologiesCache::get(QGuid id, AssetRefRangedWeaponData weapon) const {
    const auto element = std::ranges::find(users_, id, &CacheElement::id);
    if (element == users_.end()) fail("Could not find technologies for character {0}", id);
    for (const auto& [held, technologies] : element->withWeapon) {
        if (held == weapon) return technologies;
    }
    return element->characterOnly;
}

TechnologiesCache::CacheElement TechnologiesCache::calculate(QGuid id, const IServerGameData& gameData,
                                                             const MapExtraData& mapExtras,
                                                             const ServerCharacterData& entry) {
    const OverridenTechValues overrides = overridesOf(id, gameData, mapExtras);
    // Takes its record by value, as the overrides are written into it. They come after weapon and
    // character are combined, and so act on the sum.
    const auto resolve = [&](TechnologyValues values) {
        overrides.overrideTechs(values);
        return Technologies{values};
    };
    CacheElement element{id, resolve(entry.characterTechnology), {}};
    for (const auto& [weapon, values] : entry.weaponTechnologies)
        element.withWeapon.emplace_back(weapon, resolve(values + entry.characterTechnology));
    return element;
}

} // namespace detrix
