#pragma once

#include "core/base.h"

namespace vrk {
using namespace qel::lib;
}
