#pragma once

#include "core/math/vector.h"
#include "platform/engine/base.h"

namespace kestrum {

/// A turned box or a circle in the world: a box has no radius, a circle no half size.
struct Shape2D {
    Vector2 center;
    /// The box's own x axis, of length 1.
    Vector2 axis{1, 0};
    Vector2 halfSize;
    float radius = 0;
};

struct Separation {
    /// Negative by the depth of an overlap. Two boxes that are apart may be further apart than this.
    float distance = 0;
    /// The way in which the first shape leaves the second.
    Vector2 normal;
};

Separation separation(const Shape2D& a, const Shape2D& b);

} // namespace kestrum
