#pragma once

#include <memory>
#include <span>

#include "platform/engine/audio/master_limiter.h"
#include "platform/engine/audio/programme_leveler.h"
#include "platform/engine/audio/sound_recipe.h"

namespace kestrum {

enum class AudioReverbPreset { Off, Generic, Room, Hallway, Cave, Arena, Hangar, Forest, City, Underwater };
QEL_ENUM_NAMES(AudioReverbPreset, Off, Generic, Room, Hallway, Cave, Arena, Hangar, Forest, City, Underwater)

/// The sound output. Until it is opened, and where there is none, sources keep their time in silence. Every voice is
/// mixed in floating point and the sum passes a `MasterLimiter`, so that however many play at once the output does not
/// clip; the limiter's look-ahead delays all of it by 2 ms. In stereo a voice is panned with equal power: its left and
/// right gains are the cosine and sine of a quarter turn across the pan, so that it is as loud wherever it stands. A
/// voice that goes while it still sounds fades out over `releaseSeconds` instead of stopping dead.
class AudioDevice {
public:
    static constexpr float releaseSeconds = 0.06f;
    /// The output's limiter stops 1.5 dB under the usual ceiling, as the wave may swing up to that much higher
    /// between two samples than at them: its true peak stays at -1 dBTP or under.
    static constexpr MasterLimiter::Settings limiting{.ceilingDecibels = -2.5f};
    /// The system's output holds the programme at or under -16 LUFS before its limiter, whatever plays; the loopback
    /// renders the groups' own mix unlevelled, so that what measures them sees their levels.
    static constexpr ProgrammeLeveler::Settings leveling{};
    /// Sources that voices may hold at once (a mono voice holds two on a stereo output, one for each side); a voice
    /// that finds none free does not start. An 8-player match held at most 33. As many as the mixer makes room for as
    /// it opens: one more sounding at once makes it take twice the room, 8 MB more, and keep it until it closes.
    static constexpr int sources = 256;

    /// Opens the system's output, in stereo (a mono device hears the two channels summed); false when there is none.
    static bool open();
    /// Opens an output of one or two channels that makes samples only when `render` asks for them.
    static bool openLoopback(int channels = 1);
    static void close();
    /// Of the open output; 0 without one.
    static int channels();

    /// The next `frames` frames of the loopback output, limited as the system's output would be: `frames` samples in
    /// mono, twice as many interleaved left and right in stereo.
    static Samples render(int frames);

    /// The most sources that voices held at once since the output opened, fading ones included; 0 without one.
    static int mostSourcesHeld();

    /// The lowest gain that the master limiter applied since the last call, 0 to 1; 1 while nothing was loud enough.
    static float takeLowestMasterGain();

    /// The audio clock in seconds. It ignores the time scale.
    static double dspTime();
    static void setReverb(AudioReverbPreset preset);
};

/// How a voice sounds; it can change while it plays.
struct VoiceSettings {
    float gain = 1;
    float pitch = 1;
    /// 0 to 1: how much of the treble is taken away.
    float muffle = 0;
    /// -1 is the left, 1 the right; a mono output and a stereo clip ignore it.
    float pan = 0;
    bool loop = false;
};

/// The left and right gains of a voice panned to `pan` (-1 to 1), whose squares sum to 1.
std::pair<float, float> panGains(float pan);

/// What a voice plays: samples held whole, with `channels` interleaved (2 for a clip's left and right), or the sides
/// of a piece of music made as they play.
struct VoiceClip {
    std::shared_ptr<const Samples> samples;
    std::shared_ptr<const SidesAsPlayed> asPlayed;
    int channels = 1;

    /// Its length in frames.
    std::size_t frames() const {
        return asPlayed ? asPlayed->frames() : samples ? samples->size() / static_cast<std::size_t>(channels) : 0;
    }
    explicit operator bool() const { return samples || asPlayed; }
    bool operator==(const VoiceClip&) const = default;
};

/// One clip sounding on the device, for `AudioSource`. It falls silent when it is destroyed.
class Voice {
public:
    /// Starts at frame `offset` after `delay` seconds. A clip's left and right are each heard on their own side of a
    /// stereo output and the pan ignored (a mono output hears them summed). Null when no output is open or all its
    /// voices are busy.
    static std::unique_ptr<Voice> start(const VoiceClip& clip, const VoiceSettings& settings, int offset, double delay);
    ~Voice();

    /// Applies `settings` and tells whether the voice still sounds.
    bool update(const VoiceSettings& settings);

private:
    struct State;
    explicit Voice(std::unique_ptr<State> state);

    std::unique_ptr<State> state_;
};

} // namespace kestrum
