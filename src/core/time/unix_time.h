#pragma once

#include "core/data/forward.h"
#include "core/time/date_time.h"
#include "core/values/option.h"

namespace qel::lib {

namespace DateTimeExts {

inline constexpr DateTime UNIX_EPOCH_START(DateTime::unixEpochTicks, DateTimeKind::Utc);

/// Whole seconds, clamped to what 32 unsigned bits hold.
std::uint32_t toUnixTimestamp(DateTime dateTime);
std::int64_t toUnixTimestampInMilliseconds(DateTime dateTime);
DateTime fromUnixTimestampInSeconds(std::int64_t timestamp);
DateTime fromUnixTimestampInMilliseconds(std::int64_t timestamp);

} // namespace DateTimeExts

/// A moment in whole seconds since the start of 1970, universal time.
struct UnixTime {
    std::int64_t secondsSinceEpoch = 0;

    constexpr UnixTime() = default;
    constexpr explicit UnixTime(std::int64_t seconds) : secondsSinceEpoch(seconds) {}
    explicit UnixTime(DateTime dt) : secondsSinceEpoch(DateTimeExts::toUnixTimestamp(dt)) {}

    static UnixTime now() { return UnixTime(DateTime::utcNow()); }

    constexpr operator std::int64_t() const { return secondsSinceEpoch; }
    operator DateTime() const { return DateTimeExts::fromUnixTimestampInSeconds(secondsSinceEpoch); }

    // A template, so that no integer type falls back on the conversion and the built-in `+`.
    template <std::integral Seconds>
    friend constexpr UnixTime operator+(UnixTime t, Seconds seconds) {
        return UnixTime(wrappingAdd(t.secondsSinceEpoch, seconds));
    }

    friend constexpr TimeSpan operator-(UnixTime a, UnixTime b) {
        return TimeSpan(wrappingMul(wrappingSub(a.secondsSinceEpoch, b.secondsSinceEpoch), TimeSpan::ticksPerSecond));
    }

    constexpr auto operator<=>(const UnixTime&) const = default;
    constexpr std::int32_t GetHashCode() const { return static_cast<std::int32_t>(secondsSinceEpoch); }
    std::string ToString() const;

    /// In English: "now", "a minute ago", "yesterday", "3 hours from now". Empty for a moment that no date has.
    std::string asTimeAgoString(DateTime now = DateTime::utcNow()) const;

    /// Reads the seconds as an unsigned 32-bit number.
    static const ConfigParser<UnixTime>& parser();
    static const ConfigParser<Option<UnixTime>>& parserOpt();
};

} // namespace qel::lib
