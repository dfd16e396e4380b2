#pragma once

#include <memory>
#include <vector>

#include "sim/state/system_base.h"

namespace detrix::SystemSetup {

/// The systems of one match, in the order in which they run. Peers, snapshots and replays rely on that order.
/// They refer to each other, so keep them together.
std::vector<std::shared_ptr<SystemBase>> CreateSystems();

} // namespace detrix::SystemSetup
