#pragma once

#include "core/base.h"

namespace kestrum {
using namespace qel::lib;
}
