/*
 * Finds out whether a character touches a wall and slows its fall along that wall. An overlap box
 * first tells which sides have something near, then rays on those sides look for a steep surface.
 * The result must be stored in wallTouchState before handleWallSlide runs, as that reads the field
 * rather than testing again.
 */
#include "sim/systems/movement/movement_step.h"
#include "sim/systems/physics_queries.h"

namespace detrix {
namespace {

bool suitableHit(const DynamicHit& hit) {
    const Entity* entity = hit.entityAs<Entity>();
    if (!entity) return !hit.isTrigger();
    return entity->Type() == EntityTypes::AnchorableBody || entity->Type() == EntityTypes::MovingPlatform;
}

Layers::Mask wallMask(const MovementStep& step) {
    return Layers::layerMaskForEverythingButItemsAndPlayers(step.character.layer());
}

/// The first surface that is steep enough decides.
bool tryLineCast(const MovementStep& step, FP side) {
    // For an angle of 30 degrees the limit is 0.5: a normal of (-0.8, 0.6) is passed over, while
    // (-1, 0) counts as steep.
    const FP maxAngleY = FPMath::sin(step.physics.wallCheckMaxAngle);
    for (const FP height : step.data.wallCheckRayStartYs) {
        const FPVector2 start = FPVector2Exts::addY(step.position(), height);
        const FPVector2 end = FPVector2Exts::addX(start, side * step.physics.wallCheckRayLength);
        for (const DynamicHit& hit : step.f.Scene().linecast(start, end, wallMask(step))) {
            // A steep but unsuitable hit ends the search with false, so the remaining heights
            // aren't tried.
            if (FPMath::abs(hit.normal.y) <= maxAngleY) return suitableHit(hit);
        }
    }
    return false;
}

FP slideBrake(const MovementStep& step) {
    const CharacterPhysicsData& physics = step.physics;
    const FP fall = -step.velocity().y;
    const FP weight = -step.gravity().y;
    // Below the maximum fall speed the brake grows towards the full weight: with weight 10,
    // minimum 2 and maximum speed 4, a fall of 2 gives 6.
    const FP force = fall < physics.wallSlideMaxFallVelocity
                         ? FPMath::lerp(physics.wallSlideYForceMin, weight, fall / physics.wallSlideMaxFallVelocity)
                         : (weight - fall) * physics.wallSlideYForceMultiplierWhenSlidingTooFast;
    return FPMath::min(physics.wallSlideYForceMax, force);
}

} // namespace

WallTouchState isTouchingWall(const MovementStep& step) {
    const FPVector2 centre = FPVector2Exts::addY(step.position(), step.data.wallCheckBoxYOffset);
    const DynamicShape box = DynamicShape::createBox({step.physics.wallCheckRayLength, step.data.wallCheckBoxYExtent});
    bool somethingLeft = false;
    bool somethingRight = false;
    for (const DynamicHit& hit :
         step.f.Scene().overlapShape(centre, 0, box, wallMask(step), QueryOptions::SkipContacts)) {
        if (!suitableHit(hit)) continue;
        (DynamicHitExts::objectPosition(hit, step.f).x < centre.x ? somethingLeft : somethingRight) = true;
        if (somethingLeft && somethingRight) break;
    }

    // Left is tested first, so it wins between two walls.
    if (somethingLeft && tryLineCast(step, -1)) return WallTouchState::Left;
    if (somethingRight && tryLineCast(step, 1)) return WallTouchState::Right;
    return WallTouchState::None;
}

WallSlideState handleWallSlide(const MovementStep& step) {
    const WallTouchState wall = step.character.wallTouchState;
    if (wall == WallTouchState::None || step.character.jumpState == JumpState::Grounded) return WallSlideState::None;

    const MovementType intoWall = wall == WallTouchState::Left ? MovementType::Left : MovementType::Right;
    // SlidingUp covers airborne contact without a brake, including a fall in which the character
    // doesn't steer into the wall. Past this line the character is falling, so slideBrake gets a
    // positive fall speed.
    if (step.velocity().y >= 0 || step.movement != intoWall) return WallSlideState::SlidingUp;

    step.accelerate({0, slideBrake(step)});
    return WallSlideState::SlidingDown;
}

} // namespace detrix
