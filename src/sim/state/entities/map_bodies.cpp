/*
 * Chooses a body's static data by its origin and records requests made to platforms.
 */
#include "sim/state/entities/map_bodies.h"

#include "sim/data/map/map_extra_data.h"
#include "sim/state/frame.h"
#include "sim/state/helpers/list_exts.h"

namespace detrix {

const AnchorableBodyData& AnchorableBody::staticData(const Frame& f) const {
    // The index is -1 for a body created during the match, so it must not reach the map's list.
    return isDynamicallyInitialized() ? maybeGameBody->bodyData : IListExts::at(f.mapExtras().anchorableBodies, idx);
}

const GameBodyReference* AnchorableBody::gameBodyOut() const { return maybeGameBody.asset(); }

void MovingPlatform::trigger(MovingPlatformTriggerType type) {
    // Each test rules out just the opposite direction, so a type that is neither sets both flags.
    if (type != MovingPlatformTriggerType::ToEnd) triggeredToStart = true;
    if (type != MovingPlatformTriggerType::ToStart) triggeredToEnd = true;
}

} // namespace detrix
