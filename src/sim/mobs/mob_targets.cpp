/*
 * Rebuilds one reused list of attackable characters and turrets on request and measures distances
 * against it, so a call to either method overwrites what an earlier fill returned.
 */
#include "sim/mobs/mob_targets.h"

#include <algorithm>

#include "sim/state/frame_exts.h"

namespace detrix {

// An entity adds at most one entry, so this capacity spares the fills a reallocation.
MobTargets::MobTargets() { list_.reserve(Character::MAX_COUNT + Turret::MAX_COUNT); }

std::span<const MobTargets::PositionAndRef> MobTargets::fillWithAllPlayersAndTurrets(Frame& f) {
    list_.clear();
    for (const Character& character : f.GetAllCharacters()) {
        if (character.canBeTargeted()) list_.push_back({character.transform2D.position, character.entityRef()});
    }
    for (Turret& turret : f.GetAllTurrets()) {
        const AnchorableBody* body = castToTurretAndGetBody(f, &turret);
        if (body && body->health.isAlive()) list_.push_back({body->transform2D.position, turret.entityRef()});
    }
    return list_;
}

bool MobTargets::isEnemyInRange(Frame& f, const Mob& mob, Option<FP> range) {
    return range && std::ranges::any_of(fillWithAllPlayersAndTurrets(f), [&](const PositionAndRef& target) {
               // Comparing squares spares a square root; a target exactly at the range counts.
               return distanceSquared(target.position, mob.transform2D.position) <= range.get() * range.get();
           });
}

} // namespace detrix
