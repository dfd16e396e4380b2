/*
 * Geometry on lines and segments, and spline interpolation through a list of points. The segment
 * crossing test combines the nearest points of two lines with a check of where each lies along its
 * segment. The spline functions share one path: `controlIndices` picks four neighbouring points,
 * and `pointOn` fetches them and applies a scalar curve to x, y and z separately.
 */
#include "toolkit/geometry/math_utils.h"

#include <array>

#include "core/math/vector_exts.h"

namespace vrk {

namespace Utilities::MathUtils {

// Treats both point pairs as endless lines, written as a * x + b * y = c, and solves the two
// equations by determinants. For (0,0)-(2,2) and (0,2)-(2,0), delta is -8 and both numerators are
// -8, so the result is (1, 1).
Option<Vector2> LineIntersectionPoint(Vector2 ps1, Vector2 pe1, Vector2 ps2, Vector2 pe2) {
    const float a1 = pe1.y - ps1.y, b1 = ps1.x - pe1.x, c1 = a1 * ps1.x + b1 * ps1.y;
    const float a2 = pe2.y - ps2.y, b2 = ps2.x - pe2.x, c2 = a2 * ps2.x + b2 * ps2.y;
    const float delta = a1 * b2 - a2 * b1;
    // Zero for parallel or identical lines, and when a pair is one point twice. The comparison is
    // exact, so nearly parallel lines still give a point, possibly very far away.
    if (delta == 0) return None;
    return some(Vector2((b2 * c1 - b1 * c2) / delta, (a1 * c2 - a2 * c1) / delta));
}

bool ClosestPointsOnTwoLines(Vector3& closestPointLine1, Vector3& closestPointLine2, Vector3 linePoint1,
                             Vector3 lineVec1, Vector3 linePoint2, Vector3 lineVec2) {
    // Cleared first, so both outputs are zero when the function returns false. The inputs are
    // copies, so an output may be the same variable as an input.
    closestPointLine1 = closestPointLine2 = {};
    const float a = lineVec1.sqrMagnitude(), b = Vector3::dot(lineVec1, lineVec2), e = lineVec2.sqrMagnitude();
    const float d = a * e - b * b;
    // Happens when the directions are parallel or one of them is zero; there is then no single
    // nearest pair.
    if (d == 0) return false;
    const Vector3 r = linePoint1 - linePoint2;
    const float c = Vector3::dot(lineVec1, r), f = Vector3::dot(lineVec2, r);
    closestPointLine1 = linePoint1 + lineVec1 * ((b * f - c * e) / d);
    closestPointLine2 = linePoint2 + lineVec2 * ((a * f - c * b) / d);
    return true;
}

// Returns 1 before the segment, 0 on it and 2 past its end, for a point already on the line.
// Between x = 0 and x = 4, a point at 3 or 4 gives 0, at 5 gives 2, and at -1 or exactly 0 gives
// 1, because the dot product must be above zero.
int PointOnWhichSideOfLineSegment(Vector3 linePoint1, Vector3 linePoint2, Vector3 point) {
    const Vector3 lineVec = linePoint2 - linePoint1, pointVec = point - linePoint1;
    if (!(Vector3::dot(pointVec, lineVec) > 0)) return 1;
    return pointVec.magnitude() <= lineVec.magnitude() ? 0 : 2;
}

// Parallel segments give false, even when they overlap. The segments must lie in one plane, since
// the distance between `onA` and `onB` isn't compared.
bool AreLineSegmentsCrossing(Vector3 pointA1, Vector3 pointA2, Vector3 pointB1, Vector3 pointB2) {
    Vector3 onA, onB;
    return ClosestPointsOnTwoLines(onA, onB, pointA1, (pointA2 - pointA1).normalized(), pointB1,
                                   (pointB2 - pointB1).normalized()) &&
           PointOnWhichSideOfLineSegment(pointA1, pointA2, onA) == 0 &&
           PointOnWhichSideOfLineSegment(pointB1, pointB2, onB) == 0;
}

// Works in x and y only and ignores z. The cross product is the area of a parallelogram, so
// dividing by the base gives its height: for the line (0,0)-(4,0) and the point (1,3), 12 / 4 = 3.
// `a` and `b` must differ in x or y, since their distance is the divisor.
float PointDistanceToLine(Vector3 point, Vector3 a, Vector3 b) {
    const Vector2 along = (b - a).xy();
    return std::abs(VectorExts::cross(along, (a - point).xy())) / along.magnitude();
}

float PointDistanceToLineSegment(Vector2 pt, Vector2 p1, Vector2 p2, Vector2& closest) {
    const Vector2 along = p2 - p1;
    // The position of the nearest point along the segment, 0 at `p1` and 1 at `p2`. For
    // (0,0)-(4,0) and the point (7,4) it is 28 / 16 = 1.75, so `p2` is nearest, at distance 5. A
    // segment of no length takes 0, which avoids dividing by zero.
    const float share = along.sqrMagnitude() == 0 ? 0 : Vector2::dot(pt - p1, along) / along.sqrMagnitude();
    closest = share < 0 ? p1 : share > 1 ? p2 : p1 + along * share;
    return (pt - closest).magnitude();
}

} // namespace Utilities::MathUtils

namespace InterpolationUtils {
namespace {

/// `wrap` is the index at which a closed spline starts over.
std::array<int, 4> controlIndices(int n, int i, bool closed, int wrap, int beforeFirst) {
    if (!closed || n < 4) {
        // Repeats the end points where a neighbour is lacking: with 5 points, index 0 gives 0, 0,
        // 1, 2 and index 3 gives 2, 3, 4, 4.
        const auto clamped = [n](int index) { return math::clamp(index, 0, n - 1); };
        return {clamped(i - 1), i, clamped(i + 1), clamped(i + 2)};
    }
    // In a closed path the last point is taken to repeat the first, so the neighbour before 0 is n
    // - 2. With 5 points, index 0 gives 3, 0, 1, 2 and index 3 gives 2, 3, 0, 1.
    if (i == 0) return {n - 2, 0, 1, 2};
    if (i == n - 2) return {n - 3, n - 2, 0, 1};
    return {i < 1 ? beforeFirst : i - 1, i, (i + 1) % wrap, (i + 2) % wrap};
}

template <class Curve, class... Parameters>
Vector3 pointOn(const GetPoint& get, std::array<int, 4> indices, Curve curve, Parameters... parameters) {
    const Vector3 a = get(indices[0]), b = get(indices[1]), c = get(indices[2]), d = get(indices[3]);
    return {curve(a.x, b.x, c.x, d.x, parameters...), curve(a.y, b.y, c.y, d.y, parameters...),
            curve(a.z, b.z, c.z, d.z, parameters...)};
}

} // namespace

// Runs from `b` at 0 to `c` at 1; `a` and `d` only shape the slopes, which are (c - a) / 2 and (d
// - b) / 2. For 0, 1, 3, 4 at 0.5 the result is 2.
float catmullRom(float a, float b, float c, float d, float percentage) {
    const float t = percentage, t2 = t * t, t3 = t2 * t;
    return 0.5f * (2 * b + (c - a) * t + (2 * a - 5 * b + 4 * c - d) * t2 + (3 * b - a - 3 * c + d) * t3);
}

// Also runs from `b` to `c`, but with slopes c - a and d - b, twice those of `catmullRom`, so it
// swings wider.
float cubic(float a, float b, float c, float d, float percentage) {
    const float t = percentage, t2 = t * t, third = d - c - a + b;
    return third * t2 * t + (a - b - third) * t2 + (c - a) * t + b;
}

float hermite(float a, float b, float c, float d, float percentage, float tension, float bias) {
    // A tension of 1 makes the slopes zero, and a bias of 1 uses only the difference before the
    // point. With both at 0 the slope is the mean of the two differences, and the curve equals
    // `catmullRom`.
    const auto slope = [&](float before, float after) {
        return before * (1 + bias) * (1 - tension) / 2 + after * (1 - bias) * (1 - tension) / 2;
    };
    const float t = percentage, t2 = t * t, t3 = t2 * t;
    return (2 * t3 - 3 * t2 + 1) * b + (t3 - 2 * t2 + t) * slope(b - a, c - b) + (t3 - t2) * slope(c - b, d - c) +
           (3 * t2 - 2 * t3) * c;
}

Vector3 catmullRomGetPt(const GetPoint& getFromCollection, int collectionLength, int i, float percentage,
                        bool pathClosed) {
    const int n = collectionLength;
    return pointOn(getFromCollection, controlIndices(n, i, pathClosed, n - 1, n - 1), catmullRom, percentage);
}

Vector3 cubicGetPt(const GetPoint& getFromCollection, int collectionLength, int i, float percentage, bool pathClosed) {
    const int n = collectionLength;
    return pointOn(getFromCollection, controlIndices(n, i, pathClosed, n - 1, n - 1), cubic, percentage);
}

Vector3 hermiteGetPt(const GetPoint& getFromCollection, int collectionLength, int i, float percentage, bool pathClosed,
                     float tension, float bias) {
    const int n = collectionLength;
    // Wraps at n rather than n - 1, so the last index can be read: closed with 5 points, index 2
    // gives 1, 2, 3, 4, where the other two splines take 0 as the fourth.
    return pointOn(getFromCollection, controlIndices(n, i, pathClosed, n, n - 2), hermite, percentage, tension, bias);
}

} // namespace InterpolationUtils
} // namespace vrk
