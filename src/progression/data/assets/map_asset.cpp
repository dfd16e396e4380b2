/*
 * Ties a map to its baked source, its extra data and its minimaps. `describe` copies the name and
 * the optional tip from the source, while `Loaded` takes the guid from the asset. The list of
 * playable maps is filtered afresh from the database at each call.
 */
#include "progression/data/assets/map_asset.h"

#include <algorithm>

#include "platform/engine/scene/scene.h"
#include "reactive/log/log.h"
#include "sim/maps/game_content.h"

namespace game {

const BakedMap& MapAsset::baked() const { return KestrumDB::content().bakedFrom(Settings()); }

Handle<MapExtraDataAsset> MapAsset::extrasAsset() const {
    return KestrumDB::FindAsset<MapExtraDataAsset>(Settings().userAsset.guid);
}

void MapAsset::describe(const BakedMap& map) {
    analyticsName = map.name;
    const AssetNode* view = map.source.find("view");
    // Both `view` and its `loadingTip` may be absent; the override then stays as it was.
    if (const AssetNode* tip = view ? view->find("loadingTip") : nullptr) mapLoadingTipOverride = some(tip->scalar());
}

void MapAsset::Loaded() { guid = MapGuid::fromString(*this); }

Handle<Sprite> MapExtraDataAsset::miniMapForTeam(Team team, GameMode mode, PlayersInTeam playersInTeam) const {
    for (const auto& textures : gameModeTextures) {
        if (textures.mode != mode || textures.playersInTeam != playersInTeam) continue;
        // The team is checked only once an entry fits, so without a fitting entry even an unknown
        // team gets the log and null below.
        if (team != Team::A && team != Team::B) failUnknownValue("team", team);
        return team == Team::A ? textures.miniMapTextureTeamA : textures.miniMapTextureTeamB;
    }
    vrk::Log::d().error(format("Could not find mini map textures for {0} {1} on {2}", mode, playersInTeam, name()));
    return nullptr;
}

std::vector<Handle<MapAsset>> MapAssetUtils::getPlayableMaps(GameMode mode) {
    auto maps = KestrumDB::AllOf<MapAsset>();
    std::erase_if(maps, [&](const auto& map) {
        // Names the maps to drop: failing either condition is enough. The rest keep their order.
        return !map->extrasAsset()->Settings().gameModes().find(mode) || !SceneManager::canLoad(map->Settings().scene);
    });
    return maps;
}

} // namespace game
