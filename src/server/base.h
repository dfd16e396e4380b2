#pragma once

#include "core/base.h"

namespace server {
using namespace qel::lib;
}
