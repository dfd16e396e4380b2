/*
 * Turns a point's distance from a sound zone's middle, or from a capsule's core segment, into a
 * blend strength from 0 to 1.
 */
#include "game/match/camera/camera_zones.h"

#include "platform/engine/physics/collider_2d.h"

namespace game {
namespace {

float distanceToSegment(Vector2 point, Vector2 a, Vector2 b) {
    const Vector2 ab = b - a;
    const float length = ab.sqrMagnitude();
    // A capsule with equal extents has coinciding ends, which would divide by zero below.
    if (length == 0) return Vector2::distance(point, a);
    const float t = math::clamp01(Vector2::dot(point - a, ab) / length);
    return Vector2::distance(point, a + ab * t);
}

} // namespace

float AudioSnapshotZone2D::calcStrength(Vector2 from) const {
    if (!customStrength) return 1;
    const LerpStrength& lerp = customStrength.unsafeGet();
    const Vector2 extents = lerp.collider ? lerp.collider->bounds().extents.xy() : Vector2::zero;
    const Vector2 position = transform().position().xy();
    float d;
    if (lerp.useCapsuleForm) {
        const float min = std::min(extents.x, extents.y), max = std::max(extents.x, extents.y);
        const Vector3 axis3 = extents.x > extents.y ? transform().right() : transform().up();
        // Extents of 5 and 2 put the core's ends 3 out; the radius of 2 completes the 5.
        const Vector2 axis = axis3.xy() * (max - min);
        d = distanceToSegment(from, position - axis, position + axis) / min;
    } else {
        d = Vector2::distance(from, position) / extents.x;
    }
    // With minDistance 0.25, d = 0.625 gives -0.375 / -0.75 = 0.5.
    return math::clamp01((d - 1) / (lerp.minDistance - 1));
}

} // namespace game
