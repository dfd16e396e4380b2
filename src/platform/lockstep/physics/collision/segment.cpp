/*
 * Finds in fixed point where a cast's path goes into one placed shape. A circle is solved by
 * distance along the path, a polygon by clipping the path against its edges, and both turn a
 * fraction of `delta_` into the point. A path that starts inside finds nothing, and `entry` is
 * written only on success.
 */
#include "platform/lockstep/physics/collision/segment.h"

namespace lockstep {
namespace {

/// A part of the segment. It is kept undivided because 16 bits of quotient would be coarse on a long one.
struct Fraction {
    FP part;
    /// Above zero.
    FP whole;

    // Cross-multiplied, which keeps the order because both wholes are above zero: 1/3 < 1/2, as 1
    // * 2 < 1 * 3.
    bool operator<(const Fraction& other) const { return part.raw * other.whole.raw < other.part.raw * whole.raw; }

    FPVector2 of(FPVector2 v) const {
        return {FP::fromRaw(v.x.raw * part.raw / whole.raw), FP::fromRaw(v.y.raw * part.raw / whole.raw)};
    }
};

} // namespace

bool Segment::enters(const PlacedShape& shape, Entry& entry) const {
    return shape.isCircle() ? entersCircle(shape, entry) : entersPolygon(shape, entry);
}

bool Segment::entersCircle(const PlacedShape& circle, Entry& entry) const {
    const FPVector2 toCentre = circle.centre - from_;
    const FP approach = dot(toCentre, delta_);
    // This also ends a path of no length before the divisions by `length`.
    if (approach <= 0) return false;
    const FP length = delta_.magnitude();
    const FP miss = cross(delta_, toCentre) / length;
    if (FPMath::abs(miss) > circle.radius) return false;

    // The root of a raw square is a raw value again. With radius 5, miss 3 and the centre 5 along
    // the path, the half chord is 4 and the entry lies at 1.
    const auto squaredHalfChord = static_cast<uint64_t>(circle.radius.raw * circle.radius.raw - miss.raw * miss.raw);
    const FP distance = approach / length - FP::fromRaw(static_cast<int64_t>(FPMath::integerSqrt(squaredHalfChord)));
    if (distance < 0 || distance > length || length == 0) return false;
    entry.point = from_ + Fraction{distance, length}.of(delta_);
    entry.normal = (entry.point - circle.centre).normalized();
    return true;
}

bool Segment::entersPolygon(const PlacedShape& polygon, Entry& entry) const {
    Fraction in{0, 1};
    Fraction out{1, 1};
    int face = -1;
    for (int i = 0; i < polygon.count; ++i) {
        const FP height = dot(polygon.normals[i], from_ - polygon.vertices[i]);
        const FP climb = dot(polygon.normals[i], delta_);
        if (height > 0 && height + climb > 0) return false;
        if (climb < 0 && height >= 0) {
            const Fraction crossing{height, -climb};
            // The last inward crossing is the entry. An equal one goes on, so that a start on an
            // edge, at 0, still sets `face`.
            if (crossing < in) continue;
            in = crossing;
            face = i;
        } else if (climb > 0) {
            const Fraction crossing{-height, climb};
            if (crossing < out) out = crossing;
        }
    }
    // Leaving through one edge before entering through another is a miss past a corner.
    if (face < 0 || out < in) return false;
    entry = {from_ + in.of(delta_), polygon.normals[face]};
    return true;
}

} // namespace lockstep
