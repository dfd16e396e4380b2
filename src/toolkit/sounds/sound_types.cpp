/*
 * Registers the sound components and definitions as object types, then defines the actions that
 * event lists can call on them by name.
 */
#include "toolkit/sounds/sound_types.h"

#include "platform/engine/content/registration.h"
#include "toolkit/code_events/kestrum_event.h"
#include "toolkit/sounds/continuous_sound.h"
#include "toolkit/sounds/sound_players.h"

namespace vrk {

void registerSoundTypes() {
    registerObjectTypes<SoundInfo, PooledSound, SoundEffectPlayer, SoundEffectGroupPlayer, ContinuousSoundInfo,
                        ContinuousSoundHelper, ChainBackgroundAudio, ChainBackgroundPlayer>();
    // The game has a player of its own name.
    registerObjectType<module_sounds::ContinuousSoundPlayer>("module_sounds.ContinuousSoundPlayer");

    using namespace KestrumEventActions;
    // The lambda gives the const method the `void(SoundInfo&)` form used here.
    define<SoundInfo>("playFromKestrumEvent",
                      std::function<void(SoundInfo&)>([](SoundInfo& sound) { sound.playFromKestrumEvent(); }));
    // Defined on the base class, whose `play` ends in the virtual `playWithVolume`, so each player
    // runs its own override.
    define<SoundEffectPlayerBase>("play", &SoundEffectPlayerBase::play);
    define<module_sounds::ContinuousSoundPlayer>("play", &module_sounds::ContinuousSoundPlayer::play);
    define<module_sounds::ContinuousSoundPlayer>("fadeOut", &module_sounds::ContinuousSoundPlayer::fadeOut);
    define<module_sounds::ContinuousSoundPlayer>("stop", &module_sounds::ContinuousSoundPlayer::stop);
}

} // namespace vrk
