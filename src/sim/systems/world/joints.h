#pragma once

#include "sim/state/fwd.h"

namespace detrix {

/// Pulls `body` toward its joint and back inside its angle limits, for one step.
void updateJoint(const Frame& f, AnchorableBody& body, const AnchorableBodyData& data);

} // namespace detrix
