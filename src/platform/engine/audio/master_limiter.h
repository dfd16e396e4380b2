#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace kestrum {

/// The last stage of the output: a look-ahead peak limiter with a soft knee. Quiet sound passes unchanged but for its
/// delay; louder sound is turned down smoothly, and nothing leaves it above `ceiling`, however many voices add up.
/// All channels of a frame share one gain, so a stereo picture does not shift.
class MasterLimiter {
public:
    struct Settings {
        /// The loudest a sample may leave, in decibels below full scale.
        float ceilingDecibels = -1;
        /// Turning down begins this many decibels below the ceiling, gently at first.
        float kneeDecibels = 4;
        /// How far ahead it looks, so that the gain is down before a peak arrives. It is also the delay it adds.
        float lookAheadSeconds = 0.002f;
        /// How long the gain takes to come most of the way back (to within 1/e).
        float releaseSeconds = 0.08f;
    };

    /// Throws `ArgumentException` for fewer than one channel, a rate below one or settings that make no sense.
    MasterLimiter(int channels, int sampleRate, const Settings& settings);
    MasterLimiter(int channels, int sampleRate) : MasterLimiter(channels, sampleRate, Settings()) {}

    /// Limits interleaved frames in place. Samples are in full scale units (1 is the loudest a device plays); the
    /// output lags the input by `latency()` frames, and starts with that many frames of silence.
    void process(std::span<float> samples);
    /// As `process`, then rounds each sample to 16 bits.
    void process(std::span<float> samples, std::span<std::int16_t> out);

    /// The frames by which the output lags.
    int latency() const { return window_ - 1; }
    /// The highest sample level that leaves, 0 to 1.
    float ceiling() const { return ceiling_; }
    /// The gain applied to the last frame out, 0 to 1.
    float gain() const { return gain_; }
    /// The lowest gain applied since the last reset; 1 while nothing was turned down.
    float lowestGain() const { return lowestGain_; }
    void resetLowestGain() { lowestGain_ = 1; }

private:
    /// The gain that brings a frame whose loudest sample is `level` under the knee's curve.
    float requiredGain(float level) const;
    void processFrame(float* frame);

    int channels_;
    int window_;
    float ceiling_;
    float kneeStart_, kneeDecibels_;
    float release_;

    /// The frames not yet out, oldest first from `next_`.
    std::vector<float> delayed_;
    /// The required gains of the window, and a rising queue of their indices for the running minimum.
    std::vector<float> required_;
    std::vector<std::int64_t> minima_;
    std::size_t minimaHead_ = 0, minimaCount_ = 0;
    /// The smoothed gains of the window, for a running mean.
    std::vector<float> held_;
    double heldSum_ = 0;
    std::int64_t frame_ = 0;
    float hold_ = 1;
    float gain_ = 1;
    float lowestGain_ = 1;
};

} // namespace kestrum
