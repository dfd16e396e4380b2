#pragma once

#include <array>
#include <span>

#include "sim/base.h"

namespace detrix {

using Sha256Digest = std::array<std::uint8_t, 32>;

/// Safe on any thread.
namespace CryptoHash {
Sha256Digest sha256(std::span<const std::uint8_t> bytes);
/// From the system's cryptographic source.
void fillRandom(std::span<std::uint8_t> bytes);
} // namespace CryptoHash

namespace ByteReverser {
/// In place. Throws when the range does not lie within the buffer; a count of 0 or less changes nothing.
void reverse(std::span<std::uint8_t> buffer, std::int32_t startIndex, std::int32_t count);
} // namespace ByteReverser

} // namespace detrix
