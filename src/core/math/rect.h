/*
 * Describes upright areas in the plane and boxes in space. A Rect stores a corner and a size, a
 * Bounds its middle and half its size, and the far corners are worked out on each call. Operations
 * that reshape an area find the new corners first and turn them back into the stored form through
 * `minMax`.
 */
#pragma once

#include "core/math/vector.h"

namespace qel::lib {

/// An upright rectangle, y up. A negative size is kept as given.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float width, float height) : x(x), y(y), width(width), height(height) {}
    constexpr Rect(Vector2 position, Vector2 size) : Rect(position.x, position.y, size.x, size.y) {}
    // Corners (1, 2) and (4, 6) become position (1, 2) and size (3, 4).
    static constexpr Rect minMax(Vector2 min, Vector2 max) { return {min, max - min}; }

    constexpr float xMin() const { return x; }
    constexpr float yMin() const { return y; }
    constexpr float xMax() const { return x + width; }
    constexpr float yMax() const { return y + height; }
    constexpr Vector2 position() const { return {x, y}; }
    constexpr Vector2 size() const { return {width, height}; }
    constexpr Vector2 min() const { return position(); }
    constexpr Vector2 max() const { return position() + size(); }
    constexpr Vector2 center() const { return position() + size() / 2; }
    /// (0, 0) gives `min` and (1, 1) gives `max`.
    constexpr Vector2 pointAt(Vector2 fraction) const { return position() + size() * fraction; }

    /// The same area with a size that is not negative.
    constexpr Rect ordered() const { return minMax(Vector2::min(min(), max()), Vector2::max(min(), max())); }
    /// The upper and right edges are outside.
    constexpr bool contains(Vector2 p) const { return p.x >= x && p.x < xMax() && p.y >= y && p.y < yMax(); }
    /// Touching is not overlapping; negative sizes are allowed.
    constexpr bool overlaps(Rect other) const {
        // The comparisons below need the lower edge first, so x = 4 with width -3 becomes x = 1
        // with width 3.
        const auto a = ordered(), b = other.ordered();
        return b.xMax() > a.x && b.x < a.xMax() && b.yMax() > a.y && b.y < a.yMax();
    }
    /// The common area, of zero size when there is none.
    constexpr Rect intersection(Rect other) const {
        // Raising the upper corner to `low` keeps the size from going negative: spans 0..2 and
        // 5..7 give low 5 and high 2, which is lifted to 5.
        const auto low = Vector2::max(min(), other.min());
        return minMax(low, Vector2::max(low, Vector2::min(max(), other.max())));
    }

    /// [x, y, width, height].
    void readField(const AssetNode& node, const FieldContext& context);
    constexpr bool operator==(const Rect&) const = default;
    int GetHashCode() const { return Vector4(x, y, width, height).GetHashCode(); }
    std::string ToString() const;
};

/// An upright box.
struct Bounds {
    Vector3 center, extents;

    constexpr Bounds() = default;
    // Takes the full size but stores half of it.
    constexpr Bounds(Vector3 center, Vector3 size) : center(center), extents(size / 2) {}
    static constexpr Bounds minMax(Vector3 min, Vector3 max) { return {(min + max) / 2, max - min}; }

    constexpr Vector3 size() const { return extents * 2; }
    constexpr Vector3 min() const { return center - extents; }
    constexpr Vector3 max() const { return center + extents; }

    // A default box is the point at the origin, so growing one also takes in the origin.
    constexpr void encapsulate(Vector3 p) { *this = minMax(Vector3::min(min(), p), Vector3::max(max(), p)); }
    constexpr void encapsulate(Bounds other) {
        encapsulate(other.min());
        encapsulate(other.max());
    }
    constexpr Vector3 closestPoint(Vector3 p) const { return Vector3::max(min(), Vector3::min(max(), p)); }
    // A point is inside when clamping moves it by less than the tolerance of `==`, so the faces
    // count.
    constexpr bool contains(Vector3 p) const { return closestPoint(p) == p; }
    constexpr bool intersects(Bounds other) const {
        // Growing this box by the other's size leaves a single point to test: centers 0 and 3 with
        // sizes 2 and 4 give a reach of 3, so touching counts.
        return Bounds(center, size() + other.size()).contains(other.center);
    }

    constexpr bool operator==(const Bounds&) const = default;
    std::string ToString() const;
};

} // namespace qel::lib
