/*
 * Measures the weighted loudness of the programme and turns the whole signal down when it exceeds
 * the target. Every frame feeds a running mean square; at intervals `process` compares its
 * loudness with the target and moves the gain a limited step towards the difference. The
 * measurement is taken before the gain, so the cut does not feed back into it.
 */
#include "platform/engine/audio/programme_leveler.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/base.h"

namespace kestrum {
namespace {

/// The gain is worked out anew every this many frames, and held between.
constexpr int framesPerStep = 32;

} // namespace

ProgrammeLeveler::ProgrammeLeveler(int channels, int sampleRate, const Settings& settings)
    : channels_(channels), settings_(settings) {
    if (channels < 1 || sampleRate < 1) fail<ArgumentException>("A leveler needs a channel and a sample rate.");
    // Negated comparisons also refuse NaN.
    if (!(settings.targetLufs <= 0 && settings.windowSeconds > 0 && settings.fallDecibelsPerSecond > 0 &&
          settings.riseDecibelsPerSecond > 0 && settings.mostCutDecibels >= 0))
        fail<ArgumentException>("A leveler's target is at most 0 LUFS, and its window and speeds are positive.");
    const double rate = sampleRate;
    smoothing_ = 1 - std::exp(-1 / (settings.windowSeconds * rate));
    // Decibels for one step of `framesPerStep` frames: 3 dB a second at 48000 Hz makes 0.002 dB.
    fallPerFrame_ = static_cast<float>(settings.fallDecibelsPerSecond * framesPerStep / rate);
    risePerFrame_ = static_cast<float>(settings.riseDecibelsPerSecond * framesPerStep / rate);
    weighting_.assign(static_cast<std::size_t>(channels), KWeighting(rate));
}

float ProgrammeLeveler::loudness() const {
    // The logarithm of zero is minus infinity, so silence reports a finite -120 instead.
    return meanSquare_ > 0 ? static_cast<float>(-0.691 + 10 * std::log10(meanSquare_)) : -120.f;
}

void ProgrammeLeveler::process(std::span<float> samples) {
    const auto frames = samples.size() / static_cast<std::size_t>(channels_);
    for (std::size_t frame = 0; frame < frames; ++frame) {
        float* values = samples.data() + frame * static_cast<std::size_t>(channels_);
        double energy = 0;
        for (int channel = 0; channel < channels_; ++channel) {
            const double weighted = weighting_[static_cast<std::size_t>(channel)](values[channel]);
            // Channels add up rather than average, so the same tone on two channels reads 3 dB
            // louder than on one.
            energy += weighted * weighted;
        }
        meanSquare_ += smoothing_ * (energy - meanSquare_);
        if (frame % framesPerStep == 0) {
            // With a target of -16 and a cut of at most 12, a loudness of -10 asks for -6 dB, 0
            // asks for -12, and -20 asks for 0, as quiet sound is not raised.
            const float wanted = std::clamp(settings_.targetLufs - loudness(), -settings_.mostCutDecibels, 0.f);
            // The inner `std::max` and `std::min` stop the glide at `wanted`, so it does not
            // overshoot.
            gainDecibels_ = wanted < gainDecibels_ ? std::max(wanted, gainDecibels_ - fallPerFrame_)
                                                   : std::min(wanted, gainDecibels_ + risePerFrame_);
            gain_ = std::pow(10.f, gainDecibels_ / 20);
        }
        // Scales the unweighted samples; the weighting serves only the measurement.
        for (int channel = 0; channel < channels_; ++channel) values[channel] *= gain_;
    }
}

} // namespace kestrum
