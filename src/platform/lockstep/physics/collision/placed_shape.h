#pragma once

#include <array>

#include "platform/lockstep/physics/shape.h"
#include "platform/lockstep/physics/transform.h"

namespace lockstep {

/// A box along the world's axes, edges included.
struct Bounds {
    FPVector2 min;
    FPVector2 max;

    static constexpr Bounds around(FPVector2 centre, FP reach) {
        return {centre - FPVector2(reach, reach), centre + FPVector2(reach, reach)};
    }
    static constexpr Bounds between(FPVector2 a, FPVector2 b) { return Bounds{a, a}.including(b); }

    constexpr Bounds including(FPVector2 point) const {
        return {{FPMath::min(min.x, point.x), FPMath::min(min.y, point.y)},
                {FPMath::max(max.x, point.x), FPMath::max(max.y, point.y)}};
    }
    constexpr Bounds grown(FP margin) const {
        return {min - FPVector2(margin, margin), max + FPVector2(margin, margin)};
    }
    constexpr bool overlaps(const Bounds& other) const {
        // One sign test instead of four branches that cannot be predicted.
        return ((other.max.x - min.x).raw | (max.x - other.min.x).raw | (other.max.y - min.y).raw |
                (max.y - other.min.y).raw) >= 0;
    }
};

/// A shape in world space: a convex polygon, or a circle if it has no vertices.
struct PlacedShape {
    /// Leaves the points unset: placing writes the first `count` of them, and nothing reads further. A query places
    /// shapes many times a step, and clearing the points took longer than placing them.
    PlacedShape() {}

    /// The origin of the shape's own frame.
    FPVector2 centre;
    /// Of a circle.
    FP radius;
    Bounds bounds;
    int count = 0;
    /// Counter-clockwise; `normals[i]` belongs to the edge from vertex i to the next.
    union {
        std::array<FPVector2, PolygonCollider::maxVertices> vertices;
    };
    union {
        std::array<FPVector2, PolygonCollider::maxVertices> normals;
    };

    /// False, leaving this as it was, for a shape that is nothing.
    bool place(const DynamicShape& shape, const Transform2D& pose);
    void placePolygon(const PolygonCollider& polygon, const Transform2D& pose);

    bool isCircle() const { return count == 0; }
    int next(int vertex) const { return vertex + 1 == count ? 0 : vertex + 1; }
    /// The largest `dot(point, direction)` over the shape, for a direction of unit length.
    FP farthestAlong(FPVector2 direction) const;

private:
    void placeBox(FPVector2 extents, const Transform2D& pose);
};

} // namespace lockstep
