#pragma once

#include "platform/lockstep/physics/collision/manifold.h"

namespace lockstep {

/// A map collider and how a body touches it.
struct SurfaceTouch {
    const PlacedShape& shape;
    const Manifold& manifold;
};

/// Where `own` would push `body` away from a face that `neighbour` hides, as at the seam between two floor boxes,
/// gives the way out of the surface that the two form together.
bool smoothSeam(const PlacedShape& body, SurfaceTouch own, SurfaceTouch neighbour, Manifold& result);

} // namespace lockstep
