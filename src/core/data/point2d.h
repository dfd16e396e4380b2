/*
 * Gives integer grid points with wrapping arithmetic, and a box of them that works in a
 * range-based for loop. The neighbour methods are built on the operators, so stepping off the edge
 * of the 32-bit range comes out on the other side. Both area walks go up through y before moving
 * to the next x.
 */
#pragma once

#include <cstdint>
#include <string>

#include "core/collections/sequence.h"
#include "core/data/forward.h"
#include "core/equality.h"
#include "core/fields/fields.h"
#include "core/math/vector.h"

namespace qel::lib {

/// A point of an integer grid; y grows upward and arithmetic wraps.
class Point2D {
public:
    constexpr Point2D() = default;
    constexpr Point2D(std::int32_t x, std::int32_t y) : x_(x), y_(y) {}

    constexpr std::int32_t x() const { return x_; }
    constexpr std::int32_t y() const { return y_; }
    constexpr Point2D withX(std::int32_t x) const { return {x, y_}; }
    constexpr Point2D withY(std::int32_t y) const { return {x_, y}; }
    constexpr Point2D up() const { return *this + Point2D(0, 1); }
    constexpr Point2D down() const { return *this - Point2D(0, 1); }
    constexpr Point2D left() const { return *this - Point2D(1, 0); }
    constexpr Point2D right() const { return *this + Point2D(1, 0); }
    /// The square of that radius, column by column, this point included.
    Sequence<Point2D> around(std::uint32_t radius) const;

    constexpr Point2D operator+(Point2D p) const { return {wrappingAdd(x_, p.x_), wrappingAdd(y_, p.y_)}; }
    constexpr Point2D operator-(Point2D p) const { return {wrappingSub(x_, p.x_), wrappingSub(y_, p.y_)}; }
    // Subtracting from zero keeps the wrapping rule, so the smallest 32-bit number negates to
    // itself.
    constexpr Point2D operator-() const { return Point2D() - *this; }
    // Coordinates beyond 16,777,216 in size may lose their last digits as floats.
    constexpr operator Vector2() const { return {static_cast<float>(x_), static_cast<float>(y_)}; }
    constexpr operator Vector3() const { return {static_cast<float>(x_), static_cast<float>(y_), 0}; }

    constexpr bool operator==(const Point2D&) const = default;
    constexpr int GetHashCode() const { return combineHash(x_, y_); }
    std::string ToString() const;

    static const ISerializedRW<Point2D>& rw();
    QEL_FIELDS(x_, y_)

private:
    std::int32_t x_ = 0;
    std::int32_t y_ = 0;
};

/// The points from `center - extents` up to, but without, `center + extents`, column by column.
struct PointBounds {
    Point2D center;
    // Half the size on each axis. Around (0, 0), extents of (2, 1) cover x from -2 to 1 and y from
    // -1 to 0, which is 8 points; a zero or negative extent gives none.
    Point2D extents;

    Sequence<Point2D> points() const;
    // Starts a new walk on each call, so one box can be looped over many times.
    Cursor<Point2D> begin() const { return points().begin(); }
    std::default_sentinel_t end() const { return {}; }
    QEL_FIELDS(center, extents)
};

} // namespace qel::lib
