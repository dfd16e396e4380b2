/*
 * Steers flying mobs: away from characters that are too near, towards others, or else along a
 * spawner path. A dashAttack in the data adds a cycle of Neutral, DelayBeforeDash and Dashing,
 * which moveMobFlyer runs first; steering happens only in Neutral. The target is picked now and
 * then and kept in mob.moveTarget, while the velocity towards it is set anew in each steering
 * step.
 */
#include "sim/data/assets.h"
#include "sim/data/targeting/closest.h"
#include "sim/mobs/mob_system.h"
#include "sim/state/events/events.h"
#include "sim/state/frame_exts.h"
#include "sim/state/helpers/list_exts.h"
#include "sim/systems/clock.h"
#include "sim/systems/physics_queries.h"
#include "sim/values/fp_exts.h"
#include "sim/values/out_of_range.h"

namespace detrix {
namespace {

/// The first target in range with nothing in between, whichever way the mob faces.
Option<FPVector2> dashTarget(Frame& f, const Mob& mob, FP range, MobTargets& targets) {
    const FPVector2 from = mob.transform2D.position;
    for (const auto& target : targets.fillWithAllPlayersAndTurrets(f)) {
        if (distanceSquared(from, target.position) > range * range) continue;
        const auto hit = DynamicSceneExts::linecast(f.Scene(), Layers::MASK_ALL_FRONT, from, target.position);
        const Entity* entity = hit.unsafeGet().entityAs<Entity>();
        // A wall gives no entity, and another entity in the way gives the wrong one; both rule the
        // target out.
        if (entity && entity->entityRef() == target.ref) return some(target.position);
    }
    return None;
}

// Called once the current state has run its time. With a target found at 100, a delay of 30 and a
// dash of 20, the mob waits until 130, dashes until 150 and looks for a target again at 151.
void switchDashState(Frame& f, Mob& mob, const MobDataFlyer::DashAttack& dash, MobTargets& targets) {
    MobStateFlyer& flyer = mob.typeState.flyer();
    const auto switchTo = [&](FlyerState state, int32_t duration) {
        flyer.state = state;
        flyer.nextStateSwitch = f.NumberGame() + duration;
    };
    switch (flyer.state) {
        case FlyerState::Neutral:
            if (!dashTarget(f, mob, dash.detectionRange, targets)) break;
            return switchTo(FlyerState::DelayBeforeDash, dash.delayBeforeDash);
        case FlyerState::DelayBeforeDash:
            // Searched afresh, so the dash may go for another target than the one that set off the
            // delay. With none in sight it is called off.
            if (const auto target = dashTarget(f, mob, dash.detectionRange, targets)) {
                const FPVector2 offset = target.get() - mob.transform2D.position;
                mob.dynamicBody.velocity = offset.normalized() * dash.dashForce;
                mob.isFacingRight = offset.x >= 0;
                f.Events().MobEffect(mob.entityRef(), MobEffectType::Dash);
                return switchTo(FlyerState::Dashing, dash.dashDuration);
            }
            break;
        case FlyerState::Dashing: break;
        default: failUnknownValue("state", flyer.state);
    }
    switchTo(FlyerState::Neutral, 1);
}

/// Where the nearest character is that the mob sees within `radius`. Turrets have no body on the players' layers.
Option<FPVector2> nearestThreat(const Frame& f, const Mob& mob, FPOption radius) {
    if (!radius) return None;
    auto nearest = Closest<>::initial<FPVector2>();
    for (const DynamicHit& hit : f.Scene().overlapCircle(mob.transform2D.position, radius.get(), Layers::MASK_PLAYER,
                                                         QueryOptions::SkipStatics)) {
        const Character* character = CastToCharacter(hit.entityAs<Entity>());
        if (character && character->canBeTargeted() && mob.sees(character->transform2D.position)) {
            Closest<>::update(nearest, character->transform2D.position, mob.transform2D.position);
        }
    }
    return nearest ? some(nearest.get().a) : None;
}

FPVector2 makeFlyerTargetDecision(const Frame& f, Mob& mob, const MobDataFlyer& data) {
    const FPVector2 position = mob.transform2D.position;
    if (const auto threat = nearestThreat(f, mob, data.keepAwayFromCharacterRadius)) {
        // With the mob at (0, 0), the threat at (3, 0) and a radius of 5, the mob makes for (-5,
        // 0).
        return position + (position - threat.get()).normalized() * data.keepAwayFromCharacterRadius.get();
    }
    if (const auto prey = nearestThreat(f, mob, data.flyTowardsCharacterRadius)) return prey.get();

    MobStateFlyer& flyer = mob.typeState.flyer();
    // The path waits while there is a threat or prey, then goes on from the same node. After the
    // last node comes the first: with 4 nodes, index 3 gives (3 + 1) % 4 = 0. The path must have
    // at least one node, or the remainder would divide by zero.
    if (distanceSquared(position, flyer.target(f)) <= data.sqrWayPointSwitchDistance()) {
        const auto nodes = IListExts::at(f.mapExtras().mobSpawnerPaths, flyer.pathIndex).path.size();
        flyer.nodeIndex = static_cast<uint16_t>((flyer.nodeIndex + 1u) % nodes);
    }
    return flyer.target(f);
}

} // namespace

void MobSystem::moveMobFlyer(Frame& f, Mob& mob, const MobDataFlyer& data, FP speed) {
    // A reference into the mob, so the checks below see the state that switchDashState has just
    // set.
    const MobStateFlyer& flyer = mob.typeState.flyer();
    FPVector2& velocity = mob.dynamicBody.velocity;
    if (data.dashAttack) {
        if (f.NumberGame() >= flyer.nextStateSwitch) switchDashState(f, mob, data.dashAttack.get(), targets_);
        if (flyer.state == FlyerState::DelayBeforeDash) velocity = {};
        // Makes up for a step of gravity, so that the dash keeps its line: a gravity of -10 and a
        // step of 0.02 add 0.2 upwards.
        if (flyer.state == FlyerState::Dashing) velocity.y -= f.Scene().settings().gravity.y * f.DeltaTime();
        if (flyer.state != FlyerState::Neutral) mob.lastPositionRecordedAt = f.NumberGame();
    }
    if (flyer.state != FlyerState::Neutral) return;

    const FPVector2 position = mob.transform2D.position;
    // Between decisions the mob keeps to the old target, even if the character has moved on.
    // Arriving early brings the next decision forward.
    if (isEvery(f, data.targetDecisionPeriod) ||
        distanceSquared(position, mob.moveTarget) <= data.sqrWayPointSwitchDistance()) {
        mob.moveTarget = makeFlyerTargetDecision(f, mob, data);
    }
    velocity = (mob.moveTarget - position).normalized() * speed;
    mob.isFacingRight = velocity.x >= 0;
}

} // namespace detrix
