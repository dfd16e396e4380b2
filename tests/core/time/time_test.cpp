/*
 * Checks Unix timestamps, conversion between local and universal time, date parsing and the
 * wording of elapsed time. The fixture sets the zone of the whole process before each test and
 * puts the former one back afterwards, so the expected hours do not depend on the machine. Tests
 * that read or convert local moments therefore have to use the fixture.
 */
#include <cstdlib>
#include <ctime>

#include <gmock/gmock.h>

#include "core/time/unix_time.h"

namespace qel::lib {
namespace {

using namespace DateTimeExts;
constexpr auto utc = DateTimeKind::Utc;

/// Runs in a zone two hours ahead of universal time, and three in summer.
class Time : public testing::Test {
protected:
    // POSIX counts offsets westward, so EET-2 means two hours ahead. The former value is copied
    // before setenv can invalidate the pointer, and tzset makes the C library read the new rule.
    Time() {
        if (const char* zone = std::getenv("TZ")) previous_ = some(std::string(zone));
        setenv("TZ", "EET-2EEST,M3.5.0/3,M10.5.0/4", 1);
        tzset();
    }

    // Unsetting first leaves the variable absent if it was absent before; the loop runs only when
    // a former value was kept.
    ~Time() override {
        unsetenv("TZ");
        for (const auto& zone : previous_) setenv("TZ", zone.c_str(), 1);
        tzset();
    }

    Option<std::string> previous_;
};

TEST_F(Time, TimestampsTruncateAndSaturate) {
    EXPECT_EQ(toUnixTimestamp(DateTime(1969, 12, 31, 23, 59, 59, utc)), 0u);
    // The 999 milliseconds are dropped, not rounded up; this is one second below the largest
    // 32-bit timestamp.
    EXPECT_EQ(toUnixTimestamp(DateTime(2106, 2, 7, 6, 28, 14, utc).addMilliseconds(999)), 4294967294u);
    EXPECT_EQ(toUnixTimestamp(DateTime(2200, 1, 1)), 4294967295u);
    EXPECT_EQ(toUnixTimestampInMilliseconds(fromUnixTimestampInSeconds(-1)), -1000);
    EXPECT_THROW(fromUnixTimestampInSeconds(INT64_MAX), ArgumentOutOfRangeException);
    // The first second of the year 10000, just past the last date that fits.
    EXPECT_THROW(fromUnixTimestampInSeconds(253402300800), ArgumentOutOfRangeException);
    // 20 seconds in ticks of 100 nanoseconds.
    EXPECT_EQ(UnixTime(100) + 20 - UnixTime(100), TimeSpan(200'000'000));
    // 2^32 + 1 hashes to 1 and 2^32 + 2 to 2; mixing in the upper half by xor would give 0 and 3.
    EXPECT_EQ(hashOf(UnixTime(4294967297)), 1);
    EXPECT_EQ(hashOf(UnixTime(4294967298)), 2);
}

TEST_F(Time, LocalMomentsFollowTheZone) {
    const DateTime summer(2024, 7, 1, 12, 0, 0, DateTimeKind::Local);
    EXPECT_EQ(summer.toUniversalTime().hour(), 9);
    EXPECT_EQ(toUnixTimestamp(summer), toUnixTimestamp(summer.toUniversalTime()));
    EXPECT_EQ(toUnixTimestampInMilliseconds(summer), toUnixTimestampInMilliseconds(summer.toUniversalTime()));
    EXPECT_EQ(DateTime(2024, 1, 1, 23, 0, 0, utc).toLocalTime(), DateTime(2024, 1, 2, 1));
    EXPECT_EQ(DateTime::fromBinary(summer.toBinary()), summer);
    EXPECT_EQ(DateTime::fromBinary(UNIX_EPOCH_START.toBinary()).kind(), utc);
}

TEST_F(Time, ParsesDates) {
    // An empty expectation means that parsing fails. Texts with an offset come out in local time:
    // 10:00-03:30 is 13:30 universal and 15:30 here. Slashed dates put the month first.
    const std::pair<const char*, const char*> cases[] = {
        {"2024-02-29", "2024-02-29T00:00:00.000"},
        {"0001-01-01 1:02:03.456789012", "0001-01-01T01:02:03.456"},
        {"2024-01-05T10:00:00Z", "2024-01-05T12:00:00.000"},
        {"2024-01-05T10:00-03:30", "2024-01-05T15:30:00.000"},
        {" 1/5/2024 12:30 AM ", "2024-01-05T00:30:00.000"},
        {"2023-02-29", ""},
        {"2024-01-05T24:00", ""},
        {"2024-01-05x", ""},
        {"13/1/2024", ""},
        {"", ""},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(DateTime::parse(text).fold("", [](DateTime t) { return t.ToString("yyyy-MM-dd'T'HH:mm:ss.fff"); }),
                  expected)
            << text;
    }
    EXPECT_EQ(exts::StringExts::parseDateTime("abc").leftOrThrow(), "can't parse 'abc' as datetime");
}

TEST_F(Time, TellsHowLongAgo) {
    const UnixTime now(1'700'000'000);
    // Seconds relative to `now`: the wording changes at 60, and 90,000 seconds are 25 hours.
    const std::pair<int, const char*> cases[] = {
        {0, "now"},
        {-59, "59 seconds ago"},
        {-60, "a minute ago"},
        {-3 * 3600, "3 hours ago"},
        {-90'000, "yesterday"},
        {-70 * 86400, "2 months ago"},
        {3600, "an hour from now"},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ((now + seconds).asTimeAgoString(now), text);
    EXPECT_EQ(UnixTime(INT64_MIN).asTimeAgoString(), "");
    // 90,061.5 seconds are one day, one hour, one minute and 1.5 seconds.
    EXPECT_EQ(toText(-TimeSpan::fromSeconds(90'061.5)), "-1.01:01:01.5000000");
}

} // namespace
} // namespace qel::lib
