#pragma once

#include "sim/base.h"

namespace detrix {

/// Where a trigger asks a moving platform to go.
enum class MovingPlatformTriggerType : std::uint8_t { ToStart, ToEnd, ToAny };
QEL_ENUM_NAMES(MovingPlatformTriggerType, ToStart, ToEnd, ToAny)

} // namespace detrix
