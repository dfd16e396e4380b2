/*
 * Finds surface normals, exit points and nearest points for circles, boxes and polygons. A hit is
 * first resolved to a static collider or to an entity's body, and both end in
 * `DynamicShapeExts::normal`, which takes the point into the shape's frame, measures there and
 * rotates the result back. Boxes and polygons share one edge test, in which the lowest measure
 * wins.
 */
#include "sim/state/helpers/shape_exts.h"

#include "sim/state/entities/components.h"
#include "sim/state/frame.h"
#include "sim/values/fp_exts.h"

namespace detrix {
namespace {

// `[[noreturn]]` lets a function that returns a value end its switch in this call.
[[noreturn]] void failUnknownShape(DynamicShapeType type) {
    throw ArgumentOutOfRangeException("Unknown shape type", "Type", toText(type));
}

/// Whether this edge is nearer than `best`, which then takes its measure.
bool checkNormal(FPVector2 start, FPVector2 end, FPVector2 contactPoint, FP& best) {
    // The cross product is the distance to the edge's line times the edge's length. Only a
    // strictly lower measure wins, so on a tie the edge tested first stays.
    const FP measure = FPMath::abs(cross(end - contactPoint, end - start));
    if (measure >= best) return false;
    best = measure;
    return true;
}

FPVector2 closestPointOnOutline(std::span<const FPVector2> vertices, FPVector2 point) {
    FPVector2 closest;
    FP bestSqrDistance = FP::maxValue;
    // The remainder joins the last vertex to the first. For a box of extents (2, 1) and the point
    // (1.5, 0), the squared distance is 1 to the bottom and 0.25 to the right side, so the result
    // is (2, 0).
    for (size_t edge = 0; edge < vertices.size(); ++edge) {
        const FPVector2 candidate =
            FPMath2::closestPointOnSegment(point, vertices[edge], vertices[(edge + 1) % vertices.size()]);
        const FP sqrDistance = distanceSquared(point, candidate);
        if (sqrDistance >= bestSqrDistance) continue;
        bestSqrDistance = sqrDistance;
        closest = candidate;
    }
    return closest;
}

} // namespace

namespace DynamicShapeExts {

FPVector2 normal(const DynamicShape& shape, FPVector2 contactPoint) {
    switch (shape.type) {
        case DynamicShapeType::Circle: return circleNormal(contactPoint);
        case DynamicShapeType::Polygon: return polygonNormal(*shape.polygon, contactPoint);
        case DynamicShapeType::Box: return boxNormal(shape.extents, contactPoint);
        default: failUnknownShape(shape.type);
    }
}

FPVector2 normal(const DynamicShape& shape, const Transform2D& transform, FPVector2 contactPoint) {
    // A normal is a direction, so on the way back it is rotated but not moved.
    return rotate(normal(shape, FPMath2::worldToLocalPos(transform, contactPoint)), transform.rotation);
}

FPVector2 boxNormal(FPVector2 extents, FPVector2 contactPoint) {
    const auto [bottomLeft, bottomRight, topLeft, topRight] = FPVector2Exts::extentsPoints(extents);
    FPVector2 found;
    FP best = FP::maxValue;
    // The order of the tests settles corners. At (2, 1) on a box of extents (2, 1), the top and
    // the right side both measure 0, and the top wins because it comes first.
    if (checkNormal(bottomLeft, topLeft, contactPoint, best)) found = FPVector2::left;
    if (checkNormal(bottomLeft, bottomRight, contactPoint, best)) found = FPVector2::down;
    if (checkNormal(topLeft, topRight, contactPoint, best)) found = FPVector2::up;
    if (checkNormal(bottomRight, topRight, contactPoint, best)) found = FPVector2::right;
    return found;
}

FPVector2 polygonNormal(const PolygonCollider& polygon, FPVector2 contactPoint) {
    const std::vector<FPVector2>& vertices = polygon.vertices;
    FPVector2 found;
    FP best = FP::maxValue;
    for (size_t edge = 0; edge < vertices.size(); ++edge) {
        const FPVector2 end = vertices[(edge + 1) % vertices.size()];
        // `normals[edge]` has to belong to the edge that runs from this vertex to the next.
        if (checkNormal(vertices[edge], end, contactPoint, best)) found = polygon.normals[edge];
    }
    return found;
}

Option<FPVector2> raycastExit(const DynamicShape& shape, const Transform2D& transform, FPVector2 rayStart,
                              FPVector2 rayEnd) {
    if (shape.type == DynamicShapeType::Circle || shape.type == DynamicShapeType::Polygon) return None;
    if (shape.type != DynamicShapeType::Box) failUnknownShape(shape.type);

    const FPVector2 start = FPMath2::worldToLocalPos(transform, rayStart);
    const FPVector2 end = FPMath2::worldToLocalPos(transform, rayEnd);
    const FPVector2 extents = shape.extents;
    // Only the two sides that the ray heads for can be its exit. With extents (2, 1), a ray from
    // (0, 0) to (-4, 1) is tested against x = -2 first and leaves at (-2, 0.5). A ray that ends
    // inside the box meets neither side and gives none.
    const FP x = FPExts::invert(extents.x, end.x < start.x);
    const FP y = FPExts::invert(extents.y, end.y < start.y);
    return FPMath2::segmentIntersectsSegment(start, end, {x, extents.y}, {x, -extents.y})
        .orElse([&] {
            return FPMath2::segmentIntersectsSegment(start, end, {-extents.x, y}, {extents.x, y});
        })
        .map([&](FPVector2 exit) { return FPMath2::localToWorldlPos(transform, exit); });
}

FPVector2 closestPoint(const DynamicShape& shape, FPVector2 point) {
    switch (shape.type) {
        case DynamicShapeType::Circle: return point.normalized() * shape.radius;
        case DynamicShapeType::Polygon: return closestPointOnOutline(shape.polygon->vertices, point);
        case DynamicShapeType::Box: {
            const BoxCorners box = FPVector2Exts::extentsPoints(shape.extents);
            // The corners go round the box, since each is joined to the next; with `topLeft`
            // before `topRight`, two of the edges would be diagonals.
            const FPVector2 outline[] = {box.bottomLeft, box.bottomRight, box.topRight, box.topLeft};
            return closestPointOnOutline(outline, point);
        }
        default: return point;
    }
}

std::string debugStr(const DynamicShape& shape) {
    switch (shape.type) {
        case DynamicShapeType::None: return "Shape(None)";
        case DynamicShapeType::Circle: return format("Circle({0})", shape.radius);
        case DynamicShapeType::Polygon: return format("Polygon({0})", shape.polygon.id);
        case DynamicShapeType::Box: return format("Box({0})", shape.extents);
    }
    return "Shape(UnknownType)";
}

} // namespace DynamicShapeExts

FPVector2 MapStaticColliderExts::normal(const MapStaticCollider& collider, FPVector2 contactPoint) {
    const DynamicShapeType type = collider.shape.type;
    // Relies on the order of the enum: the types with a normal lie after `None` and up to `Box`.
    if (type <= DynamicShapeType::None || type > DynamicShapeType::Box) {
        throw ArgumentOutOfRangeException("unknown shape type", "ShapeType", toText(type));
    }
    return DynamicShapeExts::normal(collider.shape.createShape(), {collider.position, collider.rotation}, contactPoint);
}

FPVector2 DynamicHitExts::normal(const DynamicHit& hit, const Frame& f, Option<FPVector2> maybePoint) {
    const FPVector2 point = maybePoint.getOrElse(hit.point);
    const Entity* entity = hit.entityAs<Entity>();
    if (!entity) return MapStaticColliderExts::normal(f.map().staticCollider(hit.colliderId()), point);
    // Expects the entity that was hit to have both a dynamic body and a transform.
    return DynamicShapeExts::normal(GetDynamicBody(entity)->shape, *GetTransform2D(entity), point);
}

} // namespace detrix
