/*
 * Throws an entity that touches a launchpad collider, found by its collider id. Listeners are told
 * before the velocity changes, and an event reports the use afterwards.
 */
#include "sim/systems/world/launchpads_system.h"

#include "sim/data/map/map_extra_data.h"
#include "sim/state/events/events.h"
#include "sim/state/frame_exts.h"
#include "sim/systems/damage/contact_tests.h"
#include "sim/values/fp_exts.h"

namespace detrix {

void LaunchpadsSystem::handle(Frame& f, const StaticCollisionInfo& info) {
    if (const LaunchpadData* pad = f.mapExtras().launchpads.find(info.StaticData->colliderId)) launch(f, info, *pad);
}

void LaunchpadsSystem::launch(Frame& f, const StaticCollisionInfo& info, const LaunchpadData& pad) {
    const MapStaticCollider& collider = f.map().staticCollider(info.StaticData->colliderId);
    const FPVector2 position = GetTransform2D(info.entity)->position;
    DynamicBody& body = *GetDynamicBody(info.entity);
    // A solid pad works only from its top side, judged along its normal; a trigger pad launches
    // from anywhere.
    if (!pad.trigger && !Functions::isOnTop(f.DeltaTime(), FPExts::normal(collider.rotation), collider.position,
                                            position, FPVector2::zero, body.velocity))
        return;

    f.Signals().BeforeImpulse(*info.entity, body);
    // A pad without a set velocity keeps the current one, and the impulse adds to either.
    body.velocity = pad.velocity.getOrElse(body.velocity);
    body.addLinearImpulse(pad.force);
    // Otherwise solving this contact could eat up part of the launch.
    info.setIgnoreCollision(true);
    if (Character* character = CastToCharacter(info.entity)) {
        character->jumpState = JumpState::InAir;
        character->jumpStartFrame = f.NumberGame();
    }
    f.Events().LaunchPadUsed(position);
}

} // namespace detrix
