#pragma once

#include "platform/lockstep/physics/collision/placed_shape.h"

namespace lockstep {

/// In a step, shapes this close touch, so that a resting pair is found again after every small push.
constexpr FP touchingDistance = 0.02_fp;

/// How two shapes A and B touch.
struct Manifold {
    struct Point {
        /// Halfway between the two surfaces.
        FPVector2 position;
        /// Negative where they overlap.
        FP separation;
    };

    /// Of unit length, from B toward A.
    FPVector2 normal;
    int count = 0;
    /// The deeper one first. The second may be well apart: it keeps a tilted box from falling through that corner.
    std::array<Point, 2> points;

    FP penetration() const { return -points[0].separation; }
};

/// A box along the axes whose corners are those of its bounds, placed where no difference of coordinates overflows. Two
/// such boxes collide exactly where their bounds overlap: each separation that the shape test takes is then a
/// difference of their bounds.
bool isUprightBox(const PlacedShape& shape);

/// Whether the shapes are at most `margin` apart; if so, `result` says how they touch.
bool collide(const PlacedShape& a, const PlacedShape& b, FP margin, Manifold& result);

} // namespace lockstep
