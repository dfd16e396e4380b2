#pragma once

#include "flow/base.h"
#include "platform/engine/audio/audio_mixer.h"
#include "platform/engine/audio/audio_source.h"

namespace flow {

/// The main scene's music source and the mixer groups whose volumes follow the player's sound and music levels.
struct SoundSettings {
    /// The two groups of sound effects; the first is also the fallback of gameplay sounds without a group.
    Handle<AudioMixerGroup> soundsMixerGroup, soundsMixerGroup2;
    Handle<AudioMixerGroup> musicMixerGroup;
    /// The mixers' parameters, in decibels.
    std::string exposedSoundsVolumeName = "Sounds", exposedMusicVolumeName = "Music";
    /// Plays the menu music.
    Handle<AudioSource> musicSource;
    QEL_FIELDS(storedAs(soundsMixerGroup, "_soundsMixerGroup"), storedAs(soundsMixerGroup2, "_soundsMixerGroup2"),
               storedAs(musicMixerGroup, "_musicMixerGroup"),
               storedAs(exposedSoundsVolumeName, "_exposedSoundsVolumeName"),
               storedAs(exposedMusicVolumeName, "_exposedMusicVolumeName"), storedAs(musicSource, "_musicSource"))
};

} // namespace flow
