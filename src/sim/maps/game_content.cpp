/*
 * Loads the assets, bakes every map against them and then answers lookups by name or address. The
 * order in the constructor matters: baking reads the catalog and adds assets to it, so the folder
 * comes first and `install` last.
 */
#include "sim/maps/game_content.h"

#include <algorithm>

#include "platform/lockstep/physics/settings.h"
#include "sim/data/assets/character_data.h"
#include "sim/data/assets/weapon_data.h"
#include "sim/maps/map_baker.h"

namespace detrix {

GameContent::GameContent(AssetFiles& files) {
    catalog_.addFolder(files);
    constexpr std::string_view folder = "maps/";
    for (const std::string& path : files.list("maps")) {
        // For "maps/arena.json" the dot is at 10 and the folder takes 5, which leaves the 5
        // letters of "arena".
        const std::string name = path.substr(folder.size(), path.rfind('.') - folder.size());
        // A leading underscore keeps a file from being baked as a map.
        if (!name.starts_with('_')) maps_.push_back(bakeMap(name, files.load(path), catalog_));
    }
    catalog_.install();
}

const BakedMap* GameContent::findMap(std::string_view name) const {
    const auto found = std::ranges::find(maps_, name, &BakedMap::name);
    return found == maps_.end() ? nullptr : &*found;
}

const BakedMap& GameContent::bakedFrom(const Map& map) const {
    // Compares addresses, so another `Map` of the same name is not found.
    const auto found = std::ranges::find(maps_, &map, &BakedMap::map);
    if (found == maps_.end()) fail<KeyNotFoundException>("The map '{0}' has no source", map.name);
    return *found;
}

std::vector<const CharacterData*> GameContent::characters() const { return catalog_.all<CharacterData>(); }

std::vector<const RangedWeaponData*> GameContent::starterWeapons() const {
    std::vector<const RangedWeaponData*> weapons = catalog_.all<RangedWeaponData>();
    // The weapons of turrets, mobs and abilities have no clip either, but no item.
    std::erase_if(weapons, [](const auto* weapon) { return !weapon->isStarterWeapon() || weapon->item.isEmpty(); });
    return weapons;
}

RuntimeConfig GameContent::runtimeConfig(const BakedMap& map, std::int32_t seed) const {
    return {.Seed = seed, .Map = map.map, .SimulationConfig = &catalog_.get<SimulationConfig>("config/simulation")};
}

} // namespace detrix
