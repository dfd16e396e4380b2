/*
 * Represents a length of time as a single signed 64-bit tick count, from which components, totals,
 * order and hash are all computed on demand. The factories for longer units pass through those for
 * shorter ones down to `fromMilliseconds`, where rounding and the range check take place.
 */
#pragma once

#include <compare>
#include <cstdint>
#include <string>

#include "core/numbers.h"

namespace qel::lib {

/// A signed length of time in ticks of 100 ns. Sums and differences wrap.
class TimeSpan {
public:
    // Each constant builds on the one before, so a day comes to 864,000,000,000 ticks.
    static constexpr std::int64_t ticksPerMillisecond = 10'000;
    static constexpr std::int64_t ticksPerSecond = 1000 * ticksPerMillisecond;
    static constexpr std::int64_t ticksPerMinute = 60 * ticksPerSecond;
    static constexpr std::int64_t ticksPerHour = 60 * ticksPerMinute;
    static constexpr std::int64_t ticksPerDay = 24 * ticksPerHour;

    constexpr TimeSpan() = default;
    constexpr explicit TimeSpan(std::int64_t ticks) : ticks_(ticks) {}

    /// These round to whole milliseconds, and throw `OverflowException` for NaN or a span that does not fit.
    static TimeSpan fromMilliseconds(double milliseconds);
    static TimeSpan fromSeconds(double seconds) { return fromMilliseconds(seconds * 1000); }
    static TimeSpan fromMinutes(double minutes) { return fromSeconds(minutes * 60); }
    static TimeSpan fromHours(double hours) { return fromMinutes(hours * 60); }
    // One day passes down as 24 hours, 1440 minutes, 86,400 seconds and 86,400,000 milliseconds.
    static TimeSpan fromDays(double days) { return fromHours(days * 24); }

    constexpr std::int64_t ticks() const { return ticks_; }

    /// The components; each has the span's sign.
    constexpr int days() const { return static_cast<int>(ticks_ / ticksPerDay); }
    // Division truncates toward zero, so minus 90 minutes has hours -1 and minutes -30. The
    // remainder is taken before the cast, which keeps the value within an `int`.
    constexpr int hours() const { return static_cast<int>(ticks_ / ticksPerHour % 24); }
    constexpr int minutes() const { return static_cast<int>(ticks_ / ticksPerMinute % 60); }
    constexpr int seconds() const { return static_cast<int>(ticks_ / ticksPerSecond % 60); }
    constexpr int milliseconds() const { return static_cast<int>(ticks_ / ticksPerMillisecond % 1000); }

    constexpr double totalDays() const { return static_cast<double>(ticks_) / ticksPerDay; }
    // The whole length in one unit, unlike the components: 90 minutes give 1.5 here, but 1 from
    // `hours`. Very large tick counts lose precision as a `double`.
    constexpr double totalHours() const { return static_cast<double>(ticks_) / ticksPerHour; }
    constexpr double totalMinutes() const { return static_cast<double>(ticks_) / ticksPerMinute; }
    constexpr double totalSeconds() const { return static_cast<double>(ticks_) / ticksPerSecond; }
    constexpr double totalMilliseconds() const { return static_cast<double>(ticks_) / ticksPerMillisecond; }

    constexpr TimeSpan operator+(TimeSpan other) const { return TimeSpan(wrappingAdd(ticks_, other.ticks_)); }
    constexpr TimeSpan operator-(TimeSpan other) const { return TimeSpan(wrappingSub(ticks_, other.ticks_)); }
    // Goes through the wrapping subtraction, so the smallest tick count negates to itself.
    constexpr TimeSpan operator-() const { return TimeSpan() - *this; }
    constexpr auto operator<=>(const TimeSpan&) const = default;
    // The shift binds tighter than `^`, so the upper half is folded into the lower one before the
    // cast.
    constexpr std::int32_t GetHashCode() const { return static_cast<std::int32_t>(ticks_ ^ ticks_ >> 32); }

    /// [-][d.]hh:mm:ss[.fffffff]
    std::string ToString() const;

private:
    std::int64_t ticks_ = 0;
};

} // namespace qel::lib
