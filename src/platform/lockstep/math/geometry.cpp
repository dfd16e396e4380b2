/*
 * Finds crossings and areas from cross products alone, without angles or roots.
 */
#include "platform/lockstep/math/geometry.h"

namespace lockstep {

Option<FPVector2> segmentIntersection(FPVector2 p, FPVector2 p2, FPVector2 q, FPVector2 q2) {
    const FPVector2 alongP = p2 - p;
    const FPVector2 alongQ = q2 - q;
    const FP turn = cross(alongP, alongQ);
    if (turn == 0) return None;

    // Flipping all signs together makes `whole` positive, so the range tests need no division. For
    // (0, 0)-(4, 0) and (1, -1)-(1, 1), `whole` is 8 and `partOfP` 2, which gives (1, 0).
    const int side = turn < 0 ? -1 : 1;
    const FP whole = turn * side;
    const FP partOfP = cross(q - p, alongQ) * side;
    const FP partOfQ = cross(q - p, alongP) * side;
    if (partOfP < 0 || partOfP > whole || partOfQ < 0 || partOfQ > whole) return None;
    // Dividing last keeps the point on the line however long the segments are.
    return some(p + alongP * partOfP / whole);
}

FP signedPolygonArea(std::span<const FPVector2> vertices) {
    // Sums a fan of triangles around the first vertex; offsets from it keep the products small far
    // from the origin.
    FP twice;
    for (size_t i = 2; i < vertices.size(); ++i)
        twice += cross(vertices[i - 1] - vertices[0], vertices[i] - vertices[0]);
    return twice / 2;
}

FP polygonArea(std::span<const FPVector2> vertices) { return FPMath::abs(signedPolygonArea(vertices)); }

} // namespace lockstep
