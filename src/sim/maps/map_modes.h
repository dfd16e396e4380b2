#pragma once

#include "sim/maps/waypoint_graph.h"

namespace detrix {

/// Reads the source's `modes` into `extras`, whose objects are baked already, and adds what follows from those objects.
/// Gives the places that the modes send characters to. Throws `AssetException` for a mode that lacks something.
std::vector<Objective> bakeModes(const BakedMap& map, const AssetCatalog& catalog, MapExtraData& extras);

} // namespace detrix
