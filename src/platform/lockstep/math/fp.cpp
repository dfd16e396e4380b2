/*
 * Converts fixed-point numbers to and from text and floating point, with the fraction printed in
 * as few digits as will parse back.
 */
#include "platform/lockstep/math/fp.h"

namespace lockstep {
namespace {

/// The fewest digits that are cut back to `fraction`, which lies in (0, 1). Five always suffice.
std::string fractionDigits(uint64_t fraction) {
    for (uint64_t scale = 10;; scale *= 10) {
        // Rounds up, because parsing cuts down. Raw 3276 fails at scale 10, but at 100 gives 5,
        // and 5 * 65536 / 100 is 3276 again.
        const uint64_t digits = (fraction * scale + FP::rawOne - 1) / FP::rawOne;
        // Adding `scale` keeps leading zeros: 105 becomes "05".
        if (digits * FP::rawOne / scale == fraction) return std::to_string(scale + digits).substr(1);
    }
}

} // namespace

FP FP::parse(std::string_view text) {
    FP value;
    if (!tryParse(text, value)) fail<FormatException>("'{0}' is not a fixed-point number", text);
    return value;
}

FP FP::fromFloatUnsafe(double value) { return fromRaw(saturatingCast<int64_t>(value * rawOne)); }

std::string FP::ToString() const {
    const auto magnitude = static_cast<uint64_t>(raw < 0 ? -raw : raw);
    std::string text = (raw < 0 ? "-" : "") + std::to_string(magnitude >> fractionBits);
    if (const uint64_t fraction = magnitude % rawOne) text += '.' + fractionDigits(fraction);
    return text;
}

} // namespace lockstep
