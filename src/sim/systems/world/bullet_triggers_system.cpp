/*
 * Gives every strip in the map's data a trigger entity, linked to its entry by `idx`. Each step
 * lays the trigger anew between a fixed point in the world and a point on a moving body, and
 * removes it once that body is gone. A shot that meets the trigger runs the entry's effects.
 */
#include "sim/systems/world/bullet_triggers_system.h"

#include "sim/data/map/map_extra_data.h"
#include "sim/state/frame_exts.h"
#include "sim/state/helpers/list_exts.h"
#include "sim/systems/effects/map_effects.h"
#include "sim/systems/system_dependencies.h"
#include "sim/values/fp_exts.h"

namespace detrix {

void BulletTriggersSystem::FirstOnEnable(Frame& f) {
    for (int32_t index = 0; index < std::ssize(f.mapExtras().bulletTriggers); ++index) {
        BulletTrigger* trigger = f.CreateBulletTrigger();
        // Going on with fewer triggers would leave some strips dead, so a map with too many fails
        // at the start.
        if (!trigger)
            fail<InvalidOperationException>("The map has more than {0} bullet triggers.", BulletTrigger::MAX_COUNT);
        trigger->idx = index;
        trigger->dynamicBody.isTrigger = true;
    }
}

void BulletTriggersSystem::GameUpdate(Frame& f) {
    for (BulletTrigger& trigger : f.GetAllBulletTriggers()) {
        const BulletTriggerData& data = IListExts::at(f.mapExtras().bulletTriggers, trigger.idx);
        const AnchorableBody* body = FrameExts::getAnchorableBody(f, data.anchorableBodyIdx, true);
        if (!body) {
            f.DestroyBulletTrigger(&trigger);
            continue;
        }
        const FPVector2 onBody = FPMath2::localToWorldlPos(body->transform2D, data.anchorOnBody);
        const FPVector2 strip = data.anchorOnWorld - onBody;
        // The box sits midway and reaches half the length each way. Anchors at (0, 4) and (0, 0)
        // give the centre (0, 2) and a half length of 2.
        trigger.transform2D.position = (data.anchorOnWorld + onBody) * 0.5_fp;
        trigger.transform2D.rotation = FPVector2Exts::angle(strip);
        trigger.dynamicBody.initKinematic(DynamicShape::createBox({strip.magnitude() * 0.5_fp, data.widthExtent}));
    }
}

void BulletTriggersSystem::ShotDynamicTrigger(Frame& f, Entity& entity) {
    BulletTrigger* trigger = CastToBulletTrigger(&entity);
    // The signal may concern another kind of entity, which is ignored.
    if (!trigger) return;
    const BulletTriggerData& data = IListExts::at(f.mapExtras().bulletTriggers, trigger->idx);
    EffectsExts::activate(data.effects, f, rngCache_, dependencies_.damageDoneThisFrame);
    if (data.activateOnce) f.DestroyBulletTrigger(trigger);
}

} // namespace detrix
