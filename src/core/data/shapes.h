#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/fields/fields.h"
#include "core/math/color.h"
#include "core/math/vector.h"
#include "core/record.h"

namespace qel::lib {

namespace Circle {

/// `count` evenly spaced points of the unit circle, counter-clockwise from (1, 0).
std::vector<Vector2> unitPoints(int count);

} // namespace Circle

/// Four corners, which need not form a rectangle.
template <class Vector>
struct CornerRect {
    Vector lowerLeft, lowerRight, upperLeft, upperRight;

    template <class F>
    CornerRect<HeldResult<F, Vector>> map(F&& f) const {
        return {f(lowerLeft), f(lowerRight), f(upperLeft), f(upperRight)};
    }
    CornerRect operator+(Vector offset) const {
        return map([offset](Vector corner) { return corner + offset; });
    }
    /// Between two and three dimensions; z is dropped or 0.
    template <class Other>
    operator CornerRect<Other>() const {
        return map([](Vector corner) { return Other(corner.x, corner.y); });
    }

    /// Draws the outline in blue.
    void DrawGizmos(const std::function<void(Vector3 from, Vector3 to, Color color)>& drawLine) const;

    bool operator==(const CornerRect& other) const;
    int GetHashCode() const;
    std::string ToString() const;
    QEL_FIELDS(lowerLeft, lowerRight, upperLeft, upperRight)
};

using Rect_Vector2 = CornerRect<Vector2>;
using Rect_Vector3 = CornerRect<Vector3>;

/// A strip that starts at `point` and runs along a direction.
struct Zone {
    /// The angle is in degrees, counter-clockwise from the x axis.
    Zone(float width, Vector2 point, float directionAngle, float directionDistance);

    /// The strength at `position`: at most 1, and 0 outside. It is measured from the origin, not from `point`.
    float percentage(Vector2 position) const;

    float width;
    Vector2 point;
    float directionAngle;
    float directionDistance;
    Vector2 directionVector;
    /// "Left" is left of the direction, "lower" at the start.
    Rect_Vector2 rect;
};

struct ZoneSerializable {
    float width = 0;
    Vector2 point;
    float directionAngle = 0;
    float directionDistance = 0;

    Zone toZone() const { return {width, point, directionAngle, directionDistance}; }
    QEL_FIELDS(width, point, directionAngle, directionDistance)
};

struct ScreenPosition {
    Vector2 position;

    ScreenPosition operator+(Vector2 offset) const { return {position + offset}; }
    bool operator==(const ScreenPosition& other) const { return equals(position, other.position); }
    int GetHashCode() const { return hashOf(position); }
    std::string ToString() const;
};

} // namespace qel::lib
