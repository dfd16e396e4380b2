/*
 * Decides whether a shot would reach its target by casting a line through the scene and letting
 * the weapon code choose which hits count.
 */
#include "sim/bots/line_of_sight.h"

#include "sim/state/frame.h"
#include "sim/systems/physics_queries.h"
#include "sim/systems/weapons/weapon_system.h"

namespace detrix {

bool targetVisible(const Frame& f, const Character& you, FPVector2 targetPosition, EntityRef targetEntity) {
    const FPVector2 eye = you.transform2D.position;
    // Holds whatever `targetEntity` is.
    if (eye == targetPosition) return true;
    const ShotFilter shot{you.entityRef(), you.team};
    const Option<DynamicHit> first = DynamicSceneExts::linecast(
        f.Scene(), Layers::MASK_NOT_ITEMS, eye, targetPosition, false,
        [&](const DynamicHit& hit) { return WeaponSystem::shouldCollide_pure(f, shot, hit); });
    // Hitting nothing, or something without an entity, counts as not visible.
    return first && first.get().entity && first.get().entityAs<Entity>()->entityRef() == targetEntity;
}

} // namespace detrix
