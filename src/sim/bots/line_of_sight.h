#pragma once

#include "platform/lockstep/math/fp_vector.h"
#include "sim/state/entities/entity_ref.h"
#include "sim/state/fwd.h"

namespace detrix {

/// Whether a shot from the centre of `you` towards `targetPosition` would stop at `targetEntity` first.
bool targetVisible(const Frame& f, const Character& you, FPVector2 targetPosition, EntityRef targetEntity);

} // namespace detrix
