#pragma once

#include <cstddef>

#include "platform/lockstep/stream/bytes.h"

namespace lockstep {

/// Reflected CRC-64 with the Jones polynomial and no final XOR. Pass an earlier result as `crc` to continue it.
std::uint64_t crc64(const void* data, std::size_t size, std::uint64_t crc = 0);

inline std::uint64_t crc64(ByteView bytes, std::uint64_t crc = 0) { return crc64(bytes.data(), bytes.size(), crc); }

} // namespace lockstep
