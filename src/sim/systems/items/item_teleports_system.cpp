/*
 * Handles static trigger contacts whose collider is listed in the map's item teleports: unless the
 * teleport is blacklisted for the current game, the entity is moved, its speed and spin are
 * scaled, and an event carries both positions.
 */
#include "sim/systems/items/item_teleports_system.h"

#include "sim/data/map/map_extra_data.h"
#include "sim/state/events/events.h"
#include "sim/state/frame_exts.h"

namespace detrix {

namespace {

// Out of line, so that a contact with another collider, as most are, costs the receiver only its look-up.
[[gnu::noinline]] void teleportEntity(Frame& f, const StaticCollisionInfo& info, const ItemTeleportData& teleport) {
    if (teleport.gameModeBlacklist.isBlacklisted(f.serverGameData())) return;
    const int32_t colliderId = info.StaticData->colliderId;

    FPVector2& position = GetTransform2D(info.entity)->position;
    const FPVector2 from = position;
    // With a collider at (10, 5), `teleportTo` (0, 20) and an entity at (11, 5), keeping the
    // offset gives (11, 25); otherwise the entity lands at (10, 25).
    position = (teleport.teleportWithOfset ? from : f.map().staticCollider(colliderId).position) + teleport.teleportTo;

    DynamicBody& body = *GetDynamicBody(info.entity);
    body.velocity *= teleport.velocityRatio;
    body.angularVelocity *= teleport.velocityRatio;
    f.Events().ItemTeleported(from, position, false);
    if (IncarnationNumber* incarnation = GetIncarnationNumber(info.entity)) ++incarnation->number;
}

} // namespace

void ItemTeleportsSystem::OnTriggerStatic(Frame& f, StaticCollisionInfo info) {
    if (const ItemTeleportData* found = f.mapExtras().itemTeleports.find(info.StaticData->colliderId))
        teleportEntity(f, info, *found);
}

} // namespace detrix
