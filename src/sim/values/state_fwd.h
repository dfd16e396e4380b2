#pragma once

#include "sim/state/fwd.h"

// What the match data's operations take by reference, so that its headers need not know the match state.

namespace lockstep {
struct DynamicBody;
struct DynamicShape;
} // namespace lockstep

namespace detrix {

class IServerGameData;
struct Health;
struct Technologies;

} // namespace detrix
