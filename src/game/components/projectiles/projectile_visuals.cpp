/*
 * Switches a projectile's view on and off, times how long it may linger, and scales its trail.
 */
#include "game/components/projectiles/projectile_visuals.h"

#include "platform/engine/loop/time.h"
#include "toolkit/nodes/node_exts.h"

namespace game {

void WeaponProjectile::setActiveState(bool active) {
    // Noted ahead of the early return, so that the linger time counts from the last active call,
    // not from the first.
    if (active) lastActiveTime_ = Time::time();
    if (active == active_) return;
    active_ = active;
    SceneNodeExts::SetActive(disableOnHit, active);
    if (!particles) return;
    // What has been emitted finishes where it is.
    active ? particles->play() : particles->stop();
}

bool WeaponProjectile::canDestroy() const { return keepActiveAfterHit.seconds() <= Time::time() - lastActiveTime_; }

void WeaponProjectile::setTrailWidthMultiplier(float multiplier) {
    // The authored width is saved once: for a width of 0.2, multipliers 1.5 and then 2 give 0.3
    // and 0.4, not 0.6.
    if (!trailWidth_) trailWidth_ = some(trail->widthMultiplier);
    trail->widthMultiplier = trailWidth_.get() * multiplier;
}

} // namespace game
