/*
 * Keeps a length of time as one signed 32-bit count of milliseconds, and builds a range of lengths
 * and a timeout error on it. Whole-number factories multiply up to that count with wrapping, while
 * float factories and float scaling pass through a float and are cast back. The DurationExts
 * helpers chain down to fromSeconds or the constructor, so whether the argument is whole or float
 * decides what overflow does. Operators return new values and leave their operands alone.
 */
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/data/forward.h"
#include "core/fields/fields.h"
#include "core/numbers.h"
#include "core/values/option.h"

namespace qel::lib {

/// A length of time in whole milliseconds, about ±24.8 days. Whole-number arithmetic wraps; floats saturate.
class Duration {
public:
    constexpr Duration() = default;
    constexpr explicit Duration(std::int32_t millis) : millis_(millis) {}
    explicit Duration(const TimeSpan& span);
    static const Duration zero;
    // The largest input that fits is 2,147,483 seconds, which gives 2,147,483,000 ms; one second
    // more passes 2,147,483,647 and wraps to a negative length.
    static constexpr Duration fromSeconds(std::int32_t seconds) { return Duration(wrappingMul(seconds, 1000)); }
    /// Halves go to the even millisecond.
    static Duration fromSeconds(float seconds);
    /// In asset files a number with its unit: `250ms`, `1.5s`, `2min`, `1h`, `3d`.
    static Duration fromFieldText(std::string_view text);

    constexpr std::int32_t millis() const { return millis_; }
    // A float holds every whole number only up to 16,777,216, so beyond about 4.7 hours the result
    // can be slightly off.
    constexpr float seconds() const { return static_cast<float>(millis_) / 1000; }
    std::int32_t secondsInt() const;
    TimeSpan toTimeSpan() const;
    operator TimeSpan() const;

    constexpr Duration operator+(Duration other) const { return Duration(wrappingAdd(millis_, other.millis_)); }
    constexpr Duration operator-(Duration other) const { return Duration(wrappingSub(millis_, other.millis_)); }
    constexpr Duration operator*(std::int32_t factor) const { return Duration(wrappingMul(millis_, factor)); }
    constexpr Duration operator*(float factor) const { return truncated(static_cast<float>(millis_) * factor); }
    // A whole divisor also lands here, converted to float, as there is no integer overload: 5 ms /
    // 2 is 2.5 and becomes 2 ms.
    constexpr Duration operator/(float divisor) const { return truncated(static_cast<float>(millis_) / divisor); }
    constexpr auto operator<=>(const Duration&) const = default;
    constexpr int GetHashCode() const { return millis_; }

    /// `62:05`.
    std::string toMinSecString() const;
    /// `1500ms`.
    std::string asString() const;
    std::string ToString() const;

    static const Numeric<Duration>& numeric();
    static const Comparable<Duration>& comparable();
    /// These three hold the milliseconds.
    static const ISerializedRW<Duration>& serializedRW();
    static const ConfigParser<Duration>& configParser();
    static const ConfigParser<Option<Duration>>& configOptParser();

private:
    // Drops the fraction, where fromSeconds(float) rounds: 3 ms * 0.5f is 1.5 and becomes 1 ms.
    static constexpr Duration truncated(float millis) { return Duration(saturatingCast<std::int32_t>(millis)); }

    std::int32_t millis_ = 0;
};

// Defined outside the class because Duration is still incomplete inside its own body, where a
// constant of that type cannot be initialised.
inline constexpr Duration Duration::zero{};

namespace DurationExts {

constexpr Duration millis(std::int32_t v) { return Duration(v); }
constexpr Duration seconds(std::int32_t v) { return Duration::fromSeconds(v); }
constexpr Duration minutes(std::int32_t v) { return seconds(v) * 60; }
constexpr Duration hours(std::int32_t v) { return seconds(v) * 3600; }
// 24 days fit, but 25 days are 2,160,000,000 ms and wrap to a negative length; the float overload
// saturates instead.
constexpr Duration days(std::int32_t v) { return hours(v) * 24; }
inline Duration seconds(float v) { return Duration::fromSeconds(v); }
inline Duration minutes(float v) { return seconds(v * 60); }
inline Duration hours(float v) { return seconds(v * 3600); }
inline Duration days(float v) { return seconds(v * 3600 * 24); }
constexpr Duration milli(std::int32_t v) { return millis(v); }
// The argument's type picks the overload: second(2) multiplies whole numbers, second(1.5f) goes
// through float. A double is ambiguous between the two and does not compile.
constexpr Duration second(auto v) { return seconds(v); }
constexpr Duration minute(auto v) { return minutes(v); }
constexpr Duration hour(auto v) { return hours(v); }
constexpr Duration day(auto v) { return days(v); }
inline Duration toDuration(const TimeSpan& span) { return Duration(span); }

} // namespace DurationExts

// Keeps its two ends as given, without checking that `from` comes before `to`. By default both are
// zero.
class DurationRange {
public:
    constexpr DurationRange() = default;
    constexpr DurationRange(Duration from, Duration to) : from_(from), to_(to) {}

    constexpr Duration from() const { return from_; }
    constexpr Duration to() const { return to_; }
    /// Both ends are possible. Advances `rng`.
    Duration random(Rng& rng) const;

    constexpr bool operator==(const DurationRange&) const = default;
    constexpr int GetHashCode() const { return combineHash(from_.millis(), to_.millis()); }
    std::string asString() const;
    std::string ToString() const;

    /// Reads `[from, to]` in milliseconds.
    static const ConfigParser<DurationRange>& parser();
    QEL_FIELDS(from_, to_)

private:
    Duration from_;
    Duration to_;
};

class TimeoutException : public Exception {
public:
    explicit TimeoutException(Duration elapsed, std::string_view message = "Timed out");

    Duration timeout;
};

} // namespace qel::lib
