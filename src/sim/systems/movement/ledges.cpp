/*
 * Lets a falling character catch a ledge and hang from it. A call of handleLedges may grab a box
 * corner or a one-way platform, then tests the reasons to let go, and only then applies the
 * holding force. The stages share ledgeAnchor and ledgeState on the character, which persist
 * between steps, so a hold goes on without a new grab until the state is cleared.
 */
#include "platform/lockstep/physics/scene.h"
#include "sim/data/map/map_extra_data.h"
#include "sim/systems/movement/movement_step.h"

namespace detrix {
namespace {

/// How far above the top of its head a character can reach.
constexpr FP reachAboveHead = 0.5_fp;

FP topOf(const MapStaticCollider& box) { return box.position.y + box.shape.extents.y; }

bool canReach(const MovementStep& step, const MapStaticCollider& box) {
    // Only the upper limit is tested. With position y 2 and half height 1 the head is at 3, so a
    // top at 3.5 can be reached and one at 3.6 cannot.
    return topOf(box) - (step.position().y + step.extents.y) <= reachAboveHead;
}

DynamicHits collidersInBox(const MovementStep& step, FPVector2 offset, FPVector2 extents, Layers::Mask mask) {
    const FPVector2 centre = step.position() + offset;
    step.debug().ledge.boxcast.rectangleWithEdges(centre, extents, 0);
    return step.f.Scene().overlapShape(centre, 0, DynamicShape::createBox(extents), mask,
                                       QueryOptions::SkipDynamics | QueryOptions::SkipContacts);
}

void grabCorner(const MovementStep& step, bool toTheRight) {
    Character& character = step.character;
    const FP direction = toTheRight ? 1 : -1;
    const FP halfWidth = step.extents.x;
    const FPVector2 extents = step.physics.ledgeGrabBoxcastExtents;
    const FPVector2 offset = step.physics.ledgeGrabBoxcastOffset;
    const DynamicHits hits = collidersInBox(step, {direction * (halfWidth + offset.x), offset.y}, extents,
                                            Layers::layerMaskForEverythingButItems(character.layer()));
    for (const DynamicHit& hit : hits) {
        const StaticBoxData* ledges = step.f.mapExtras().staticBoxes.find(hit.colliderId());
        // Moving right meets a box at its left corner, so the flags are read crosswise. A collider
        // without an entry in staticBoxes can't be grabbed.
        if (!ledges || !(toTheRight ? ledges->canGrabLeft : ledges->canGrabRight)) continue;

        const MapStaticCollider& box = step.f.map().staticCollider(hit.colliderId());
        const FP nearSide = box.position.x - direction * box.shape.extents.x;
        const FP leadingSide = step.position().x + direction * halfWidth;
        // With extents.x 0.2, a leading side at 4.9 accepts a near side from 4.7 to 5.1. The loop
        // goes on after a match, so the last hit that passes sets the anchor.
        if (!canReach(step, box) || FPExts::distance(leadingSide, nearSide) > extents.x) continue;
        character.ledgeAnchor = {nearSide, topOf(box)};
        character.ledgeState = toTheRight ? LedgeState::Right : LedgeState::Left;
    }
}

void grabOneWayPlatform(const MovementStep& step) {
    Character& character = step.character;
    const DynamicHits hits =
        collidersInBox(step, step.physics.ledgeOneWayBoxcastOffset, step.physics.ledgeOneWayBoxcastExtents,
                       Layers::layerMaskForEverythingButPlayer(character.layer()));
    for (const DynamicHit& hit : hits) {
        if (hit.isTrigger() || !Layers::isLayerOneWayPlatform(hit.staticData->layer)) continue;
        const MapStaticCollider& box = step.f.map().staticCollider(hit.colliderId());
        // topOf holds only for an unrotated box, so other shapes and angles are refused.
        if (box.shape.type != DynamicShapeType::Box || box.rotation != 0 || !canReach(step, box)) continue;
        character.ledgeAnchor = {step.position().x, topOf(box)};
        character.ledgeState = LedgeState::Center;
    }
}

bool letsGo(const MovementStep& step, FP speed) {
    const Character& character = step.character;
    const bool stoppedPushing = (character.ledgeState == LedgeState::Left && speed >= 0) ||
                                (character.ledgeState == LedgeState::Right && speed <= 0);
    return stoppedPushing || character.jumpState == JumpState::Grounded || step.jumpDownWasPressed ||
           step.jumpWasPressed || character.frozenInIceCube() || step.holdingDown;
}

void hang(const MovementStep& step) {
    Character& character = step.character;
    character.jumpState = JumpState::InAir;

    const FPVector2 extents = step.extents;
    // The target puts the head level with the ledge top and, for a corner, the body beside the
    // box. With anchor (5, 3), extents (0.5, 1) and state Right it is (4.5, 2).
    FPVector2 target = FPVector2Exts::addY(character.ledgeAnchor, -extents.y);
    if (character.ledgeState == LedgeState::Left) target.x += extents.x;
    if (character.ledgeState == LedgeState::Right) target.x -= extents.x;

    const CharacterPhysicsData& physics = step.physics;
    const FPVector2 wanted =
        clampMagnitude((target - step.position()) * physics.ladderSnappingSpeed, physics.ladderYSpeed);
    const FPVector2 force =
        clampMagnitude((wanted - step.velocity()) * physics.ladderYForceMultiplier, physics.ladderYMaxForce);
    // The spring force is capped before gravity is cancelled, so the cap doesn't have to cover the
    // character's weight.
    step.accelerate(FPVector2Exts::addY(force, -step.gravity().y));
}

} // namespace

bool handleLedges(const MovementStep& step, FP speed) {
    Character& character = step.character;
    if (character.jumpState != JumpState::Grounded && step.velocity().y < 0) {
        if (step.movement != MovementType::Still) grabCorner(step, speed > 0);
        if (step.holdingUp) grabOneWayPlatform(step);
    }
    // Must follow the grabs, so that holding down or pressing jump also cancels a hold made in
    // this same step.
    if (letsGo(step, speed)) character.ledgeState = LedgeState::None;
    if (character.ledgeState == LedgeState::None) return false;

    hang(step);
    return true;
}

} // namespace detrix
