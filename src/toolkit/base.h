#pragma once

#include "platform/engine/base.h"
#include "reactive/base.h"

namespace vrk {
using namespace kestrum;
}
