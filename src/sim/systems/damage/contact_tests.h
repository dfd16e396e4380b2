#pragma once

#include "platform/lockstep/math/fp_vector.h"
#include "sim/base.h"
#include "sim/state/fwd.h"

namespace detrix::Functions {

/// Whether one-way platforms still hold `body`, which may lose them when it tilts too far.
bool canCollideOWP(const Frame& f, const AnchorableBody& body);

/// Whether b was on the side of a that `aNormal` points to, `deltaTime` seconds ago.
bool isOnTop(FP deltaTime, FPVector2 aNormal, FPVector2 aPosition, FPVector2 bPosition, FPVector2 aVelocity,
             FPVector2 bVelocity);

} // namespace detrix::Functions
