#pragma once

#include "sim/base.h"
#include "sim/values/duration.h"
#include "sim/values/percentage.h"

namespace qel::replays {
using namespace detrix;
// The core has types of these two names as well.
using detrix::Duration;
using detrix::Percentage;
} // namespace qel::replays
