#pragma once

#include "platform/lockstep/physics/collision/placed_shape.h"

namespace lockstep {

/// The path of a cast.
class Segment {
public:
    struct Entry {
        FPVector2 point;
        /// Of unit length, out of the shape.
        FPVector2 normal;
    };

    Segment(FPVector2 from, FPVector2 to) : from_(from), delta_(to - from), bounds_(Bounds::between(from, to)) {}

    const Bounds& bounds() const { return bounds_; }

    /// False only where the segment misses `box`.
    bool mayCross(const Bounds& box) const {
        if (!bounds_.overlaps(box)) return false;
        const FPVector2 size = box.max - box.min;
        const FP reach = FPMath::abs(delta_.x) * size.y + FPMath::abs(delta_.y) * size.x + 0.001_fp;
        return FPMath::abs(cross(delta_, box.min + box.max - from_ - from_)) <= reach;
    }

    /// Whether the segment passes from outside `shape`, or from its surface, into it.
    bool enters(const PlacedShape& shape, Entry& entry) const;

private:
    bool entersCircle(const PlacedShape& circle, Entry& entry) const;
    bool entersPolygon(const PlacedShape& polygon, Entry& entry) const;

    FPVector2 from_;
    FPVector2 delta_;
    Bounds bounds_;
};

} // namespace lockstep
