/*
 * Turns a spawn point into text and a platform's speed into a share of its path per step.
 */
#include "sim/data/map/map_objects.h"

namespace detrix {

std::string SpawnPoint::ToString() const {
    return format(
        "SpawnPoint[{0}, layer={1}, team={2}, isFacingRight={3}, initiallyEnabled={4}, gameModeBlacklist={5}, ]",
        position, playerLayer, team, isFacingRight, initiallyEnabled, gameModeBlacklist);
}

FP MovingPlatformData::unitSpeedPerFrame(FP frameLength) const {
    // The sum is the divisor, so a platform must move or turn. A move of (3, 4) with a turn of -15
    // degrees counts as 5 + 15 = 20, and speed 4 then gives 0.1 * frameLength.
    return speed / (deltaPosition.magnitude() + FPMath::abs(deltaRotation)) * frameLength / 2;
}

} // namespace detrix
