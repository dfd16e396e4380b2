#pragma once

#include "core/base.h"

namespace net {
using namespace qel::lib;
}
