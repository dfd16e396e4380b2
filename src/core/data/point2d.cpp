/*
 * Walks rectangles of grid points through one generator, which around and points share.
 */
#include "core/data/point2d.h"

#include "core/binary/serialized_rw.h"

namespace qel::lib {
namespace {

/// Offsets from `-half` up to, but without, `half + extra` on each axis.
Sequence<Point2D> box(Point2D center, std::int64_t halfWidth, std::int64_t halfHeight, int extra) {
    // The 64-bit counters let any unsigned radius be negated without wrapping.
    return Sequence<Point2D>::generate([=, dx = -halfWidth, dy = -halfHeight]() mutable -> Option<Point2D> {
        // The dy test matters for a height of zero or less, where the equality test below would
        // never be met.
        if (dx >= halfWidth + extra || dy >= halfHeight + extra) return None;
        const Point2D offset(static_cast<std::int32_t>(dx), static_cast<std::int32_t>(dy));
        if (++dy == halfHeight + extra) {
            dy = -halfHeight;
            ++dx;
        }
        return some(center + offset);
    });
}

} // namespace

Sequence<Point2D> Point2D::around(std::uint32_t radius) const { return box(*this, radius, radius, 1); }

std::string Point2D::ToString() const { return format("({0},{1})", x_, y_); }

const ISerializedRW<Point2D>& Point2D::rw() {
    using namespace SerializedRW;
    // The accessors must follow the order of the constructor's arguments, x then y.
    static const auto& rw = immortal(and_(integer(), integer(), construct<Point2D>, &Point2D::x, &Point2D::y));
    return rw;
}

Sequence<Point2D> PointBounds::points() const { return box(center, extents.x(), extents.y(), 0); }

} // namespace qel::lib
