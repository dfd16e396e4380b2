/*
 * Turns floats, second counts and unsigned integers into vectors, display text and clamped
 * integers.
 */
#include "core/exts/number_exts.h"

#include "core/math/vector.h"
#include "core/text/format.h"

namespace qel::lib {

bool Extensions::FloatExts::approx0(float number) { return math::approximately(number, 0); }

Vector2 Extensions::FloatExts::rotationVector(float rotationRad) {
    return {std::cos(rotationRad), std::sin(rotationRad)};
}

std::string IntExts::toMinSecString(std::int32_t seconds) { return format("{0}:{1:00}", seconds / 60, seconds % 60); }

std::string Extensions::UIntExts::toOrdinalString(std::uint32_t number) {
    // A tens digit of 1 forces the "th" ending: 112 gives digit 0 and "112th", while 23 gives 3
    // and "23rd".
    const auto digit = number % 100 / 10 == 1 ? 0 : number % 10;
    return format(digit == 1 ? "{0}st" : digit == 2 ? "{0}nd" : digit == 3 ? "{0}rd" : "{0}th", number);
}

std::int32_t Extensions::UIntExts::toIntOrLog(std::uint32_t a, LogSeverity level, const char* member, const char* file,
                                              int line) {
    // Asking willLog first spares building the text when the level is off.
    if (a > INT32_MAX && willLog(level)) {
        logLine(level, format("{0}.{1} called with {2} from ", "UIntExts", "toIntOrLog", a) +
                           format("{0} @ {1}:{2}", member, file, line));
    }
    // Widened to 64 bits first, so 3000000000 stays positive and becomes 2147483647, logged or
    // not.
    return LongExts::toIntClamped(a);
}

} // namespace qel::lib
