#include "platform/lockstep/physics/dynamics/seams.h"

namespace lockstep {
namespace {

/// Steps and gaps up to this size count as one surface.
constexpr FP seamTolerance = 0.02_fp;
constexpr FP parallel = 0.9999_fp;

/// How far `body` must go along `direction` to be past all of `obstacle`.
FP depthAlong(FPVector2 direction, const PlacedShape& body, const PlacedShape& obstacle) {
    return obstacle.farthestAlong(direction) + body.farthestAlong(-direction);
}

/// The body grazes a corner that does not stand out of the neighbour's surface.
bool followNeighbour(const PlacedShape& body, SurfaceTouch own, SurfaceTouch neighbour, Manifold& result) {
    const FPVector2 normal = neighbour.manifold.normal;
    const FP depth = depthAlong(normal, body, own.shape);
    if (depth > neighbour.manifold.penetration() + seamTolerance) return false;
    const FPVector2 point = body.isCircle() ? body.centre - normal * body.radius : own.manifold.points[0].position;
    result = {normal, 1, {Manifold::Point{point, -depth}}};
    return true;
}

/// The body has sunk so deep into a seam that both sides push it toward each other.
bool leaveWedge(const PlacedShape& body, SurfaceTouch own, SurfaceTouch neighbour, Manifold& result) {
    const FPVector2 across = own.manifold.normal;
    if (depthAlong(across, neighbour.shape, own.shape) < -seamTolerance) return false;
    const FPVector2 along(across.y, -across.x);
    const FPVector2 normal = depthAlong(along, body, own.shape) < depthAlong(-along, body, own.shape) ? along : -along;
    result = {normal, 1, {Manifold::Point{body.centre, -depthAlong(normal, body, own.shape)}}};
    return true;
}

} // namespace

bool smoothSeam(const PlacedShape& body, SurfaceTouch own, SurfaceTouch neighbour, Manifold& result) {
    const FP agreement = dot(own.manifold.normal, neighbour.manifold.normal);
    if (agreement > parallel) return false;
    if (agreement < -parallel) return leaveWedge(body, own, neighbour, result);
    return followNeighbour(body, own, neighbour, result);
}

} // namespace lockstep
