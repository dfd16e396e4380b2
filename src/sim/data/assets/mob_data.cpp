/*
 * Scales a mob's stats in a straight line with its level and reaches its status effect data
 * through a link.
 */
#include "sim/data/assets/mob_data.h"

namespace detrix {

// With initial 100, multiplier 0.5 and level 2 the result is 100 + 100 = 200; level 0 gives
// `initial` back.
std::int32_t MobData::valueAtLevel(std::int32_t initial, std::uint8_t level, FP multiplier) {
    return FPMath::roundToInt(initial + initial * multiplier * level);
}

FP MobData::speedAtLevel(std::uint8_t level) const { return speed + speed * mobLevelSpeedMultiplier * level; }

const EffectsData& MobData::effects() const { return effectsLink->data; }

} // namespace detrix
