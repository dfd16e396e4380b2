#pragma once

#include "sim/data/loading/asset_catalog.h"

namespace detrix {

/// Adds a map without colliders, one character, one weapon, and all that they link.
AssetCatalog& addDefaultAssets(AssetCatalog& assets);

} // namespace detrix
