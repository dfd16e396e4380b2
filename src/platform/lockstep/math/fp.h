#pragma once

#include <compare>
#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/lockstep/base.h"

namespace lockstep {

/// A fixed-point number with 16 fractional bits: the same result on every machine.
/// Sums and products wrap, products round down, quotients round toward zero, and dividing by zero gives zero.
struct FP {
    static constexpr int fractionBits = 16;
    static constexpr int64_t rawOne = int64_t{1} << fractionBits;

    int64_t raw = 0;

    constexpr FP() = default;
    constexpr FP(int64_t whole) : raw(whole << fractionBits) {}
    /// Floats differ between machines: write `0.25_fp`.
    template <std::floating_point Float>
    FP(Float) = delete;

    static constexpr FP fromRaw(int64_t raw) {
        FP value;
        value.raw = raw;
        return value;
    }

    /// Reads `[+-]digits[.digits]`, cut toward zero (0.1 is raw 6553). False for any other text and on overflow.
    static constexpr bool tryParse(std::string_view text, FP& result);
    /// As `tryParse`; throws `FormatException`.
    static FP parse(std::string_view text);
    static FP fromFieldText(std::string_view text) { return parse(text); }

    /// For input and tools only, never for rules. Cuts toward zero and saturates; NaN gives zero.
    static FP fromFloatUnsafe(double value);
    /// For views only.
    constexpr float asFloat() const { return static_cast<float>(raw) / rawOne; }
    constexpr double asDouble() const { return static_cast<double>(raw) / rawOne; }

    /// The whole part, rounded down: -1.5 gives -2.
    constexpr int32_t asInt() const { return static_cast<int32_t>(raw >> fractionBits); }

    /// The shortest decimal text that parses back to this value.
    std::string ToString() const;
    constexpr int32_t GetHashCode() const { return static_cast<int32_t>(raw ^ (raw >> 32)); }
    constexpr bool Equals(FP other) const { return raw == other.raw; }

    static const FP epsilon, pi, piOver2, piTimes2, deg2Rad, rad2Deg, minValue, maxValue;
    /// The extremes that can still be squared after a position on a map is subtracted (32,768 either way).
    static const FP usableMin, usableMax;
};

inline constexpr FP FP::epsilon = fromRaw(1);
inline constexpr FP FP::pi = fromRaw(205887);
inline constexpr FP FP::piOver2 = fromRaw(102943);
inline constexpr FP FP::piTimes2 = fromRaw(411774);
inline constexpr FP FP::deg2Rad = fromRaw(1143);
inline constexpr FP FP::rad2Deg = fromRaw(3754936);
inline constexpr FP FP::minValue = fromRaw(INT64_MIN);
inline constexpr FP FP::maxValue = fromRaw(INT64_MAX);
inline constexpr FP FP::usableMin = fromRaw(INT32_MIN);
inline constexpr FP FP::usableMax = fromRaw(INT32_MAX);

constexpr bool operator==(FP a, FP b) { return a.raw == b.raw; }
constexpr std::strong_ordering operator<=>(FP a, FP b) { return a.raw <=> b.raw; }

// The layer and all above it are compiled with -fwrapv.
constexpr FP operator-(FP a) { return FP::fromRaw(-a.raw); }
constexpr FP operator+(FP a, FP b) { return FP::fromRaw(a.raw + b.raw); }
constexpr FP operator-(FP a, FP b) { return FP::fromRaw(a.raw - b.raw); }
constexpr FP operator*(FP a, FP b) { return FP::fromRaw((a.raw * b.raw) >> FP::fractionBits); }
constexpr FP operator/(FP a, FP b) { return FP::fromRaw(safeDivide(a.raw << FP::fractionBits, b.raw)); }
constexpr FP operator%(FP a, FP b) { return FP::fromRaw(safeRemainder(a.raw, b.raw)); }

constexpr FP operator*(FP a, std::integral auto b) { return FP::fromRaw(a.raw * static_cast<int64_t>(b)); }
constexpr FP operator*(std::integral auto a, FP b) { return b * a; }
constexpr FP operator/(FP a, std::integral auto b) { return FP::fromRaw(safeDivide(a.raw, static_cast<int64_t>(b))); }

constexpr FP& operator+=(FP& a, FP b) { return a = a + b; }
constexpr FP& operator-=(FP& a, FP b) { return a = a - b; }
constexpr FP& operator*=(FP& a, FP b) { return a = a * b; }
constexpr FP& operator/=(FP& a, FP b) { return a = a / b; }

constexpr bool FP::tryParse(std::string_view text, FP& result) {
    const bool negative = text.starts_with('-');
    if (negative || text.starts_with('+')) text.remove_prefix(1);
    const size_t point = text.find('.');
    const std::string_view wholeDigits = text.substr(0, point);
    const std::string_view fractionDigits = point == text.npos ? std::string_view() : text.substr(point + 1);
    if (wholeDigits.empty() && fractionDigits.empty()) return false;

    int64_t whole = 0;
    for (const char digit : wholeDigits) {
        if (digit < '0' || digit > '9') return false;
        whole = whole * 10 + (digit - '0');
        if (whole > INT64_MAX >> fractionBits) return false;
    }
    // From the last digit to the first, so that any number of digits is exact.
    int64_t fraction = 0;
    for (auto digit = fractionDigits.rbegin(); digit != fractionDigits.rend(); ++digit) {
        if (*digit < '0' || *digit > '9') return false;
        fraction = (fraction + (*digit - '0') * rawOne) / 10;
    }
    const int64_t magnitude = whole * rawOne + fraction;
    result = fromRaw(negative ? -magnitude : magnitude);
    return true;
}

inline namespace literals {

/// `0.25_fp`, read as `FP::tryParse` reads it.
consteval FP operator""_fp(const char* digits) {
    FP value;
    if (!FP::tryParse(digits, value)) throw "not a plain decimal number";
    return value;
}

} // namespace literals
} // namespace lockstep
