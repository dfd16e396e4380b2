#pragma once

#include <memory>
#include <span>

#include "platform/engine/audio/sound_recipe.h"

namespace kestrum {

enum class AudioReverbPreset { Off, Generic, Room, Hallway, Cave, Arena, Hangar, Forest, City, Underwater };
QEL_ENUM_NAMES(AudioReverbPreset, Off, Generic, Room, Hallway, Cave, Arena, Hangar, Forest, City, Underwater)

/// The sound output. Until it is opened, and where there is none, sources keep their time in silence. Every voice is
/// mixed in floating point and the sum passes a `MasterLimiter`, so that however many play at once the output does not
/// clip; the limiter's look-ahead delays all of it by 2 ms.
class AudioDevice {
public:
    /// Opens the system's output, in stereo; false when there is none.
    static bool open();
    /// Opens a mono output that makes samples only when `render` asks for them.
    static bool openLoopback();
    static void close();

    /// The next `count` samples of the loopback output, limited as the system's output would be.
    static Samples render(int count);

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
    bool loop = false;
};

/// One clip sounding on the device, for `AudioSource`. It falls silent when it is destroyed.
class Voice {
public:
    /// Starts at sample `offset` after `delay` seconds. Null when no output is open or all its voices are busy.
    static std::unique_ptr<Voice> start(const std::shared_ptr<const Samples>& samples, const VoiceSettings& settings,
                                        int offset, double delay);
    ~Voice();

    /// Applies `settings` and tells whether the voice still sounds.
    bool update(const VoiceSettings& settings);

private:
    struct State;
    explicit Voice(std::unique_ptr<State> state);

    std::unique_ptr<State> state_;
};

} // namespace kestrum
