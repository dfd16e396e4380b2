#pragma once

#include "platform/lockstep/physics/hits.h"
#include "platform/lockstep/physics/transform.h"
#include "sim/state/fwd.h"

namespace detrix {

/// Points and normals are in the shape's own frame unless a transform is given. A shape without a type throws.
namespace DynamicShapeExts {

FPVector2 normal(const DynamicShape& shape, FPVector2 contactPoint);
FPVector2 normal(const DynamicShape& shape, const Transform2D& transform, FPVector2 contactPoint);

inline FPVector2 circleNormal(FPVector2 contactPoint) { return contactPoint.normalized(); }
/// These two pick the edge whose line is nearest, with the distance weighed by the edge's length.
FPVector2 boxNormal(FPVector2 extents, FPVector2 contactPoint);
FPVector2 polygonNormal(const PolygonCollider& polygon, FPVector2 contactPoint);

/// Where the segment leaves a box; none for other shapes.
Option<FPVector2> raycastExit(const DynamicShape& shape, const Transform2D& transform, FPVector2 rayStart,
                              FPVector2 rayEnd);
/// On the outline, even for a point inside; a shape without a type gives the point itself.
FPVector2 closestPoint(const DynamicShape& shape, FPVector2 point);
std::string debugStr(const DynamicShape& shape);

} // namespace DynamicShapeExts

namespace MapStaticColliderExts {
FPVector2 normal(const MapStaticCollider& collider, FPVector2 contactPoint);
} // namespace MapStaticColliderExts

namespace DynamicHitExts {
/// The normal of whatever was hit, at `maybePoint` or else at the hit's point.
FPVector2 normal(const DynamicHit& hit, const Frame& f, Option<FPVector2> maybePoint = None);
} // namespace DynamicHitExts

} // namespace detrix
