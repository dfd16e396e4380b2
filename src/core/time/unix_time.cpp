/*
 * Converts between dates and counts since the start of 1970, describes a moment relative to
 * another, and supplies the config parsers. Seconds are derived from the millisecond count, and
 * relative text takes the elapsed span through a table of units.
 */
#include "core/time/unix_time.h"

#include <algorithm>
#include <cstdlib>

#include "core/json/config.h"

namespace qel::lib {
namespace {

struct TimeUnit {
    std::int64_t ticks;
    const char* one;
    const char* many;
};

// The order matters: `relativeText` stops at the first unit that fits at least once. Months and
// years have fixed lengths of 30 and 365 days.
constexpr TimeUnit unitsFromLongest[] = {
    {365 * TimeSpan::ticksPerDay, "a year", "years"},  {30 * TimeSpan::ticksPerDay, "a month", "months"},
    {TimeSpan::ticksPerDay, "a day", "days"},          {TimeSpan::ticksPerHour, "an hour", "hours"},
    {TimeSpan::ticksPerMinute, "a minute", "minutes"}, {TimeSpan::ticksPerSecond, "a second", "seconds"},
};

std::string relativeText(TimeSpan elapsed) {
    const bool past = elapsed > TimeSpan();
    for (const TimeUnit& unit : unitsFromLongest) {
        // Partial units are dropped, so 100 minutes read "an hour ago".
        const std::int64_t count = std::abs(elapsed.ticks()) / unit.ticks;
        if (count == 0) continue;
        // Goes by elapsed time, not by the calendar: 47 hours ago is still "yesterday".
        if (count == 1 && unit.ticks == TimeSpan::ticksPerDay) return past ? "yesterday" : "tomorrow";
        return (count == 1 ? unit.one : format("{0} {1}", count, unit.many)) + (past ? " ago" : " from now");
    }
    // Reached when less than a second lies between the moments, in either direction.
    return "now";
}

} // namespace

namespace DateTimeExts {

// Whole-number division: in floating point a moment just short of a second could round up to it.
std::uint32_t toUnixTimestamp(DateTime dateTime) {
    // Clamping comes before the narrowing cast, so a moment before 1970 gives 0 instead of
    // wrapping.
    return static_cast<std::uint32_t>(
        std::clamp<std::int64_t>(toUnixTimestampInMilliseconds(dateTime) / 1000, 0, UINT32_MAX));
}

std::int64_t toUnixTimestampInMilliseconds(DateTime dateTime) {
    return (dateTime.toUniversalTime() - UNIX_EPOCH_START).ticks() / TimeSpan::ticksPerMillisecond;
}

DateTime fromUnixTimestampInSeconds(std::int64_t timestamp) {
    return UNIX_EPOCH_START.addSeconds(static_cast<double>(timestamp));
}

DateTime fromUnixTimestampInMilliseconds(std::int64_t timestamp) {
    return UNIX_EPOCH_START.addMilliseconds(static_cast<double>(timestamp));
}

} // namespace DateTimeExts

std::string UnixTime::ToString() const { return format("UnixTime({0})", secondsSinceEpoch); }

std::string UnixTime::asTimeAgoString(DateTime now) const {
    try {
        // Positive when the stored moment lies before `now`, which `relativeText` takes as past.
        return relativeText(now.toUniversalTime() - DateTimeExts::fromUnixTimestampInSeconds(secondsSinceEpoch));
    } catch (const ArgumentOutOfRangeException&) {
        return "";
    }
}

const ConfigParser<UnixTime>& UnixTime::parser() {
    // Built on the first call; later calls return the same parser.
    static const auto& parser = immortal(Config::uintParser().mapTo<UnixTime>());
    return parser;
}

const ConfigParser<Option<UnixTime>>& UnixTime::parserOpt() {
    static const auto& optional = immortal(Config::opt(parser()));
    return optional;
}

} // namespace qel::lib
