#pragma once

#include <cstdint>

namespace support::wall_clock {

/// Nanoseconds that the time of day is moved by now; each way of stepping it defines this once.
std::int64_t offsetNanoseconds();

} // namespace support::wall_clock
