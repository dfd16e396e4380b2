#pragma once

#include "sim/base.h"

namespace detrix {

enum class Team : std::uint8_t { A, B };
QEL_ENUM_NAMES(Team, A, B)

} // namespace detrix
