#pragma once

#include "sim/maps/baked_map.h"

namespace detrix {

class AssetCatalog;

/// A place that a character must be able to get to from every spawn point.
struct Objective {
    FPVector2 position;
    /// Named when it cannot.
    AssetNode source;
};

/// Lays nodes along the floors and joins those between which every character of `catalog` can walk, drop or jump.
/// Nodes that no spawn point leads to are left out. Throws `AssetException` for an objective out of reach.
BotWaypoints deriveWaypoints(const BakedMap& map, const AssetCatalog& catalog, std::span<const Objective> objectives);

} // namespace detrix
