/*
 * Measures how far two shapes are apart, or how deep they overlap, by the separating axis test: it
 * projects both on a few directions and keeps the one with the widest gap.
 */
#include "platform/engine/physics/shape_2d.h"

namespace kestrum {
namespace {

Vector2 leftOf(Vector2 axis) { return {-axis.y, axis.x}; }

// Half the shape's extent along `direction`: a box with axis (1, 0) and half size (2, 1) reaches 2
// * 0.6 + 1 * 0.8 = 2 along (0.6, 0.8).
float reachAlong(const Shape2D& shape, Vector2 direction) {
    return shape.radius + shape.halfSize.x * std::abs(Vector2::dot(shape.axis, direction)) +
           shape.halfSize.y * std::abs(Vector2::dot(leftOf(shape.axis), direction));
}

Vector2 nearestInBox(const Shape2D& shape, Vector2 point) {
    const auto along = [&](Vector2 axis, float half) {
        return axis * std::clamp(Vector2::dot(point - shape.center, axis), -half, half);
    };
    return shape.center + along(shape.axis, shape.halfSize.x) + along(leftOf(shape.axis), shape.halfSize.y);
}

} // namespace

Separation separation(const Shape2D& a, const Shape2D& b) {
    // Boxes part along a side's normal; a circle parts along the line to the other shape's nearest point.
    const Vector2 candidates[] = {a.axis,
                                  leftOf(a.axis),
                                  b.axis,
                                  leftOf(b.axis),
                                  (a.center - nearestInBox(b, a.center)).normalized(),
                                  (b.center - nearestInBox(a, b.center)).normalized()};
    Separation widest{-math::infinity, Vector2::up};
    for (const Vector2 axis : candidates) {
        // A centre inside the other box is its own nearest point, which gives no direction.
        if (axis == Vector2::zero) continue;
        const float apart = Vector2::dot(a.center - b.center, axis);
        const float gap = std::abs(apart) - reachAlong(a, axis) - reachAlong(b, axis);
        // For an overlap the widest gap is the shallowest way out.
        if (gap > widest.distance) widest = {gap, apart < 0 ? -axis : axis};
    }
    return widest;
}

} // namespace kestrum
