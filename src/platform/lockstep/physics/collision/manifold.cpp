#include "platform/lockstep/physics/collision/manifold.h"

#include <algorithm>
#include <utility>

namespace lockstep {
namespace {

/// B's face is preferred by this much, so that rounding does not swap the faces of a resting pair.
constexpr FP facePreference = 0.001_fp;

struct Face {
    int index = 0;
    FP separation = FP::minValue;
};

bool touchAtOnePoint(FPVector2 onB, FPVector2 normal, FP separation, Manifold& result) {
    result.normal = normal;
    result.count = 1;
    result.points[0] = {onB + normal * (separation / 2), separation};
    return true;
}

bool collideCircleWithDisc(const PlacedShape& a, FPVector2 centre, FP radius, FP margin, Manifold& result) {
    const FPVector2 offset = a.centre - centre;
    const FP separation = offset.magnitude() - a.radius - radius;
    if (separation > margin) return false;
    const FPVector2 normal = offset == FPVector2::zero ? FPVector2::up : offset.normalized();
    return touchAtOnePoint(centre + normal * radius, normal, separation, result);
}

bool collideCircleWithPolygon(const PlacedShape& circle, const PlacedShape& polygon, FP margin, Manifold& result) {
    Face face;
    for (int i = 0; i < polygon.count; ++i) {
        const FP separation = dot(polygon.normals[i], circle.centre - polygon.vertices[i]);
        if (separation > face.separation) face = {i, separation};
    }
    if (face.separation > circle.radius + margin) return false;

    const FPVector2 normal = polygon.normals[face.index];
    if (face.separation > 0) {
        const FPVector2 start = polygon.vertices[face.index];
        const FPVector2 end = polygon.vertices[polygon.next(face.index)];
        if (cross(normal, circle.centre - start) < 0) return collideCircleWithDisc(circle, start, 0, margin, result);
        if (cross(normal, circle.centre - end) > 0) return collideCircleWithDisc(circle, end, 0, margin, result);
    }
    return touchAtOnePoint(circle.centre - normal * face.separation, normal, face.separation - circle.radius, result);
}

/// The normals of a box that is not turned, as most of a map's colliders are, in the order in which it is placed.
constexpr std::array<FPVector2, 4> uprightNormals{{{0, -1}, {1, 0}, {0, 1}, {-1, 0}}};

/// What of a shape lets its separations be found from bounds.
enum class Layout {
    /// Or placed where a sum could overflow.
    Turned,
    /// A polygon whose edges are off the axes by a raw unit may still have the normals of a box that is not turned.
    UprightNormals,
    /// Its vertices are then the corners of its bounds.
    UprightBox,
};

/// Where differences of coordinates times a unit normal cannot overflow.
bool isUsable(const Bounds& bounds) {
    return bounds.min.x >= FP::usableMin && bounds.min.y >= FP::usableMin && bounds.max.x <= FP::usableMax &&
           bounds.max.y <= FP::usableMax;
}

/// Of a shape whose coordinates are usable.
Layout layoutOf(const PlacedShape& shape) {
    if (shape.count != 4 || !std::equal(uprightNormals.begin(), uprightNormals.end(), shape.normals.begin()))
        return Layout::Turned;
    const auto& corner = shape.vertices;
    return corner[0].y == corner[1].y && corner[1].x == corner[2].x && corner[2].y == corner[3].y &&
                   corner[3].x == corner[0].x
               ? Layout::UprightBox
               : Layout::UprightNormals;
}

/// The face of `own` that `other` is farthest outside, or the first that it clears by more than `margin`.
///
/// Each separation is the least over the vertices of `other` of `dot(normal, vertex - origin)`. The normals of an
/// upright box on this side, or an upright box on the other, give the same figures for less work.
Face bestSeparatingFace(const PlacedShape& own, Layout ownLayout, const PlacedShape& other, Layout otherLayout,
                        FP margin) {
    Face best;
    if (ownLayout != Layout::Turned) {
        // Along an axis the products are exact, and the deepest vertex of `other` lies on its bounds.
        const std::array<FP, 4> separations{
            own.vertices[0].y - other.bounds.max.y, other.bounds.min.x - own.vertices[1].x,
            other.bounds.min.y - own.vertices[2].y, own.vertices[3].x - other.bounds.max.x};
        for (int i = 0; i < 4 && best.separation <= margin; ++i) {
            if (separations[i] > best.separation) best = {i, separations[i]};
        }
        return best;
    }
    if (otherLayout == Layout::UprightBox) {
        // Its vertices pair each of two x with each of two y, so the least sum is the sum of the least parts, and
        // each part is least at the side that the normal faces away from.
        const Bounds& box = other.bounds;
        for (int i = 0; i < own.count && best.separation <= margin; ++i) {
            const FPVector2 normal = own.normals[i];
            const FPVector2 origin = own.vertices[i];
            const FP separation = normal.x * ((normal.x >= 0 ? box.min.x : box.max.x) - origin.x) +
                                  normal.y * ((normal.y >= 0 ? box.min.y : box.max.y) - origin.y);
            if (separation > best.separation) best = {i, separation};
        }
        return best;
    }
    for (int i = 0; i < own.count && best.separation <= margin; ++i) {
        FP separation = FP::maxValue;
        for (int j = 0; j < other.count; ++j) {
            separation = FPMath::min(separation, dot(own.normals[i], other.vertices[j] - own.vertices[i]));
        }
        if (separation > best.separation) best = {i, separation};
    }
    return best;
}

int faceMostAgainst(const PlacedShape& polygon, FPVector2 direction) {
    int best = 0;
    FP least = dot(polygon.normals[0], direction);
    for (int i = 1; i < polygon.count; ++i) {
        const FP own = dot(polygon.normals[i], direction);
        if (own < least) {
            best = i;
            least = own;
        }
    }
    return best;
}

/// Cuts the nearest edge of `incident` to the length of a face of `reference`. The normal is that face's.
void clipToFace(const PlacedShape& reference, int face, const PlacedShape& incident, Manifold& result) {
    const FPVector2 normal = reference.normals[face];
    const FPVector2 origin = reference.vertices[face];
    const FP length = cross(normal, reference.vertices[reference.next(face)] - origin);
    const int edge = faceMostAgainst(incident, normal);
    const FPVector2 ends[] = {incident.vertices[edge], incident.vertices[incident.next(edge)]};
    const FP along[] = {cross(normal, ends[0] - origin), cross(normal, ends[1] - origin)};

    for (int i = 0; i < 2; ++i) {
        const FP inside = FPMath::clamp(along[i], 0, length);
        FPVector2 point = ends[i];
        if (inside != along[i]) {
            const FP cut = FPMath::clamp(inside, FPMath::min(along[0], along[1]), FPMath::max(along[0], along[1]));
            point += (ends[1 - i] - ends[i]) * (cut - along[i]) / (along[1 - i] - along[i]);
        }
        const FP separation = dot(normal, point - origin);
        result.points[i] = {point - normal * (separation / 2), separation};
    }
    if (result.points[1].separation < result.points[0].separation) std::swap(result.points[0], result.points[1]);
    result.normal = normal;
    result.count = result.points[0].position == result.points[1].position ? 1 : 2;
}

bool collidePolygons(const PlacedShape& a, const PlacedShape& b, FP margin, Manifold& result) {
    // Each found once for both directions.
    const bool usable = isUsable(a.bounds) && isUsable(b.bounds);
    const Layout layoutA = usable ? layoutOf(a) : Layout::Turned;
    const Layout layoutB = usable ? layoutOf(b) : Layout::Turned;
    const Face ofB = bestSeparatingFace(b, layoutB, a, layoutA, margin);
    if (ofB.separation > margin) return false;
    const Face ofA = bestSeparatingFace(a, layoutA, b, layoutB, margin);
    if (ofA.separation > margin) return false;

    if (ofA.separation > ofB.separation + facePreference) {
        clipToFace(a, ofA.index, b, result);
        result.normal = -result.normal;
    } else {
        clipToFace(b, ofB.index, a, result);
    }
    return true;
}

} // namespace

bool isUprightBox(const PlacedShape& shape) { return isUsable(shape.bounds) && layoutOf(shape) == Layout::UprightBox; }

bool collide(const PlacedShape& a, const PlacedShape& b, FP margin, Manifold& result) {
    if (a.isCircle() && b.isCircle()) return collideCircleWithDisc(a, b.centre, b.radius, margin, result);
    if (a.isCircle()) return collideCircleWithPolygon(a, b, margin, result);
    if (!b.isCircle()) return collidePolygons(a, b, margin, result);
    if (!collideCircleWithPolygon(b, a, margin, result)) return false;
    result.normal = -result.normal;
    return true;
}

} // namespace lockstep
