#pragma once

#include <string>
#include <string_view>

#include "core/time/time_span.h"
#include "core/values/either.h"

namespace qel::lib {

enum class DateTimeKind : std::uint8_t { Unspecified, Utc, Local };
QEL_ENUM_NAMES(DateTimeKind, Unspecified, Utc, Local)

/// A moment of the years 1 to 9999, in ticks of 100 ns since the start of year 1. Comparisons ignore the kind.
/// Whatever would leave that range throws `ArgumentOutOfRangeException`.
class DateTime {
public:
    static constexpr std::int64_t maxTicks = 3'652'059 * TimeSpan::ticksPerDay - 1;
    static constexpr std::int64_t unixEpochTicks = 719'162 * TimeSpan::ticksPerDay;

    constexpr DateTime() = default;
    constexpr explicit DateTime(std::int64_t ticks, DateTimeKind kind = DateTimeKind::Unspecified)
        : ticks_(ticks), kind_(kind) {
        if (ticks < 0 || ticks > maxTicks) failOutOfRange();
    }
    DateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
             DateTimeKind kind = DateTimeKind::Unspecified);

    static DateTime utcNow();
    /// In the device's time zone.
    static DateTime now();

    /// Reads yyyy-MM-dd or M/d/yyyy, then optionally H:mm[:ss[.fraction]], AM or PM, and Z or an offset.
    /// A text that names its zone gives local time.
    static Option<DateTime> parse(std::string_view text);

    /// The kind in the top two bits over the ticks; a local moment is stored as universal time.
    std::int64_t toBinary() const;
    static DateTime fromBinary(std::int64_t binary);

    constexpr std::int64_t ticks() const { return ticks_; }
    constexpr DateTimeKind kind() const { return kind_; }
    int year() const;
    int month() const;
    int day() const;
    int hour() const { return timeOfDay().hours(); }
    int minute() const { return timeOfDay().minutes(); }
    int second() const { return timeOfDay().seconds(); }
    int millisecond() const { return timeOfDay().milliseconds(); }
    TimeSpan timeOfDay() const { return TimeSpan(ticks_ % TimeSpan::ticksPerDay); }
    DateTime date() const { return *this - timeOfDay(); }

    /// An unspecified moment counts as local here, and as universal in `toLocalTime`.
    DateTime toUniversalTime() const;
    DateTime toLocalTime() const;

    DateTime addMilliseconds(double milliseconds) const;
    DateTime addSeconds(double seconds) const { return addMilliseconds(seconds * 1000); }

    DateTime operator+(TimeSpan span) const { return DateTime(wrappingAdd(ticks_, span.ticks()), kind_); }
    DateTime operator-(TimeSpan span) const { return *this + -span; }
    constexpr TimeSpan operator-(DateTime other) const { return TimeSpan(ticks_ - other.ticks_); }
    constexpr bool operator==(const DateTime& other) const { return ticks_ == other.ticks_; }
    constexpr auto operator<=>(const DateTime& other) const { return ticks_ <=> other.ticks_; }
    std::int32_t GetHashCode() const { return hashOf(ticks_); }

    /// In `pattern`, runs of y, M, d, H, h, m, s and f are numbers of that width and tt is AM or PM; other characters,
    /// and those in single quotes or after a backslash, stand as they are. The default is "MM/dd/yyyy HH:mm:ss".
    std::string ToString(std::string_view pattern = {}) const;

private:
    [[noreturn]] static void failOutOfRange();

    std::int64_t ticks_ = 0;
    DateTimeKind kind_ = DateTimeKind::Unspecified;
};

namespace exts::StringExts {
Either<std::string, DateTime> parseDateTime(std::string_view str);
}

} // namespace qel::lib
