/*
 * Builds a path from its nodes and answers points on it. Construction does the heavy work once: it
 * checks the input, gives each node its distance and share of the length, then samples the whole
 * path into a table of fraction against distance. `evaluate` only reads that data: it remaps the
 * fraction through the table if asked, finds the segment, interpolates within it and applies the
 * transform if there is one. `Vector3PathBehaviour` makes such a path from its scene fields when
 * first asked and keeps it.
 */
#include "toolkit/tweens/path/vector3_path.h"

#include <algorithm>

#include "core/exts/sequence_exts.h"
#include "platform/engine/scene/transform.h"
#include "toolkit/geometry/math_utils.h"

namespace vrk {
namespace {

using Method = Vector3Path::InterpolationMethod;

[[noreturn, gnu::cold]] void failMethod(Method method) {
    throw ArgumentOutOfRangeException("unknown interpolation method", "method", toText(static_cast<int>(method)));
}

[[noreturn, gnu::cold]] void failShape(const char* message, const char* parameter) {
    throw ArgumentException(message, parameter);
}

/// The spline of `method` on segment `i` of `count` nodes.
Vector3 splinePoint(Method method, const InterpolationUtils::GetPoint& node, int count, int i, bool closed, float t) {
    switch (method) {
        case Method::CatmullRom: return InterpolationUtils::catmullRomGetPt(node, count, i, t, closed);
        case Method::Cubic: return InterpolationUtils::cubicGetPt(node, count, i, t, closed);
        case Method::Hermite: return InterpolationUtils::hermiteGetPt(node, count, i, t, closed, 0, 0);
        case Method::Linear: break;
    }
    // Reached for `Linear` as well as for unknown values, so callers have to deal with straight
    // paths before they come here.
    failMethod(method);
}

// Hands its argument back so that the constructor can check the input inside its initialiser list,
// before `nodeFractions` reads a node. Straight paths take any resolution, since their lengths and
// speed do not depend on it.
const std::vector<Vector3>& checkedNodes(Method method, const std::vector<Vector3>& positions, int resolution) {
    if (positions.size() < 2) failShape("a path needs at least two nodes", "positions");
    if (method != Method::Linear) {
        if (static_cast<int>(method) > 3) failMethod(method);
        if (resolution < 2) failShape("a curved path needs a resolution of at least 2", "pathResolution");
    }
    return positions;
}

std::vector<Vector3Path::Point> nodeFractions(Method method, bool closed, const std::vector<Vector3>& nodes,
                                              int resolution) {
    // One distance measures a straight segment exactly; a spline has to be measured in chords
    // below.
    if (method == Method::Linear) {
        return Vector3Path::getSegmentRatios([&](int i) { return Vector3::distance(nodes[i], nodes[i + 1]); }, nodes);
    }
    const auto segment = [&](int i, float t) {
        return splinePoint(
            method, [&](int index) { return nodes[index]; }, static_cast<int>(nodes.size()), i, closed, t);
    };
    return Vector3Path::getSegmentRatios(nodes, segment, resolution);
}

} // namespace

// Compares each float exactly, with no tolerance, so a point holding a NaN is not equal even to
// itself.
bool Vector3Path::Point::operator==(const Point& other) const {
    return point.x == other.point.x && point.y == other.point.y && point.z == other.point.z &&
           percentageOfPathTraveled == other.percentageOfPathTraveled &&
           realDistanceToThisPoint == other.realDistanceToThisPoint;
}

std::int32_t Vector3Path::Point::GetHashCode() const {
    std::int32_t hash = point.GetHashCode();
    hash = hash * 397 ^ hashOf(percentageOfPathTraveled);
    return hash * 397 ^ hashOf(realDistanceToThisPoint);
}

std::string Vector3Path::Point::ToString() const {
    return format("Point(point: {0}, percentageOfPathTraveled: {1}, realDistanceToThisPoint: {2})", point,
                  percentageOfPathTraveled, realDistanceToThisPoint);
}

std::int32_t Vector3Path::ConstantSpeedTable::Entry::GetHashCode() const {
    return hashOf(percentageOfPath) * 397 ^ hashOf(summedDistanceFromPathStart);
}

std::string Vector3Path::ConstantSpeedTable::Entry::ToString() const {
    return format("Entry(percentageOfPath: {0}, summedDistanceFromPathStart: {1})", percentageOfPath,
                  summedDistanceFromPathStart);
}

std::string Vector3Path::ConstantSpeedTable::ToString() const {
    return "ConstantSpeedTable(entries: [" + GenerationAttributes::Helpers::enumerableToString(*entries_) + "])";
}

// Fields are initialised in the order the class declares them. The table's lambda calls
// `calculate`, which reads `method`, `closed` and `points`, so those must stay declared before
// `constantSpeedTable`; `realLength` needs `points` as well.
Vector3Path::Vector3Path(InterpolationMethod method, bool closed, std::vector<Vector3> positions,
                         Option<Handle<Transform>> relativeTo, int pathResolution)
    : method(method),
      closed(closed),
      points(nodeFractions(method, closed, checkedNodes(method, positions, pathResolution), pathResolution)),
      relativeTo(std::move(relativeTo)),
      resolution(pathResolution),
      constantSpeedTable([&] {
          std::vector<ConstantSpeedTable::Entry> entries;
          Vector3 previous = calculate(0);
          // A resolution of 4 gives entries at 0.25, 0.5, 0.75 and 1, each with the length of the
          // chords up to there. The resolution covers the whole path here, but each single segment
          // in `getSegmentRatios`.
          const float step = 1 / static_cast<float>(pathResolution);
          float sum = 0;
          for (int i = 1; i <= pathResolution; ++i) {
              const float f = step * static_cast<float>(i);
              const Vector3 p = calculate(f);
              sum += Vector3::distance(previous, p);
              entries.push_back({f, sum});
              previous = p;
          }
          return ConstantSpeedTable(std::move(entries));
      }()),
      realLength(points.back().realDistanceToThisPoint) {}

// Runs twice over the segments, because a share needs the total first. Lengths 1 and 3 give the
// fractions 0, 0.25 and 1 and the distances 0, 1 and 4. There must be at least one node.
std::vector<Vector3Path::Point> Vector3Path::getSegmentRatios(const GetSegmentLength& segmentLength,
                                                              const std::vector<Vector3>& nodes) {
    const int n = static_cast<int>(nodes.size());
    std::vector<float> lengths;
    float total = 0;
    for (int i = 0; i + 1 < n; ++i) {
        lengths.push_back(segmentLength(i));
        total += lengths.back();
    }
    std::vector<Point> points{{nodes[0], 0, 0}};
    for (int i = 1; i < n; ++i) {
        const Point& previous = points.back();
        const float d = lengths[i - 1];
        // A path of length 0 stands at its first node: every fraction stays 0.
        const float share = total == 0 ? 0 : d / total;
        // `previous` refers into `points`, which may reallocate here. The new point is complete
        // before the vector grows, and the reference is taken afresh in the next round.
        points.push_back({nodes[i], previous.percentageOfPathTraveled + share, previous.realDistanceToThisPoint + d});
    }
    return points;
}

std::vector<Vector3Path::Point> Vector3Path::getSegmentRatios(const std::vector<Vector3>& positions,
                                                              const GetSegmentPoint& segmentPoint, int resolution) {
    return getSegmentRatios(
        [&](int segment) {
            // Costs `resolution` + 1 evaluations of the curve for each segment.
            return getApproxSegmentLength(resolution, [&](float t) { return segmentPoint(segment, t); });
        },
        positions);
}

// Chords cut corners, so the result tends to fall short of the true curve and gets closer as the
// resolution rises. A resolution below 1 gives 0.
float Vector3Path::getApproxSegmentLength(int resolution, const GetPoint& getPt) {
    Vector3 previous = getPt(0);
    float length = 0;
    for (int k = 1; k <= resolution; ++k) {
        // Dividing anew for each sample, rather than adding up a step, makes the last one land
        // exactly on 1.
        const Vector3 p = getPt(static_cast<float>(k) / static_cast<float>(resolution));
        length += Vector3::distance(previous, p);
        previous = p;
    }
    return length;
}

Vector3 Vector3Path::segmentPoint(int segment, float t) const {
    return splinePoint(
        method, [this](int index) { return points[index].point; }, static_cast<int>(points.size()), segment, closed, t);
}

// Searches for the first segment whose end fraction is not below `percentage`, and falls back to
// the last segment. With node fractions 0, 0.25 and 1, a percentage of 0.5 picks the second
// segment at t = (0.5 - 0.25) / 0.75, about 0.33. Exactly 0.25 picks the first segment at t = 1.
Vector3 Vector3Path::calculate(float percentage) const {
    int low = 0, high = static_cast<int>(points.size()) - 2;
    while (low < high) {
        const int mid = (low + high) / 2;
        if (percentage > points[mid + 1].percentageOfPathTraveled) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    const float from = points[low].percentageOfPathTraveled, span = points[low + 1].percentageOfPathTraveled - from;
    // A segment of length 0 is stood on at its start.
    const float t = span == 0 ? 0 : (percentage - from) / span;
    if (static_cast<int>(method) > 3) failMethod(method);
    if (method == Method::Linear) return Vector3::lerp(points[low].point, points[low + 1].point, t);
    return segmentPoint(low, t);
}

// Turns a share of the length into the fraction that `calculate` expects. With table sums 1, 4, 6
// and 8 at the fractions 0.25 to 1 and a `realLength` of 8, an input of 0.25 aims at distance 2.
// That lies a third of the way from 1 to 4, so the result is 0.25 + 0.25 / 3, about 0.33.
float Vector3Path::recalculatePercentage(float percentage) const {
    // Returns unclamped, and before the table is touched: a straight path of resolution 0 has an
    // empty one.
    if (method == Method::Linear) return percentage;
    if (percentage > 0 && percentage < 1) {
        const auto& entries = constantSpeedTable.entries();
        const float target = realLength * percentage;
        // The constructor demands a resolution of at least 2 for curves, so there are two entries
        // or more and `low + 1` stays in range.
        int low = 0, high = static_cast<int>(entries.size()) - 2;
        while (low < high) {
            const int mid = (low + high) / 2;
            const float d = entries[mid].summedDistanceFromPathStart;
            if (d < target) {
                low = mid + 1;
            } else if (d > target) {
                high = mid - 1;
            } else {
                break;
            }
        }
        const auto& a = entries[low];
        const auto& b = entries[low + 1];
        const float span = b.summedDistanceFromPathStart - a.summedDistanceFromPathStart;
        percentage = a.percentageOfPath + (b.percentageOfPath - a.percentageOfPath) *
                                              (span == 0 ? 0 : (target - a.summedDistanceFromPathStart) / span);
    }
    return math::clamp01(percentage);
}

Vector3 Vector3Path::evaluate(float percentage, bool constantSpeed) const {
    const Vector3 p = calculate(constantSpeed ? recalculatePercentage(percentage) : percentage);
    // The transform is asked at each call, so the answers follow it as it moves while the stored
    // nodes stay in path space.
    return relativeTo.isSome() ? relativeTo.get()->transformPoint(p) : p;
}

// If the constructor throws, for instance for fewer than two nodes, `_path` stays null and the
// next call tries again. Holders of an earlier path keep it after `invalidate`; only later calls
// see the new one.
const std::shared_ptr<const Vector3Path>& Vector3PathBehaviour::path() {
    if (!_path) {
        _path = std::make_shared<const Vector3Path>(
            _method, _closed, _nodes, _relative ? some(Handle<Transform>(transform())) : Option<Handle<Transform>>(),
            pathResolution);
    }
    return _path;
}

} // namespace vrk
