#pragma once

#include "core/base.h"

namespace corvex {
using namespace qel::lib;
}
