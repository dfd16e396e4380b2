#pragma once

#include <cstdint>
#include <map>

#include "platform/lockstep/base.h"

namespace lockstep {

/// The checksums of a match, by tick.
using ChecksumFile = std::map<std::int32_t, std::uint64_t>;

} // namespace lockstep
