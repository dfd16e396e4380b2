/*
 * Gives out the two stored player switches, for sounds and for music, each on until a stored value
 * says otherwise, and picks one of them by audio type.
 */
#include "toolkit/sounds/audio_settings.h"

#include "toolkit/prefs/pref_val_storage.h"
#include "toolkit/runtime.h"

namespace vrk {
namespace {

struct Settings {
    PrefVal<bool> sounds = PrefValStorage::player().boolean("sounds-enabled", true);
    PrefVal<bool> music = PrefValStorage::player().boolean("music-enabled", true);
};

} // namespace

RxRef<bool> AudioSettings::soundsEnabled() { return untilReset<Settings>().sounds; }
RxRef<bool> AudioSettings::musicEnabled() { return untilReset<Settings>().music; }

RxRef<bool> AudioSettings::audioEnabled(AudioType type) {
    switch (type) {
        case AudioType::Sound: return soundsEnabled();
        case AudioType::Music: return musicEnabled();
    }
    // Reached only by a number cast to the enum, such as 2.
    throw ArgumentOutOfRangeException(format("Unknown enum type: {0}", type), "type");
}

} // namespace vrk
