/*
 * Answers questions about a mob from its state, its asset data and the frame's clock, and changes
 * nothing.
 */
#include "sim/state/entities/mob.h"

#include "sim/data/assets/mob_data.h"
#include "sim/data/map/map_extra_data.h"
#include "sim/state/frame.h"
#include "sim/state/helpers/list_exts.h"
#include "sim/values/fp_exts.h"

namespace detrix {

FPVector2 MobStateFlyer::target(const Frame& f) const {
    return IListExts::at(IListExts::at(f.mapExtras().mobSpawnerPaths, pathIndex).path, nodeIndex);
}

bool Mob::isStunned(const Frame& f) const {
    return f.NumberGame() <= shockEffectData.shockedUntilFrame || f.NumberGame() <= stunnedUntil;
}

bool Mob::sees(FPVector2 point) const {
    const FP toTheRight = point.x - transform2D.position.x;
    // Both comparisons include zero, so a point straight above or below is seen whichever way the
    // mob faces.
    return data->seesBehind || (isFacingRight ? toTheRight >= 0 : toTheRight <= 0);
}

FP Mob::maxHp() const { return data->hpAtLevel(level); }

bool Mob::isStandingStillWhileShooting() const {
    return isShooting() && data->weaponOption && data->weaponOption.get().standStillWhileShooting;
}

FPVector2 Mob::barrel(const MobWeapon& weapon) const {
    // The offset is stored for a mob that faces right and is mirrored for one that faces left.
    return transform2D.position + FPVector2Exts::flipX(weapon.barrelOffset, !isFacingRight);
}

} // namespace detrix
