/*
 * Lets a character's head catch a map trigger that carries `ZipLineData`, then holds it on the
 * sagging rope with a spring force. `handleZipLine` first checks the reasons to let go, next looks
 * for a line if none is held, and then applies the rope physics, which drops the line once the
 * head is past either end. `zipLineId` carries the state from step to step, with 0 meaning no
 * line, so it is tested again after each stage.
 */
#include "sim/data/map/collider_data.h"
#include "sim/systems/movement/movement_step.h"
#include "sim/systems/physics_queries.h"
#include "sim/values/draw2.h"

namespace detrix {
namespace {

/// How far the head must fall across a line in one step to grab it.
constexpr FP grabbingFall = FP(1) / 10;

FPVector2 headAt(const MovementStep& step, FPVector2 position) { return FPVector2Exts::addY(position, step.extents.y); }

// Jump counts here just for a character that hangs on a line; without the id test, a press of jump
// in free flight would also rule out a grab in that step.
bool mustLetGo(const MovementStep& step, const Input& input, bool grounded) {
    const Character& character = step.character;
    return grounded || (input.jump.wasPressed() && character.zipLineId != 0) || input.down.isDown() ||
           character.frozenInIceCube() || character.shockEffectData.shockedUntilFrame > step.f.NumberGame();
}

void handleZipLineGrabbing(const MovementStep& step) {
    const Frame& f = step.f;
    Character& character = step.character;
    const FPVector2 from = headAt(step, character.preSimulationPosition);
    const FPVector2 to = headAt(step, character.transform2D.position);
    if (from == to) return;

    const DynamicHits hits = f.Scene().linecast(from, to, Layers::layerMaskForEverythingButPlayer(character.layer()),
                                                QueryOptions::SkipDynamics | QueryOptions::SkipNormals);
    for (const DynamicHit& hit : hits) {
        // Reading `staticData` relies on `SkipDynamics` above, which leaves map colliders alone in
        // the result.
        if (!hit.isTrigger() || !colliderAsset<ZipLineData>(*hit.staticData)) continue;
        const FPVector2 up = FPExts::normal(f.map().staticCollider(hit.colliderId()).rotation);
        // Negative means downward across the line: a move of -0.05 is too small to grab, -0.2
        // grabs, and a rising head never does.
        if (dot(up, to - from) >= -grabbingFall) continue;
        character.zipLineId = hit.colliderId();
        return;
    }
}

/// The rope hangs between the box's upper corners, and sags to its lower edge.
void handleZipLinePhysics(const MovementStep& step, const MapStaticCollider& line) {
    const FPVector2 extents = line.shape.extents;
    const FPVector2 direction = FPExts::rotationVector(line.rotation).a.normalized();
    const FPVector2 middle = line.position + FPExts::normal(line.rotation) * extents.y;
    const FPVector2 start = middle - direction * extents.x;
    const FPVector2 end = middle + direction * extents.x;

    const FPVector2 head = headAt(step, step.position());
    // `start` is taken as the left end, so the line's direction must point to the right.
    if (head.x < start.x || head.x > end.x) {
        step.character.zipLineId = 0;
        return;
    }
    Draw2::Line(start, end, Colors::green);

    const FP along = (head.x - start.x) / (end.x - start.x);
    // The parabola is 0 at both ends and deepest in the middle. With `extents.y` 1, `along` 0.5
    // gives 2 below the straight line, and 0.25 gives 1.5.
    const FP ropeY = FPMath::lerp(start.y, end.y, along) + (FPExts::square(2 * along - 1) - 1) * extents.y * 2;
    const FP lift = step.springForce(step.springSpeed(ropeY - head.y) - step.velocity().y);
    const FPVector2 gravity = step.gravity();
    // Keeps just the part of gravity that runs along the line. Gravity (0, -10) on direction (0.8,
    // -0.6) gives (4.8, -3.6), and `-gravity.y` adds 10 upwards beside the spring's force.
    step.accelerate(dot(direction, gravity) * direction + FPVector2{0, lift - gravity.y});
}

} // namespace

bool handleZipLine(const MovementStep& step, const Input& input, bool grounded) {
    Character& character = step.character;
    if (mustLetGo(step, input, grounded)) {
        character.zipLineId = 0;
        return false;
    }

    if (character.zipLineId == 0) handleZipLineGrabbing(step);
    if (character.zipLineId != 0) handleZipLinePhysics(step, step.f.map().staticCollider(character.zipLineId));
    if (character.zipLineId == 0) return false;

    if (character.jumpState == JumpState::InAirJumped) character.jumpState = JumpState::InAir;
    return true;
}

} // namespace detrix
