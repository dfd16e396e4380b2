/*
 * Looks in each step for characters that overlap a teleport's circle and have just pressed up, and
 * puts them at its destination. Teleports are taken in the map's order, so where two overlap the
 * earlier one wins.
 */
#include "sim/systems/world/teleport_system.h"

#include "platform/lockstep/physics/scene.h"
#include "sim/data/map/map_extra_data.h"
#include "sim/state/frame_exts.h"
#include "sim/systems/flow/checksum_systems.h"

namespace detrix {

void TeleportSystem::GameUpdate(Frame& f) {
    const std::vector<TeleportData>& teleports = f.mapExtras().teleports;
    // Leaves before the checksum too, so a map without teleports records none for this step.
    if (teleports.empty()) return;

    // One press is good for one trip, or a pair of teleports would send a character there and back at once.
    BitSet8 travelled;
    for (const TeleportData& teleport : teleports) {
        const DynamicHits hits = f.Scene().overlapCircle(
            teleport.position, teleport.radius, Layers::layerMaskForPlayer(teleport.layer), QueryOptions::SkipStatics);
        for (const DynamicHit& hit : hits) {
            Character* character = CastToCharacter(hit.entityAs<Entity>());
            // The query can also hit bodies that are not characters, for which the cast gives
            // null.
            if (!character || !character->canInteract() || !f.input(*character).up.wasPressed()) continue;
            if (travelled.IsSet(character->EntityIndex())) continue;

            travelled.Set(character->EntityIndex());
            character->transform2D.position = teleport.teleportTo;
            ++character->incarnationNumber.number;
        }
    }
    ChecksumSystemExts::recordChecksum(f, ChecksumStep::TeleportSystem, ChecksumType::Update);
}

} // namespace detrix
