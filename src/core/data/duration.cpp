/*
 * Converts durations, held as a 32-bit count of milliseconds, to and from time spans, texts,
 * config values and serialized data. The shared numeric, serializer and parser objects are built
 * on first use and live on. `DurationRange` builds on the same count and parsers.
 */
#include "core/data/duration.h"

#include "core/binary/serialized_rw.h"
#include "core/data/numeric.h"
#include "core/exts/number_exts.h"
#include "core/exts/number_parsing.h"
#include "core/json/config.h"
#include "core/time/time_span.h"
#include "core/values/rng.h"

namespace qel::lib {

Duration::Duration(const TimeSpan& span)
    : millis_(LongExts::toIntClamped(span.ticks() / TimeSpan::ticksPerMillisecond)) {}

Duration Duration::fromSeconds(float seconds) { return Duration(Extensions::FloatExts::roundToInt(seconds * 1000)); }

// "0" is the one text accepted without a unit. "1.5s" fails the "ms" test, matches "s" and gives
// 1.5 * 1000 = 1500 milliseconds. Results too large for 32 bits saturate instead of wrapping.
Duration Duration::fromFieldText(std::string_view text) {
    static constexpr std::pair<std::string_view, double> units[] = {
        {"ms", 1}, {"s", 1e3}, {"min", 60e3}, {"h", 3600e3}, {"d", 86400e3}};
    if (text == "0") return zero;
    for (const auto& [unit, millisPerUnit] : units) {
        // "250ms" ends with "s" as well, but "ms" comes first in the table and already yields 250.
        // When the rest is not a plain number, the loop goes on to the other units and finally
        // throws.
        if (!text.ends_with(unit)) continue;
        const auto count = parsePlainReal<double>(text.substr(0, text.size() - unit.size()));
        if (count) return Duration(saturatingCast<std::int32_t>(roundHalfEven(count.get() * millisPerUnit)));
    }
    fail<FormatException>("expected a duration such as 250ms or 1.5s, found '{0}'", text);
}

// Rounds, unlike `toMinSecString`, which truncates: 59.9 seconds give 60 here but 59 there.
std::int32_t Duration::secondsInt() const { return Extensions::FloatExts::roundToInt(seconds()); }

TimeSpan Duration::toTimeSpan() const { return TimeSpan(millis_ * TimeSpan::ticksPerMillisecond); }

Duration::operator TimeSpan() const { return toTimeSpan(); }

std::string Duration::toMinSecString() const { return IntExts::toMinSecString(static_cast<int>(seconds())); }

std::string Duration::asString() const { return format("{0}ms", millis_); }

std::string Duration::ToString() const { return format("{0}({1}ms)", "Duration", millis_); }

const Numeric<Duration>& Duration::numeric() {
    // The right operand of `mult` and `div` acts as a bare count of milliseconds, so 2ms times 3ms
    // gives 6ms.
    static const auto& numeric = immortal(Numeric<Duration>({
        .add = [](Duration a, Duration b) { return a + b; },
        .subtract = [](Duration a, Duration b) { return a - b; },
        .mult = [](Duration a, Duration b) { return a * b.millis(); },
        .div = [](Duration a, Duration b) { return a / static_cast<float>(b.millis()); },
        .fromInt = DurationExts::millis,
    }));
    return numeric;
}

// The numeric object also serves as the ordering, so no separate one is built here.
const Comparable<Duration>& Duration::comparable() { return numeric(); }

const ISerializedRW<Duration>& Duration::serializedRW() {
    // Serialized as the plain integer count of milliseconds. Every integer is a valid duration, so
    // the mapping back has no failure case.
    static const auto& rw = immortal(SerializedRW::integer().mapNoFail(DurationExts::millis, &Duration::millis));
    return rw;
}

const ConfigParser<Duration>& Duration::configParser() {
    // Config values are whole milliseconds: 250 means 250ms. Texts with a unit belong to
    // `fromFieldText`.
    static const auto& parser = immortal(Config::intParser().mapTo<Duration>());
    return parser;
}

const ConfigParser<Option<Duration>>& Duration::configOptParser() {
    static const auto& parser = immortal(Config::opt(configParser()));
    return parser;
}

Duration DurationRange::random(Rng& rng) const {
    return Duration(rng.nextIntInRange(from_.millis(), to_.millis(), rng));
}

std::string DurationRange::asString() const { return format("[{0}..{1}]", from_, to_); }

std::string DurationRange::ToString() const { return format("DurationRange(_from: {0}, _to: {1})", from_, to_); }

const ConfigParser<DurationRange>& DurationRange::parser() {
    static const auto& parser =
        immortal(Config::listParser(Duration::configParser()).flatMapTry([](const std::vector<Duration>& ends) {
            // The size check must come before the indexing below. A list of 100 and 500 gives the
            // range from 100ms to 500ms, with the ends kept in the order given.
            if (ends.size() != 2) fail("Expected duration range to have 2 elements, but it had {0}", ends.size());
            return DurationRange(ends[0], ends[1]);
        }));
    return parser;
}

// The elapsed time goes into the message text and is also kept in `timeout`, so handlers need not
// parse it.
TimeoutException::TimeoutException(Duration elapsed, std::string_view message)
    : Exception(format("{0}: {1}", message, elapsed)), timeout(elapsed) {}

} // namespace qel::lib
