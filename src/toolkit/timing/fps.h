#pragma once

#include "reactive/values/rx_val.h"
#include "toolkit/base.h"

namespace vrk::FPS {

/// The mean frame rate of each half second of game time, measured from the first call on; -1 until there is one.
RxVal<float> fps();

} // namespace vrk::FPS
