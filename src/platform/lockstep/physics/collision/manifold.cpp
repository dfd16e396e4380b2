#include "platform/lockstep/physics/collision/manifold.h"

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

/// The face of `own` that `other` is farthest outside, or the first that it clears by more than `margin`.
Face bestSeparatingFace(const PlacedShape& own, const PlacedShape& other, FP margin) {
    Face best;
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
    for (int i = 1; i < polygon.count; ++i) {
        if (dot(polygon.normals[i], direction) < dot(polygon.normals[best], direction)) best = i;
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
    const Face ofB = bestSeparatingFace(b, a, margin);
    if (ofB.separation > margin) return false;
    const Face ofA = bestSeparatingFace(a, b, margin);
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

bool collide(const PlacedShape& a, const PlacedShape& b, FP margin, Manifold& result) {
    if (a.isCircle() && b.isCircle()) return collideCircleWithDisc(a, b.centre, b.radius, margin, result);
    if (a.isCircle()) return collideCircleWithPolygon(a, b, margin, result);
    if (!b.isCircle()) return collidePolygons(a, b, margin, result);
    if (!collideCircleWithPolygon(b, a, margin, result)) return false;
    result.normal = -result.normal;
    return true;
}

} // namespace lockstep
