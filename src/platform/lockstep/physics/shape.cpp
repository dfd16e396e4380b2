/*
 * Validates polygon assets and derives their normals and bounds on loading, and computes the reach
 * and inertia of shapes. A polygon's reach is only looked up, so its asset must have been loaded
 * first.
 */
#include "platform/lockstep/physics/shape.h"

#include <algorithm>

#include "platform/lockstep/math/geometry.h"

namespace lockstep {
namespace {

// Every other vertex must lie strictly to the left of each edge. Testing all of them, not just the
// next, also rejects a star whose every turn is to the left; repeated or collinear vertices give 0
// and fail.
bool isStrictlyConvex(const std::vector<FPVector2>& vertices) {
    const size_t count = vertices.size();
    for (size_t from = 0; from < count; ++from) {
        const FPVector2 edge = vertices[(from + 1) % count] - vertices[from];
        for (size_t ahead = 2; ahead < count; ++ahead) {
            if (cross(edge, vertices[(from + ahead) % count] - vertices[from]) <= 0) return false;
        }
    }
    return true;
}

// Sums the triangles that the origin forms with each edge, weighted by signed area. The square
// with corners at ±1 gives 32 / (6 * 8) = 2/3, as the box formula does for extents of 1. The area
// must not be 0, which strict convexity ensures.
FP unitInertiaOf(const std::vector<FPVector2>& vertices) {
    FP weighted;
    FP weights;
    for (size_t i = 0; i < vertices.size(); ++i) {
        const FPVector2 a = vertices[i];
        const FPVector2 b = vertices[(i + 1) % vertices.size()];
        weighted += cross(a, b) * (dot(a, a) + dot(a, b) + dot(b, b));
        weights += cross(a, b);
    }
    return weighted / (6 * weights);
}

} // namespace

void PolygonCollider::loaded() {
    // Must come first, as the convexity test and the normals both rely on counter-clockwise order.
    if (signedPolygonArea(vertices) < 0) std::reverse(vertices.begin(), vertices.end());
    if (vertices.size() < 3 || vertices.size() > maxVertices || !isStrictlyConvex(vertices)) {
        fail<ArgumentException>("Polygon '{0}' must be convex, with 3 to {1} vertices", guid, maxVertices);
    }
    normals.clear();
    broadRadius = 0;
    lowest = highest = vertices[0];
    for (size_t i = 0; i < vertices.size(); ++i) {
        const FPVector2 edge = vertices[(i + 1) % vertices.size()] - vertices[i];
        // Turns the edge clockwise, which points outward: a bottom edge along (1, 0) gets the
        // normal (0, -1).
        normals.push_back(FPVector2(edge.y, -edge.x).normalized());
        broadRadius = FPMath::max(broadRadius, vertices[i].magnitude());
        lowest = {FPMath::min(lowest.x, vertices[i].x), FPMath::min(lowest.y, vertices[i].y)};
        highest = {FPMath::max(highest.x, vertices[i].x), FPMath::max(highest.y, vertices[i].y)};
    }
}

FP DynamicShape::broadRadius() const {
    switch (type) {
        case DynamicShapeType::Circle: return radius;
        case DynamicShapeType::Polygon: return polygon->broadRadius;
        case DynamicShapeType::Box: return extents.magnitude();
        default: return 0;
    }
}

FP DynamicShape::unitInertia() const {
    switch (type) {
        case DynamicShapeType::Circle: return radius * radius / 2;
        case DynamicShapeType::Polygon: return unitInertiaOf(polygon->vertices);
        case DynamicShapeType::Box: return extents.sqrMagnitude() / 3;
        default: return 0;
    }
}

DynamicShape DynamicShapeConfig::createShape() const {
    switch (type) {
        case DynamicShapeType::Circle: return DynamicShape::createCircle(radius);
        case DynamicShapeType::Polygon: return DynamicShape::createPolygon(&*polygon);
        case DynamicShapeType::Box: return DynamicShape::createBox(extents);
        default: return {};
    }
}

} // namespace lockstep
