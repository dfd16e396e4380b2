#pragma once

#include <functional>

#include "core/data/range.h"
#include "core/math/vector.h"
#include "core/values/clamp.h"
#include "toolkit/base.h"

namespace vrk {

namespace Utilities::MathUtils {

using math::clamp;

/// Of two endless lines, each through two points; none when they are exactly parallel.
Option<Vector2> LineIntersectionPoint(Vector2 ps1, Vector2 pe1, Vector2 ps2, Vector2 pe2);
/// Of two endless lines, each a point and a direction. Parallel ones give false and two zero vectors.
bool ClosestPointsOnTwoLines(Vector3& closestPointLine1, Vector3& closestPointLine2, Vector3 linePoint1,
                             Vector3 lineVec1, Vector3 linePoint2, Vector3 lineVec2);
/// 0 alongside the segment, 1 at or behind its first point, 2 beyond its second.
int PointOnWhichSideOfLineSegment(Vector3 linePoint1, Vector3 linePoint2, Vector3 point);
/// Whether the closest points of their lines lie within both segments, however far apart those are.
bool AreLineSegmentsCrossing(Vector3 pointA1, Vector3 pointA2, Vector3 pointB1, Vector3 pointB2);
/// In the xy plane, to the endless line.
float PointDistanceToLine(Vector3 point, Vector3 a, Vector3 b);
float PointDistanceToLineSegment(Vector2 pt, Vector2 p1, Vector2 p2, Vector2& closest);

/// Not clamped.
constexpr float remap01(float value, FRange fromTo) {
    return exts::FloatExts::remap01(value, fromTo.from(), fromTo.to());
}
/// In 0..mod - 1, also for a negative value; 0 unless `mod` is positive.
constexpr int modPositive(int value, int mod) {
    return mod > 0 ? static_cast<int>((std::int64_t{value % mod} + mod) % mod) : 0;
}

} // namespace Utilities::MathUtils

/// Each curve runs from `b` at 0 to `c` at 1; `a` and `d` are their outer neighbours.
namespace InterpolationUtils {

using GetPoint = std::function<Vector3(int index)>;

float catmullRom(float a, float b, float c, float d, float percentage);
float cubic(float a, float b, float c, float d, float percentage);
float hermite(float a, float b, float c, float d, float percentage, float tension, float bias);

// The point on segment `i` of a spline. The last point of a closed one repeats the first; under four it counts as open.
Vector3 catmullRomGetPt(const GetPoint& getFromCollection, int collectionLength, int i, float percentage,
                        bool pathClosed);
Vector3 cubicGetPt(const GetPoint& getFromCollection, int collectionLength, int i, float percentage, bool pathClosed);
Vector3 hermiteGetPt(const GetPoint& getFromCollection, int collectionLength, int i, float percentage, bool pathClosed,
                     float tension, float bias);

} // namespace InterpolationUtils
} // namespace vrk
