/*
 * Builds, converts, packs and prints moments held as a tick count and a kind. Calendar fields are
 * worked out from the ticks on each call. Conversions between local and universal time use the
 * device's zone through `zoneOffset` and are clamped to the supported range, whereas the
 * constructor from calendar fields refuses bad input. `ToString` walks its pattern and leaves each
 * run of equal characters to `patternField`.
 */
#include "core/time/date_time.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

namespace qel::lib {
namespace {

namespace chrono = std::chrono;
using Ticks = chrono::duration<std::int64_t, std::ratio<1, TimeSpan::ticksPerSecond>>;

constexpr int kindShift = 62;
constexpr int fractionDigits = 7;

chrono::year_month_day calendarDate(std::int64_t ticks) {
    // Rounding down matters before 1970, where cutting towards zero would give the following day.
    return chrono::sys_days(chrono::floor<chrono::days>(Ticks(ticks - DateTime::unixEpochTicks)));
}

/// How far the device's clock is ahead of universal time at that universal moment.
std::int64_t zoneOffset(std::int64_t utcTicks) {
    const std::time_t seconds = (utcTicks - DateTime::unixEpochTicks) / TimeSpan::ticksPerSecond;
    std::tm local{};
    return localtime_r(&seconds, &local) ? local.tm_gmtoff * TimeSpan::ticksPerSecond : 0;
}

DateTime clamped(std::int64_t ticks, DateTimeKind kind) {
    return DateTime(std::clamp<std::int64_t>(ticks, 0, DateTime::maxTicks), kind);
}

std::string patternField(const DateTime& time, char letter, std::size_t width) {
    // A picture of `width` zeros pads but never cuts: 7 in "HH" gives "07", 12 in "H" gives "12".
    const auto number = [&](std::int64_t value) { return numberText(value, std::string(width, '0')); };
    switch (letter) {
        case 'y': return number(width <= 2 ? time.year() % 100 : time.year());
        case 'M': return number(time.month());
        case 'd': return number(time.day());
        case 'H': return number(time.hour());
        // Midnight and noon both show 12, and 13 becomes (13 + 11) % 12 + 1 = 1.
        case 'h': return number((time.hour() + 11) % 12 + 1);
        case 'm': return number(time.minute());
        case 's': return number(time.second());
        case 'f':
            // Seven digits keep leading zeros, then the text is cut, not rounded: 500000 ticks
            // give "0500000", and `fff` shows "050".
            return format("{0:D7}", time.ticks() % TimeSpan::ticksPerSecond)
                .substr(0, std::min<int>(width, fractionDigits));
        case 't': return time.hour() < 12 ? "AM" : "PM";
        default: return std::string(width, letter);
    }
}

} // namespace

void DateTime::failOutOfRange() {
    fail<ArgumentOutOfRangeException>("There is no such moment in the years 1 to 9999.");
}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, DateTimeKind kind) : kind_(kind) {
    const auto within = [](int value, int low, int high) { return value >= low && value <= high; };
    const auto date = chrono::year(year) / month / day;
    // The plain integers are checked because chrono's narrow month and day types need not keep a
    // value such as 257; `ok` then rejects days like 30 February.
    if (!within(year, 1, 9999) || !within(month, 1, 12) || !within(day, 1, 31) || !date.ok() || !within(hour, 0, 23) ||
        !within(minute, 0, 59) || !within(second, 0, 59)) {
        failOutOfRange();
    }
    const Ticks sinceEpoch = chrono::sys_days(date).time_since_epoch() + chrono::hours(hour) + chrono::minutes(minute) +
                             chrono::seconds(second);
    ticks_ = unixEpochTicks + sinceEpoch.count();
}

DateTime DateTime::utcNow() {
    const auto sinceEpoch = chrono::floor<Ticks>(chrono::system_clock::now().time_since_epoch());
    return DateTime(unixEpochTicks + sinceEpoch.count(), DateTimeKind::Utc);
}

DateTime DateTime::now() { return utcNow().toLocalTime(); }

std::int64_t DateTime::toBinary() const {
    // Local times are stored as universal ones, so reading them back on a device in another zone
    // gives the same moment.
    const std::int64_t ticks = kind_ == DateTimeKind::Local ? toUniversalTime().ticks_ : ticks_;
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(kind_) << kindShift) | ticks;
}

DateTime DateTime::fromBinary(std::int64_t binary) {
    const auto kind = static_cast<DateTimeKind>(static_cast<std::uint64_t>(binary) >> kindShift);
    const std::int64_t ticks = binary & ((std::int64_t{1} << kindShift) - 1);
    return kind >= DateTimeKind::Local ? DateTime(ticks).toLocalTime() : DateTime(ticks, kind);
}

int DateTime::year() const { return static_cast<int>(calendarDate(ticks_).year()); }

int DateTime::month() const { return static_cast<int>(static_cast<unsigned>(calendarDate(ticks_).month())); }

int DateTime::day() const { return static_cast<int>(static_cast<unsigned>(calendarDate(ticks_).day())); }

// A kind other than `Utc` is read as the device's local time.
DateTime DateTime::toUniversalTime() const {
    if (kind_ == DateTimeKind::Utc) return *this;
    // The offset depends on the moment sought, so a first guess is corrected once.
    return clamped(ticks_ - zoneOffset(ticks_ - zoneOffset(ticks_)), DateTimeKind::Utc);
}

// A kind other than `Local` is read as universal time.
DateTime DateTime::toLocalTime() const {
    return kind_ == DateTimeKind::Local ? *this : clamped(ticks_ + zoneOffset(ticks_), DateTimeKind::Local);
}

DateTime DateTime::addMilliseconds(double milliseconds) const {
    // Written as a negation so that NaN, which fails the comparison, is refused too.
    if (!(std::abs(milliseconds) <= TimeSpan(maxTicks).totalMilliseconds())) failOutOfRange();
    return *this + TimeSpan::fromMilliseconds(milliseconds);
}

std::string DateTime::ToString(std::string_view pattern) const {
    if (pattern.empty()) pattern = "MM/dd/yyyy HH:mm:ss";
    std::string text;
    while (!pattern.empty()) {
        std::size_t length = 2;
        if (pattern.front() == '\\') {
            text += pattern.substr(1, 1);
        } else if (pattern.front() == '\'') {
            // Without a closing quote the rest of the pattern is literal. For `'at'` the length is
            // 4 and the middle 2 characters are copied.
            length = std::min(pattern.find('\'', 1), pattern.size()) + 1;
            text += pattern.substr(1, length - 2);
        } else {
            length = std::min(pattern.find_first_not_of(pattern.front()), pattern.size());
            text += patternField(*this, pattern.front(), length);
        }
        // A backslash at the end or an open quote makes `length` one more than what is left.
        pattern.remove_prefix(std::min(length, pattern.size()));
    }
    return text;
}

} // namespace qel::lib
