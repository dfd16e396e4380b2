/*
 * Turns a body's shape and pose into world coordinates for the collision tests: a centre and
 * radius for a circle, vertices with outward normals for the rest, and bounds for each. `place`
 * picks the case by shape type and must succeed before `farthestAlong` or a collision test reads
 * the result.
 */
#include "platform/lockstep/physics/collision/placed_shape.h"

#include <algorithm>

namespace lockstep {

bool PlacedShape::place(const DynamicShape& shape, const Transform2D& pose) {
    switch (shape.type) {
        case DynamicShapeType::Circle:
            centre = pose.position;
            radius = FPMath::abs(shape.radius);
            bounds = Bounds::around(centre, radius);
            // Marks a circle; vertices and normals of an earlier placement stay behind and must
            // not be read.
            count = 0;
            return true;
        case DynamicShapeType::Polygon: placePolygon(*shape.polygon, pose); return true;
        case DynamicShapeType::Box: placeBox(shape.extents, pose); return true;
        default: return false;
    }
}

void PlacedShape::placeBox(FPVector2 extents, const Transform2D& pose) {
    const auto [sin, cos] = FPMath::sinCos(pose.rotation);
    // Normal i belongs to the edge from vertex i to the next, counter-clockwise from the bottom.
    // Unturned, these are the `uprightNormals` of the manifold code, which rely on this order.
    normals[0] = {sin, -cos};
    normals[1] = {cos, sin};
    normals[2] = -normals[0];
    normals[3] = -normals[1];
    // Extents are half sizes. Dropping their sign keeps the vertices counter-clockwise.
    const FPVector2 right = normals[1] * FPMath::abs(extents.x);
    const FPVector2 up = normals[2] * FPMath::abs(extents.y);
    centre = pose.position;
    vertices[0] = centre - right - up;
    vertices[1] = centre + right - up;
    vertices[2] = centre + right + up;
    vertices[3] = centre - right + up;
    // Half the size of the bounds: extents (2, 1) after a quarter turn give `right` (0, 2) and
    // `up` (-1, 0), so a reach of (1, 2).
    const FPVector2 reach(FPMath::abs(right.x) + FPMath::abs(up.x), FPMath::abs(right.y) + FPMath::abs(up.y));
    bounds = {centre - reach, centre + reach};
    count = 4;
}

void PlacedShape::placePolygon(const PolygonCollider& polygon, const Transform2D& pose) {
    centre = pose.position;
    count = static_cast<int>(polygon.normals.size());
    if (pose.rotation == 0) {
        // As a character always is. Turning by nothing gives the same, one product at a time, and moving the least
        // and greatest coordinates gives the least and greatest of those moved.
        for (int i = 0; i < count; ++i) vertices[i] = centre + polygon.vertices[i];
        std::copy_n(polygon.normals.begin(), count, normals.begin());
        bounds = {centre + polygon.lowest, centre + polygon.highest};
        return;
    }
    const FPMath::SinCos turn = FPMath::sinCos(pose.rotation);
    for (int i = 0; i < count; ++i) {
        vertices[i] = centre + rotate(polygon.vertices[i], turn);
        normals[i] = rotate(polygon.normals[i], turn);
    }
    // Refitted from the turned vertices, because `lowest` and `highest` hold only for the unturned
    // polygon. Starting from a vertex, not from zero, keeps the origin out.
    bounds = {vertices[0], vertices[0]};
    for (int i = 1; i < count; ++i) bounds = bounds.including(vertices[i]);
}

FP PlacedShape::farthestAlong(FPVector2 direction) const {
    // The radius is added unscaled, so `direction` must have length 1.
    if (isCircle()) return dot(centre, direction) + radius;
    // Starts at the least value because every vertex may lie on the negative side.
    FP farthest = FP::minValue;
    for (int i = 0; i < count; ++i) farthest = FPMath::max(farthest, dot(vertices[i], direction));
    return farthest;
}

} // namespace lockstep
