#pragma once

#include "platform/engine/audio/audio_clip.h"
#include "platform/engine/audio/audio_device.h"
#include "platform/engine/audio/audio_mixer.h"
#include "platform/engine/scene/component.h"

namespace kestrum {

/// Plays one clip at a time, with no regard to where its node is: `panStereo` places it. Changes to the fields, but for
/// `clip`, are heard by the end of the frame. Disabling it stops it.
class AudioSource : public SceneComponent {
public:
    Handle<AudioClip> clip;
    /// None is the master output.
    Handle<AudioMixerGroup> outputAudioMixerGroup;
    /// 0 to 1.
    float volume = 1;
    float pitch = 1;
    /// -1 (the left) to 1 (the right), with equal power.
    float panStereo = 0;
    bool loop = false;
    /// Starts `clip` whenever the source is enabled.
    bool playOnAwake = false;
    QEL_FIELDS(clip, outputAudioMixerGroup, volume, pitch, panStereo, loop, playOnAwake)

    /// From the start, or from where it was paused. Without a clip, or while disabled, nothing plays.
    void play() { playScheduled(AudioDevice::dspTime()); }
    /// Starts at that moment of `AudioDevice::dspTime`, exact to the sample.
    void playScheduled(double dspTime);
    /// Also cancels a scheduled start.
    void pause();
    /// Stops it, and has the next `play` start `seconds` (at pitch 1) into `clip`.
    void setTime(float seconds);
    void stop();

    /// True from the call that starts or schedules it until the clip has ended.
    bool isPlaying() const { return playing_; }

private:
    void onEnable() override;
    void onDisable() override { stop(); }
    void lateUpdate() override { advance(); }

    VoiceSettings settings() const;
    void advance();

    /// What plays: the clip's samples for the output, picked as it starts.
    void take(const AudioClip& played);

    VoiceClip played_;
    std::unique_ptr<Voice> voice_;
    /// The sample that sounds at `positionTime_`, which lies ahead while a start is scheduled.
    double position_ = 0;
    double positionTime_ = 0;
    bool playing_ = false;
};

/// Marks the node that hears. Sound is not placed in space (only panned), so this is only for scenes to switch between.
class AudioListener : public SceneComponent {};

/// While enabled, gives everything that is heard the echo of a room.
class AudioReverbFilter : public SceneComponent {
public:
    AudioReverbPreset reverbPreset() const { return reverbPreset_; }
    void setReverbPreset(AudioReverbPreset preset);

private:
    void onEnable() override { AudioDevice::setReverb(reverbPreset_); }
    void onDisable() override { AudioDevice::setReverb(AudioReverbPreset::Off); }

    AudioReverbPreset reverbPreset_ = AudioReverbPreset::Off;

public:
    QEL_FIELDS(reverbPreset_)
};

} // namespace kestrum
