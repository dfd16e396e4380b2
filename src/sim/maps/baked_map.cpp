/*
 * Finds a map's objects by kind or by name.
 */
#include "sim/maps/baked_map.h"

#include <algorithm>

namespace detrix {

std::span<const MapObject> BakedMap::all(MapObjectKind kind) const {
    // A binary search, which needs `objects` sorted by kind; an absent kind gives an empty span.
    const auto run = std::ranges::equal_range(objects, kind, {}, &MapObject::kind);
    return {run.begin(), run.end()};
}

const MapObject* BakedMap::find(std::string_view objectName) const {
    const auto found = std::ranges::find(objects, objectName, &MapObject::name);
    return found == objects.end() ? nullptr : &*found;
}

} // namespace detrix
