/*
 * Builds and compares simple 2D and 3D shapes. A `Zone` derives its direction vector and corners
 * once, in its constructor, and `percentage` then reads only those derived values and `point`, so
 * changing `width` or an angle later does not move the zone.
 */
#include "core/data/shapes.h"

#include "core/exts/number_exts.h"
#include "core/math/vector_exts.h"

namespace qel::lib {
namespace {

using Extensions::FloatExts::rotationVector;

// The line runs through the origin along `lineDirection`; the result is the length from `position`
// to its projection on that line.
float distanceToLine(Vector2 position, Vector2 lineDirection) {
    return (Vector3::project(position, lineDirection).xy() - position).magnitude();
}

} // namespace

std::vector<Vector2> Circle::unitPoints(int count) {
    std::vector<Vector2> points;
    for (int i = 0; i < count; ++i) {
        // The cast comes before the division, which keeps the fraction. A count of 4 gives the
        // angles 0, 90, 180 and 270 degrees; 360 is not reached, so the first point is not
        // repeated. A count of 0 or less gives no points.
        points.push_back(rotationVector(static_cast<float>(i) * math::pi * 2 / static_cast<float>(count)));
    }
    return points;
}

template <class Vector>
void CornerRect<Vector>::DrawGizmos(const std::function<void(Vector3, Vector3, Color)>& drawLine) const {
    // An empty `drawLine` throws `std::bad_function_call` here.
    drawLine(lowerLeft, upperLeft, Color::blue);
    drawLine(upperLeft, upperRight, Color::blue);
    drawLine(upperRight, lowerRight, Color::blue);
    drawLine(lowerLeft, lowerRight, Color::blue);
}

template <class Vector>
bool CornerRect<Vector>::operator==(const CornerRect& other) const {
    return equals(lowerLeft, other.lowerLeft) && equals(lowerRight, other.lowerRight) &&
           equals(upperLeft, other.upperLeft) && equals(upperRight, other.upperRight);
}

template <class Vector>
int CornerRect<Vector>::GetHashCode() const {
    // Uses `hashOf` where equality uses `equals`, so that equal rectangles hash alike. A field
    // added to one must be added to the other.
    const auto lower = combineHash(hashOf(lowerLeft), hashOf(lowerRight));
    return combineHash(combineHash(lower, hashOf(upperLeft)), hashOf(upperRight));
}

template <class Vector>
std::string CornerRect<Vector>::ToString() const {
    return format("{0}[lowerLeft: {1}, lowerRight: {2}, upperLeft: {3}, upperRight: {4}]",
                  std::is_same_v<Vector, Vector2> ? "Rect_Vector2" : "Rect_Vector3", lowerLeft, lowerRight, upperLeft,
                  upperRight);
}

// The members above are defined in this source file, so another corner type needs its own line
// here to link.
template struct CornerRect<Vector2>;
template struct CornerRect<Vector3>;

Zone::Zone(float width, Vector2 point, float directionAngle, float directionDistance)
    : width(width),
      point(point),
      directionAngle(directionAngle),
      directionDistance(directionDistance),
      directionVector(rotationVector(directionAngle * math::deg2Rad) * directionDistance) {
    // `side` points left and is half the width long: width 2 at angle 0 gives (0, 1), so the left
    // corners lie at +1 and the right ones at -1 from the centre line.
    const auto side = VectorExts::rotate90(directionVector).normalized() * width / 2;
    rect = {point + side, point - side, point + side + directionVector, point - side + directionVector};
}

float Zone::percentage(Vector2 position) const {
    const auto far = point + directionVector;
    const bool inside = distanceToLine(position, far) < rect.lowerLeft.magnitude() &&
                        distanceToLine(position, rect.lowerLeft) < far.magnitude();
    // With `point` at the origin and a direction of (10, 0), the position (4, 0) gives 1 - 4 / 10
    // = 0.6.
    return inside ? 1 - position.magnitude() / far.magnitude() : 0;
}

std::string ScreenPosition::ToString() const { return format("{0}({1})", "ScreenPosition", position); }

} // namespace qel::lib
