#pragma once

#include <span>
#include <vector>

#include "platform/engine/audio/k_weighting.h"

namespace kestrum {

/// Holds the output at or under a programme loudness, as broadcast meters weigh it (`KWeighting`):
/// the weighted mean square of the last seconds sets a gain that only ever turns down, gliding a few decibels a
/// second, so that a busy fight and a quiet menu come out alike loud and a quiet passage is left as it is. It comes
/// before the master limiter, which still catches the peaks.
class ProgrammeLeveler {
public:
    struct Settings {
        /// LUFS that the output is held at or under.
        float targetLufs = -16;
        /// The time constant of the running loudness, in seconds.
        float windowSeconds = 3;
        /// How fast the gain falls towards what the loudness asks, and rises back, in decibels a second.
        float fallDecibelsPerSecond = 3, riseDecibelsPerSecond = 1;
        /// The most it turns down.
        float mostCutDecibels = 12;
    };

    /// Throws `ArgumentException` for fewer than one channel, a rate below one or settings that make no sense.
    ProgrammeLeveler(int channels, int sampleRate, const Settings& settings);

    /// Levels interleaved frames in place; samples in full scale units.
    void process(std::span<float> samples);
    /// In decibels, 0 or less, as applied to the last frame.
    float gainDecibels() const { return gainDecibels_; }
    /// LUFS of the running loudness, before the gain.
    float loudness() const;

private:
    int channels_;
    Settings settings_;
    double smoothing_;
    float fallPerFrame_, risePerFrame_;
    /// One for each channel.
    std::vector<KWeighting> weighting_;
    double meanSquare_ = 0;
    float gainDecibels_ = 0;
    float gain_ = 1;
};

} // namespace kestrum
