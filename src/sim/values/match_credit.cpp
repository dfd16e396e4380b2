/*
 * Computes match rewards: scaled scores, the chest-key pool's growth and level-up tokens.
 * Fractional results are rounded or floored first, then saturated to an integer type. Additions
 * run in 64 bits and are clamped afterwards, so they cannot wrap.
 */
#include "sim/values/match_credit.h"

#include <cmath>

namespace detrix::credit {

std::uint32_t timesMultiplier(std::uint32_t score, float multiplier) {
    const float product = static_cast<float>(static_cast<double>(score)) * multiplier;
    // With a multiplier of 1.5, a score of 3 gives 4.5 and so 4, while 5 gives 7.5 and so 8.
    return saturatingCast<std::uint32_t>(roundHalfEven(product));
}

std::uint32_t totalScore(std::uint32_t teamPoints, bool wonOrDrew, float multiplier) {
    return wonOrDrew ? timesMultiplier(teamPoints, multiplier) : teamPoints;
}

double keysPerSecond(std::uint32_t keys, std::int64_t periodMillis) {
    const double periodSeconds = static_cast<float>(periodMillis) / 1000.f;
    return static_cast<double>(keys) / periodSeconds;
}

std::uint32_t poolKeysAt(std::uint32_t storedPool, std::int64_t elapsedSeconds, double keysPerSecond,
                         std::uint32_t cap) {
    const auto gained = saturatingCast<std::int32_t>(
        roundHalfEven(static_cast<float>(keysPerSecond * static_cast<double>(elapsedSeconds))));
    const std::int64_t sum =
        std::clamp<std::int64_t>(std::int64_t{storedPool} + gained, 0, std::numeric_limits<std::uint32_t>::max());
    // A stored pool already above `cap` is cut down to it, even when nothing was gained.
    return std::min(cap, static_cast<std::uint32_t>(sum));
}

std::uint32_t levelUpResearchTokens(float multiplier, std::uint32_t addition, std::uint32_t levelReached) {
    const std::int64_t scaled = saturatingCast<std::int32_t>(std::floor(static_cast<float>(levelReached) * multiplier));
    return static_cast<std::uint32_t>(
        std::clamp<std::int64_t>(scaled + addition, 0, std::numeric_limits<std::uint32_t>::max()));
}

} // namespace detrix::credit
