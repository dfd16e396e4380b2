#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/lockstep/base.h"

namespace lockstep {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

} // namespace lockstep
