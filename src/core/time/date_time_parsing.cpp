/*
 * Turns text into a moment. One reader holds the unread text and a flag, and takes date, time and
 * zone in that order, each step consuming what it recognises. A mismatch only clears the flag,
 * which is checked at the end, while out-of-range exceptions become None.
 */
#include "core/text/utf8.h"
#include "core/time/date_time.h"

namespace qel::lib {
namespace {

/// Reads a date-time from left to right. The first mismatch marks the whole text as malformed.
class DateTimeReader {
public:
    explicit DateTimeReader(std::string_view text) : rest_(utf8::trim(text)) {}

    Option<DateTime> read() {
        DateTime moment = date();
        // A separator commits the text to a time, so a date followed by "T" alone is malformed.
        if (skip("T") || skip(" ")) moment = moment + timeOfDay();
        // Runs once if a zone was named, otherwise not at all. Subtracting the offset gives
        // universal time: 12:00+02:00 becomes 10:00 before the conversion to local time.
        for (const TimeSpan offset : zone()) moment = (moment - offset).toLocalTime();
        return wellFormed_ && rest_.empty() ? some(moment) : None;
    }

private:
    bool atDigit() const { return !rest_.empty() && rest_.front() >= '0' && rest_.front() <= '9'; }
    void require(bool condition) { wellFormed_ = wellFormed_ && condition; }

    bool skip(std::string_view token) {
        const bool found = rest_.starts_with(token);
        if (found) rest_.remove_prefix(token.size());
        return found;
    }

    int digit() {
        const int value = rest_.front() - '0';
        rest_.remove_prefix(1);
        return value;
    }

    int number(int maxDigits, std::string_view after = {}) {
        // The separator must be consumed before the digit test. On a mismatch reading still goes
        // on, but the result is discarded.
        require(skip(after) && atDigit());
        int value = 0;
        while (maxDigits-- > 0 && atDigit()) value = value * 10 + digit();
        return value;
    }

    DateTime date() {
        const int first = number(4);
        if (rest_.starts_with('-')) {
            // Read in its own statement, because the evaluation order of constructor arguments is
            // unspecified.
            const int month = number(2, "-");
            return DateTime(first, month, number(2, "-"));
        }
        const int day = number(2, "/");
        return DateTime(number(4, "/"), first, day);
    }

    TimeSpan timeOfDay() {
        int hour = number(2);
        const int minute = number(2, ":");
        const int second = skip(":") ? number(2) : 0;
        const TimeSpan rest = skip(".") ? fraction() : TimeSpan();
        skip(" ");
        const bool afternoon = skip("PM") || skip("pm");
        if (afternoon || skip("AM") || skip("am")) {
            require(hour <= 12);
            // 12 AM becomes 0, 12 PM stays 12 and 3 PM becomes 15.
            hour = hour % 12 + (afternoon ? 12 : 0);
        }
        return DateTime(1, 1, 1, hour, minute, second).timeOfDay() + rest;
    }

    TimeSpan fraction() {
        require(atDigit());
        std::int64_t ticks = 0;
        // ".25" gives 2,000,000 + 500,000 ticks. After seven digits `place` is 0, so further
        // digits are consumed but add nothing.
        for (std::int64_t place = TimeSpan::ticksPerSecond / 10; atDigit(); place /= 10) ticks += place * digit();
        return TimeSpan(ticks);
    }

    Option<TimeSpan> zone() {
        skip(" ");
        if (skip("Z")) return some(TimeSpan());
        const int sign = skip("+") ? 1 : skip("-") ? -1 : 0;
        if (sign == 0) return None;
        const int hours = number(2);
        // The colon is optional: "+05:30" and "+0530" both give 330 minutes, and "+5" gives 300.
        const int minutes = skip(":") || atDigit() ? number(2) : 0;
        require(hours <= 14 && minutes <= 59);
        return some(TimeSpan::fromMinutes(sign * (hours * 60 + minutes)));
    }

    std::string_view rest_;
    bool wellFormed_ = true;
};

} // namespace

Option<DateTime> DateTime::parse(std::string_view text) {
    try {
        return DateTimeReader(text).read();
    } catch (const ArgumentOutOfRangeException&) {
        // For example, 0001-01-01T00:00+01:00 would need negative ticks.
        return None;
    }
}

Either<std::string, DateTime> exts::StringExts::parseDateTime(std::string_view str) {
    return DateTime::parse(str).toRight(format("can't parse '{0}' as datetime", str));
}

} // namespace qel::lib
