#pragma once

#include <vector>

#include "platform/lockstep/assets/asset_link.h"
#include "platform/lockstep/math/fp_vector.h"

namespace lockstep {

/// A convex polygon around the origin of whatever carries it.
struct PolygonCollider : AssetObject {
    static constexpr int maxVertices = 8;

    /// May be given in either direction; counter-clockwise once loaded.
    std::vector<FPVector2> vertices;
    /// Derived: the outward unit normal of the edge from each vertex to the next.
    std::vector<FPVector2> normals;
    /// Derived: the distance of the farthest vertex.
    FP broadRadius;
    /// Derived: the least and the greatest coordinates of the vertices.
    FPVector2 lowest;
    FPVector2 highest;

    /// Throws unless there are 3 to `maxVertices` vertices and they are strictly convex.
    void loaded() override;

    QEL_FIELDS(required(vertices))
};

using PolygonColliderLink = AssetLink<PolygonCollider>;

enum class DynamicShapeType : int32_t { None, Circle, Polygon, Box };
QEL_ENUM_NAMES(DynamicShapeType, None, Circle, Polygon, Box)

/// A shape in the local frame of a transform; plain data. `None` touches nothing and is never hit.
struct DynamicShape {
    DynamicShapeType type = DynamicShapeType::None;
    AssetRef<PolygonCollider> polygon;
    FP radius;
    /// Half the width and half the height of a box; either may be 0.
    FPVector2 extents;

    static constexpr DynamicShape createCircle(FP radius) {
        return {.type = DynamicShapeType::Circle, .radius = radius};
    }
    static constexpr DynamicShape createBox(FPVector2 extents) {
        return {.type = DynamicShapeType::Box, .extents = extents};
    }
    static constexpr DynamicShape createPolygon(AssetRef<PolygonCollider> polygon) {
        return {.type = DynamicShapeType::Polygon, .polygon = polygon};
    }

    /// The radius of the smallest circle around the origin that holds the shape.
    FP broadRadius() const;
    /// The moment of inertia about the origin, for a mass of 1 spread evenly.
    FP unitInertia() const;

    bool operator==(const DynamicShape&) const = default;
};

/// A shape as an asset describes it.
struct DynamicShapeConfig {
    DynamicShapeType type = DynamicShapeType::None;
    FP radius;
    FPVector2 extents;
    PolygonColliderLink polygon;

    DynamicShape createShape() const;

    QEL_FIELDS(type, radius, extents, polygon)
};

} // namespace lockstep
