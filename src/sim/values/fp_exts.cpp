/*
 * Supplies the plane geometry for boxes, segments and transforms. Angles are in radians,
 * counterclockwise, and box extents are half sizes measured from the centre. The box test builds
 * on the corners and on the side-of-line test, so the corner order and the sign of `cross` must
 * stay in step.
 */
#include "sim/values/fp_exts.h"

#include "platform/lockstep/math/geometry.h"

namespace detrix {

Normalized<FPVector2> FPExts::rotationVector(FP rotation) {
    const auto [sin, cos] = FPMath::sinCos(rotation);
    return {{cos, sin}};
}

// A quarter turn counterclockwise from the direction: rotation 0 gives (0, 1).
FPVector2 FPExts::normal(FP rotation) { return rotationVector(rotation + FP::piOver2).a; }

BoxCorners FPVector2Exts::extentsPoints(FPVector2 extents, FP rotation) {
    const BoxCorners upright{-extents, {extents.x, -extents.y}, {-extents.x, extents.y}, extents};
    if (rotation == 0) return upright;
    // Computed once and shared by the four corners.
    const FPMath::SinCos turn = FPMath::sinCos(rotation);
    return {rotate(upright.bottomLeft, turn), rotate(upright.bottomRight, turn), rotate(upright.topLeft, turn),
            rotate(upright.topRight, turn)};
}

BoxCorners FPVector2Exts::extentsPoints(FPVector2 extents, FPVector2 position, FP rotation) {
    const auto [bottomLeft, bottomRight, topLeft, topRight] = extentsPoints(extents, rotation);
    return {bottomLeft + position, bottomRight + position, topLeft + position, topRight + position};
}

// `point` is relative to the box's centre. For a turned box the edges are walked counterclockwise,
// so a point inside is never to the right of one; the border counts as inside.
bool FPVector2Exts::extentsContains(FPVector2 extents, FP rotation, FPVector2 point) {
    if (rotation == 0) return FPMath::abs(point.x) <= extents.x && FPMath::abs(point.y) <= extents.y;
    const BoxCorners box = extentsPoints(extents, rotation);
    const auto within = [&](FPVector2 from, FPVector2 to) {
        return FPMath2::onWhichSideOfLineIsPoint(from, to, point) != Side::Right;
    };
    return within(box.bottomLeft, box.bottomRight) && within(box.bottomRight, box.topRight) &&
           within(box.topRight, box.topLeft) && within(box.topLeft, box.bottomLeft);
}

// A zero vector succeeds with a zero result. It returns false just for a negative squared length,
// and `magnitude` then keeps that negative value.
bool FPVector2Exts::NormalizeSafe(FPVector2 v, FPVector2& normalized, FP& magnitude) {
    magnitude = v.sqrMagnitude();
    if (magnitude <= 0) {
        normalized = {};
        return magnitude == 0;
    }
    magnitude = FPMath::sqrt(magnitude);
    normalized = v / magnitude;
    return true;
}

Side FPMath2::onWhichSideOfLineIsPoint(FPVector2 linePoint1, FPVector2 linePoint2, FPVector2 point) {
    // For the line from (0, 0) to (1, 0) the point (0, 1) gives -1, which is left. If both line
    // points coincide, the result is `OnLine`.
    const FP side = cross(point - linePoint1, linePoint2 - linePoint1);
    if (side == 0) return Side::OnLine;
    return side < 0 ? Side::Left : Side::Right;
}

Option<FPVector2> FPMath2::segmentIntersectsSegment(FPVector2 p, FPVector2 p2, FPVector2 q, FPVector2 q2) {
    return segmentIntersection(p, p2, q, q2);
}

FPVector2 FPMath2::closestPointOnSegment(FPVector2 point, FPVector2 segmentA, FPVector2 segmentB) {
    const FPVector2 along = segmentB - segmentA;
    const FP sqrLength = along.sqrMagnitude();
    // The quotient is the share of the way along: for (3, 5) and a segment from (0, 0) to (4, 0)
    // it is 12 / 16 = 0.75, giving (3, 0). A segment of no length would divide by zero.
    return sqrLength == 0 ? segmentA : lerp(segmentA, segmentB, dot(point - segmentA, along) / sqrLength);
}

// Shifts first, then turns back, the reverse order of `localToWorldlPos`. With the transform at
// (1, 0) and turned by 90 degrees, world (1, 2) becomes local (2, 0).
FPVector2 FPMath2::worldToLocalPos(const Transform2D& transform, FPVector2 point) {
    return worldToLocalDirection(transform, point - transform.position);
}

FPVector2 FPMath2::localToWorldlPos(const Transform2D& transform, FPVector2 point) {
    return rotate(point, transform.rotation) + transform.position;
}

// A direction has no place, so the transform's position plays no part.
FPVector2 FPMath2::worldToLocalDirection(const Transform2D& transform, FPVector2 direction) {
    return rotate(direction, -transform.rotation);
}

} // namespace detrix
