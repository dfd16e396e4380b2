/*
 * Binds each setting to its key in the player's preference store, together with the value to use
 * by default. Callers share one object through `instance()`; another `GameSettings` would bind its
 * own values to the same keys.
 */
#include "progression/metagame/game_settings.h"

#include "progression/metagame/client_identity.h"
#include "toolkit/prefs/pref_val_storage.h"
#include "toolkit/runtime.h"

namespace game {
namespace {

PrefValStorage store() { return PrefValStorage::player(); }

} // namespace

// The keys are the stored format, so renaming a member must leave its key alone. Two already
// differ: `vibrateOnMovementStart` is kept under "vibrateOnTurn" and
// `resolutionFactorIndexOverride` under "resolutionFactorIndex". The default for 60 fps is the one
// that depends on the platform.
GameSettings::GameSettings()
    : vibrateOnMovementStart(store().boolean("GameSettings:vibrateOnTurn", true)),
      vibrateOnLeftStickJump(store().boolean("GameSettings:vibrateOnLeftStickJump", true)),
      vibrateOnRightStickReturn(store().boolean("GameSettings:vibrateOnRightStickReturn", true)),
      joystickFollowsThumb(store().boolean("GameSettings:joystickFollowsThumb", true)),
      _60fps(store().boolean("GameSettings:60fps", ClientPlatform::current().isStandalone())),
      limitMouseAim(store().boolean("GameSettings:limitMouseAim", false)),
      useHdParticles(store().boolean("GameSettings:useHdParticles", true)),
      sustainedPerformanceMode(store().boolean("GameSettings:sustainedPerformanceMode", false)),
      soundLevel(store().flt("GameSettings:soundLevel", 1)),
      musicLevel(store().flt("GameSettings:musicLevel", 1)),
      inGameInterfaceScale(store().flt("GameSettings:inGameInterfaceScale", 0.75f)),
      resolutionFactorIndexOverride(store().uinteger("GameSettings:resolutionFactorIndex", 0)) {}

GameSettings& GameSettings::instance() { return untilReset<GameSettings>(); }

} // namespace game
