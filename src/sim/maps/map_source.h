#pragma once

#include "sim/maps/baked_map.h"

namespace detrix::map_source {

/// Every object that the file places, twins included, by kind and with its indices. Throws `AssetException`, also where
/// the map has more of a kind than a match can hold.
std::vector<MapObject> readObjects(const AssetNode& file);

/// `[left, bottom, right, top]` as a centre and half a size.
MapSize readBox(const AssetNode& node);

/// What the entry says besides its name, look and place: the fields of the simulation's record for it.
AssetNode settingsOf(const MapObject& object);

/// `node` with the names of objects replaced by their indices. A twin names twins where there are any.
AssetNode withIndices(const AssetNode& node, const BakedMap& map, bool fromTwin = false);

} // namespace detrix::map_source
