#include "sim/values/match_credit.h"

#include <cmath>

namespace detrix::credit {

std::uint32_t timesMultiplier(std::uint32_t score, float multiplier) {
    const float product = static_cast<float>(static_cast<double>(score)) * multiplier;
    return saturatingCast<std::uint32_t>(roundHalfEven(product));
}

std::uint32_t totalScore(std::uint32_t teamPoints, bool wonOrDrew, float multiplier) {
    return wonOrDrew ? timesMultiplier(teamPoints, multiplier) : teamPoints;
}

std::uint32_t levelUpResearchTokens(float multiplier, std::uint32_t addition, std::uint32_t levelReached) {
    const std::int64_t scaled = saturatingCast<std::int32_t>(std::floor(static_cast<float>(levelReached) * multiplier));
    return static_cast<std::uint32_t>(
        std::clamp<std::int64_t>(scaled + addition, 0, std::numeric_limits<std::uint32_t>::max()));
}

} // namespace detrix::credit
