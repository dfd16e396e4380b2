#pragma once

#include "progression/base.h"
#include "toolkit/prefs/pref_val.h"

namespace game {

/// The player's settings on this device. Each is stored as it changes.
struct GameSettings {
    GameSettings();
    static GameSettings& instance();

    PrefVal<bool> vibrateOnMovementStart, vibrateOnLeftStickJump, vibrateOnRightStickReturn;
    PrefVal<bool> joystickFollowsThumb, _60fps, limitMouseAim, useHdParticles, sustainedPerformanceMode;
    /// 0 to 1.
    PrefVal<float> soundLevel, musicLevel;
    PrefVal<float> inGameInterfaceScale;
    /// Into the game configuration's `resolutionFactors`.
    PrefVal<std::uint32_t> resolutionFactorIndexOverride;
};

} // namespace game
