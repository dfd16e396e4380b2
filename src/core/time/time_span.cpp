/*
 * Builds spans from milliseconds and writes them as text.
 */
#include "core/time/time_span.h"

#include <cmath>
#include <cstdlib>

#include "core/text/format.h"

namespace qel::lib {

TimeSpan TimeSpan::fromMilliseconds(double milliseconds) {
    constexpr double longest = INT64_MAX / ticksPerMillisecond;
    // The negated comparison also catches NaN, for which `<=` is false.
    if (!(std::abs(milliseconds) <= longest)) fail<OverflowException>("{0} ms do not fit a time span.", milliseconds);
    return TimeSpan(std::llround(milliseconds) * ticksPerMillisecond);
}

std::string TimeSpan::ToString() const {
    // The sign is written once, up front, so each component below drops its own: -15,000,000 ticks
    // give "-00:00:01.5000000".
    std::string text = ticks_ < 0 ? "-" : "";
    if (days() != 0) text += format("{0}.", std::abs(days()));
    text += format("{0:00}:{1:00}:{2:00}", std::abs(hours()), std::abs(minutes()), std::abs(seconds()));
    if (const auto fraction = ticks_ % ticksPerSecond) text += format(".{0:D7}", std::abs(fraction));
    return text;
}

} // namespace qel::lib
