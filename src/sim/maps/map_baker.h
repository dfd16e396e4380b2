#pragma once

#include "sim/maps/baked_map.h"

namespace detrix {

class AssetCatalog;

/// Derives a map's two assets from its source and adds them to `catalog`, which holds the game's data and is not yet
/// installed. The same source and data give the same result on every machine. Throws `AssetException`.
BakedMap bakeMap(const std::string& name, const AssetNode& source, AssetCatalog& catalog);

} // namespace detrix
