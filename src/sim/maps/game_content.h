#pragma once

#include "sim/data/loading/asset_catalog.h"
#include "sim/data/match/runtime_config.h"
#include "sim/maps/baked_map.h"

namespace detrix {

/// Everything a match is played with: the `db` folder and the baked `maps` folder, installed for as long as this lives.
/// Every program loads its data through this class, so that all of them give an asset the same id.
class GameContent {
public:
    /// Throws `AssetException` with the file and line of the first fault.
    explicit GameContent(AssetFiles& files);

    const AssetCatalog& catalog() const { return catalog_; }

    /// By name.
    const std::vector<BakedMap>& maps() const { return maps_; }
    /// Null for an unknown name.
    const BakedMap* findMap(std::string_view name) const;
    /// Throws for a map that was not baked here.
    const BakedMap& bakedFrom(const Map& map) const;

    /// By name.
    std::vector<const CharacterData*> characters() const;
    /// The weapons that a character can begin with, by name.
    std::vector<const RangedWeaponData*> starterWeapons() const;

    RuntimeConfig runtimeConfig(const BakedMap& map, std::int32_t seed) const;

private:
    AssetCatalog catalog_;
    std::vector<BakedMap> maps_;
};

} // namespace detrix
