#pragma once

#include <span>

#include "platform/lockstep/math/fp_vector.h"

namespace lockstep {

/// Where the segments p-p2 and q-q2 meet, ends included. Parallel segments never do.
Option<FPVector2> segmentIntersection(FPVector2 p, FPVector2 p2, FPVector2 q, FPVector2 q2);

/// Positive where the vertices run counter-clockwise.
FP signedPolygonArea(std::span<const FPVector2> vertices);
FP polygonArea(std::span<const FPVector2> vertices);

} // namespace lockstep
