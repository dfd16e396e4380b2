#pragma once

#include "platform/lockstep/base.h"

namespace lockstep {

/// Seconds since some fixed moment, on a clock that never jumps.
double realSeconds();

} // namespace lockstep
