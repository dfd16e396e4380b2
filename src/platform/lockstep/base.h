#pragma once

#include "core/base.h"

namespace lockstep {
using namespace qel::lib;
}
