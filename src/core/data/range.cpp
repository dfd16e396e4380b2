/*
 * Reads unsigned ranges from config and blends between the ends of a range. Whole bounds become
 * floats first, so those beyond 16,777,216 may be blended inexactly.
 */
#include "core/data/range.h"

#include "core/json/config.h"
#include "core/math/scalar.h"

namespace qel::lib {

const ConfigParser<URange>& URange::parser() {
    static const auto& parser = immortal(Config::uintParser().tpl(
        Config::uintParser(), [](std::uint32_t from, std::uint32_t to) { return URange(from, to); }));
    return parser;
}

std::string EnumerableFRange::ToString() const { return format("({0} to {1} by {2})", from_, to_, step_); }

float RangeExts::lerpVal(FRange range, float t) { return math::lerp(range.from(), range.to(), t); }

float RangeExts::lerpVal(Range range, float t) {
    return math::lerp(static_cast<float>(range.from()), static_cast<float>(range.to()), t);
}

} // namespace qel::lib
