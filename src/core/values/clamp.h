#pragma once

#include <cstdint>

#include "core/numbers.h"

// Conversions that give the nearest end of the target's range instead of wrapping. NaN gives 0.
namespace qel::lib::exts {

namespace Int32Exts {
constexpr bool isValidIndex(int i, int listLength) { return i >= 0 && i < listLength; }
constexpr std::uint8_t toByteClamped(std::int32_t number) { return saturatingCast<std::uint8_t>(number); }
constexpr std::int16_t toShortClamped(std::int32_t number) { return saturatingCast<std::int16_t>(number); }
constexpr std::uint16_t toUShortClamped(std::int32_t number) { return saturatingCast<std::uint16_t>(number); }
constexpr std::uint32_t toUIntClamped(std::int32_t a) { return a < 0 ? 0 : static_cast<std::uint32_t>(a); }
} // namespace Int32Exts

namespace UIntExts {
constexpr std::int32_t toIntClamped(std::uint32_t a) {
    return a > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(a);
}
} // namespace UIntExts

namespace UShortExts {
constexpr std::uint8_t toByteClamped(std::uint16_t v) { return Int32Exts::toByteClamped(v); }
} // namespace UShortExts

namespace FloatExts {

constexpr std::uint8_t toByteClamped(float number) { return saturatingCast<std::uint8_t>(number); }

/// Halves go to the even neighbour.
inline std::int32_t roundToIntClamped(float number) { return saturatingCast<std::int32_t>(roundHalfEven(number)); }

/// Moves `value` linearly from the first range to the second, without clamping.
constexpr float remap(float value, float from1, float to1, float from2, float to2) {
    return (value - from1) / (to1 - from1) * (to2 - from2) + from2;
}

constexpr float remap01(float value, float from1, float to1) { return remap(value, from1, to1, 0, 1); }

} // namespace FloatExts

} // namespace qel::lib::exts
