#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "core/log_hook.h"
#include "core/numbers.h"

namespace qel::lib {

struct Vector2;

/// Halves go to the even neighbour, what does not fit is clamped, and NaN gives 0.
namespace Extensions::FloatExts {

constexpr std::int32_t toIntClamped(float number) { return saturatingCast<std::int32_t>(number); }
constexpr std::uint8_t toByteClamped(float number) { return saturatingCast<std::uint8_t>(number); }
inline std::int32_t roundToInt(float number) { return toIntClamped(roundHalfEven(number)); }
inline std::uint8_t roundToByteClamped(float number) { return toByteClamped(roundHalfEven(number)); }
bool approx0(float number);
Vector2 rotationVector(float rotationRad);

} // namespace Extensions::FloatExts

namespace DoubleExts {
inline std::int64_t roundToLong(double d) { return saturatingCast<std::int64_t>(roundHalfEven(d)); }
} // namespace DoubleExts

namespace IntExts {

constexpr std::int64_t toLong(std::int32_t i) { return i; }
/// `2:05`; minutes are not folded into hours.
std::string toMinSecString(std::int32_t seconds);

} // namespace IntExts

namespace LongExts {

constexpr std::int32_t toIntClamped(std::int64_t l) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(l, INT32_MIN, INT32_MAX));
}
constexpr std::uint32_t toUIntClamped(std::int64_t l) {
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(l, 0, UINT32_MAX));
}

} // namespace LongExts

namespace Extensions::UIntExts {

constexpr std::uint32_t addClamped(std::uint32_t a, std::int32_t b) {
    return LongExts::toUIntClamped(std::int64_t{a} + b);
}
/// `1st`, `12th`, `23rd`.
std::string toOrdinalString(std::uint32_t number);
/// Clamps, and then logs where the call came from.
std::int32_t toIntOrLog(std::uint32_t a, LogSeverity level = LogSeverity::Error,
                        const char* member = __builtin_FUNCTION(), const char* file = __builtin_FILE(),
                        int line = __builtin_LINE());

} // namespace Extensions::UIntExts

namespace ByteExts {
constexpr std::uint8_t subtractClamped(std::uint8_t b1, std::uint8_t b2) { return b2 > b1 ? 0 : b1 - b2; }
} // namespace ByteExts

/// ASCII only.
namespace CharExts {

constexpr bool isAlphabetic(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool isNumeric(char32_t c) { return c >= '0' && c <= '9'; }
constexpr bool isAlphaNumeric(char32_t c) { return isAlphabetic(c) || isNumeric(c); }

} // namespace CharExts

/// For a generator whose `NextDouble` lies in [0, 1).
namespace RandomExts {

float nextFloat(auto& random, float lowerBound, float upperBound) {
    return static_cast<float>(random.NextDouble() * (upperBound - lowerBound) + lowerBound);
}
float nextFloat(auto& random, float upperBound) { return nextFloat(random, 0.f, upperBound); }

} // namespace RandomExts
} // namespace qel::lib
