/*
 * Numbers the static colliders of a map and builds their index on loading, which must come before
 * `staticIndex` is called.
 */
#include "platform/lockstep/physics/map.h"

#include "platform/lockstep/physics/collision/static_index.h"

namespace lockstep {

void Map::loaded() {
    if (staticColliders.size() > maxStaticColliders) {
        fail<ArgumentException>("Map '{0}' has {1} static colliders; the limit is {2}", guid, staticColliders.size(),
                                maxStaticColliders);
    }
    // Ids start at 1, since `DynamicHit::colliderId` returns 0 for a body.
    int32_t colliderId = 0;
    for (MapStaticCollider& collider : staticColliders) collider.staticData.colliderId = ++colliderId;
    index_ = std::make_shared<StaticIndex>(staticColliders);
}

const MapStaticCollider& Map::staticCollider(int32_t colliderId) const {
    // Id 1 is element 0, and id 0 becomes -1, which is out of range.
    checkIndex(colliderId - 1, staticColliders.size());
    return staticColliders[colliderId - 1];
}

const StaticIndex& Map::staticIndex() const {
    if (!index_) fail<InvalidOperationException>("Map '{0}' is not loaded", guid);
    return *index_;
}

} // namespace lockstep
