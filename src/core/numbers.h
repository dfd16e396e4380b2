#pragma once

#include <concepts>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace qel::lib {

template <std::integral T>
constexpr T wrappingAdd(T a, std::type_identity_t<T> b) {
    return static_cast<T>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}

template <std::integral T>
constexpr T wrappingSub(T a, std::type_identity_t<T> b) {
    return static_cast<T>(static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b));
}

template <std::integral T>
constexpr T wrappingMul(T a, std::type_identity_t<T> b) {
    return static_cast<T>(static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(b));
}

/// `a / b`, where a zero divisor gives 0 and the lowest value divided by -1 wraps.
template <std::integral T>
constexpr T safeDivide(T a, std::type_identity_t<T> b) {
    if (b == 0) return 0;
    if (std::is_signed_v<T> && b == static_cast<T>(-1)) return wrappingSub<T>(0, a);
    return static_cast<T>(a / b);
}

/// `a % b`, where a zero divisor leaves `a`.
template <std::integral T>
constexpr T safeRemainder(T a, std::type_identity_t<T> b) {
    return wrappingSub(a, wrappingMul(safeDivide(a, b), b));
}

/// The nearest whole number; halves go to the even neighbour. (The program never changes the rounding mode.)
inline double roundHalfEven(double value) { return __builtin_rint(value); }
inline float roundHalfEven(float value) { return __builtin_rintf(value); }

/// `value` cut toward zero and clamped to what `Int` holds; NaN gives 0.
template <std::integral Int>
constexpr Int saturatingCast(double value) {
    using Limits = std::numeric_limits<Int>;
    if (value != value) return 0;
    if (value <= static_cast<double>(Limits::min())) return Limits::min();
    if (value >= static_cast<double>(Limits::max())) return Limits::max();
    return static_cast<Int>(value);
}

} // namespace qel::lib
