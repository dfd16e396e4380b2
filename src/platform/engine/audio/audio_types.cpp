/*
 * Hands the seven audio types, from clips and mixer parts to sources, to `registerObjectTypes` in
 * one call.
 */
#include "platform/engine/audio/audio_types.h"

#include "platform/engine/audio/audio_source.h"
#include "platform/engine/content/registration.h"

namespace kestrum {

void registerAudioTypes() {
    registerObjectTypes<AudioClip, AudioListener, AudioMixer, AudioMixerGroup, AudioMixerSnapshot, AudioReverbFilter,
                        AudioSource>();
}

} // namespace kestrum
