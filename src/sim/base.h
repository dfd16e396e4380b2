#pragma once

#include "platform/lockstep/base.h"

namespace detrix {
using namespace lockstep;
}
