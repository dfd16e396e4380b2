#include "platform/engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>

namespace kestrum {
namespace {

/// Seconds before a scheduled start at which the device is given the clip; longer than any usual frame.
constexpr double lookAhead = 0.25;

/// Like `std::clamp`, with NaN giving `low`.
float within(float value, float low, float high) { return value > low ? std::min(value, high) : low; }

} // namespace

void AudioSource::playScheduled(double dspTime) {
    // Paused on the sides, it resumes on them whatever the output: a mono one hears them summed.
    const bool resumes = !playing_ && clip && played_ && clip->resumesOn(played_, AudioDevice::channels());
    if (!resumes) stop();
    if (!isActiveAndEnabled() || !clip || clip->length() == 0) return;
    if (!resumes) take(*clip);
    positionTime_ = std::max(dspTime, AudioDevice::dspTime());
    playing_ = true;
    advance();
}

void AudioSource::pause() {
    advance();
    voice_.reset();
    playing_ = false;
}

void AudioSource::setTime(float seconds) {
    stop();
    if (!clip) return;
    take(*clip);
    if (!played_) return;
    position_ = std::clamp(double{seconds} * audioSampleRate, 0.0, static_cast<double>(clip->frames()));
}

void AudioSource::take(const AudioClip& played) { played_ = played.voiceFor(AudioDevice::channels()); }

void AudioSource::stop() {
    voice_.reset();
    played_ = {};
    position_ = 0;
    playing_ = false;
}

void AudioSource::onEnable() {
    if (playOnAwake) play();
}

VoiceSettings AudioSource::settings() const {
    const MixLevels mix = outputAudioMixerGroup ? outputAudioMixerGroup->levels() : MixLevels();
    return {within(volume, 0, 1) * mix.gain(), within(pitch, 0.01f, 8), mix.muffle, within(panStereo, -1, 1), loop};
}

void AudioSource::advance() {
    if (!playing_) return;
    const VoiceSettings current = settings();
    const double now = AudioDevice::dspTime();
    if (now > positionTime_) {
        position_ += (now - positionTime_) * current.pitch * audioSampleRate;
        positionTime_ = now;
    }
    const auto length = static_cast<double>(played_.frames());
    if (loop) position_ = std::fmod(position_, length);

    if (voice_) {
        if (voice_->update(current)) {
            // Heard from its start, not while a scheduled start waits.
            if (outputAudioMixerGroup && current.gain > 0 && position_ > 0) outputAudioMixerGroup->markHeard(now);
            return;
        }
        // A loop stops by itself only when a stall let it run out before it was switched to looping.
        if (!loop) return stop();
    }
    if (position_ >= length) return stop();
    if (const double delay = positionTime_ - now; delay <= lookAhead) {
        voice_ = Voice::start(played_, current, static_cast<int>(position_), delay);
    }
}

void AudioReverbFilter::setReverbPreset(AudioReverbPreset preset) {
    reverbPreset_ = preset;
    if (isActiveAndEnabled()) AudioDevice::setReverb(preset);
}

} // namespace kestrum
