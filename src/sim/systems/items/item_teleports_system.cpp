#include "sim/systems/items/item_teleports_system.h"

#include "sim/data/map/map_extra_data.h"
#include "sim/state/events/events.h"
#include "sim/state/frame_exts.h"

namespace detrix {

void ItemTeleportsSystem::OnTriggerStatic(Frame& f, StaticCollisionInfo info) {
    const int32_t colliderId = info.StaticData->colliderId;
    const ItemTeleportData* teleport = f.mapExtras().itemTeleports.find(colliderId);
    if (!teleport || teleport->gameModeBlacklist.isBlacklisted(f.serverGameData())) return;

    FPVector2& position = GetTransform2D(info.entity)->position;
    const FPVector2 from = position;
    position =
        (teleport->teleportWithOfset ? from : f.map().staticCollider(colliderId).position) + teleport->teleportTo;

    DynamicBody& body = *GetDynamicBody(info.entity);
    body.velocity *= teleport->velocityRatio;
    body.angularVelocity *= teleport->velocityRatio;
    f.Events().ItemTeleported(from, position, false);
    if (IncarnationNumber* incarnation = GetIncarnationNumber(info.entity)) ++incarnation->number;
}

} // namespace detrix
