#include "platform/engine/audio/programme_leveler.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/engine/base.h"

namespace kestrum {
namespace {

/// The gain is worked out anew every this many frames, and held between.
constexpr int framesPerStep = 32;

} // namespace

double ProgrammeLeveler::Biquad::operator()(double x) {
    const double y = b0 * x + z1;
    z1 = b1 * x - a1 * y + z2;
    z2 = b2 * x - a2 * y;
    return y;
}

ProgrammeLeveler::ProgrammeLeveler(int channels, int sampleRate, const Settings& settings)
    : channels_(channels), settings_(settings) {
    if (channels < 1 || sampleRate < 1) fail<ArgumentException>("A leveler needs a channel and a sample rate.");
    // Negated comparisons also refuse NaN.
    if (!(settings.targetLufs <= 0 && settings.windowSeconds > 0 && settings.fallDecibelsPerSecond > 0 &&
          settings.riseDecibelsPerSecond > 0 && settings.mostCutDecibels >= 0))
        fail<ArgumentException>("A leveler's target is at most 0 LUFS, and its window and speeds are positive.");
    const double rate = sampleRate;
    smoothing_ = 1 - std::exp(-1 / (settings.windowSeconds * rate));
    fallPerFrame_ = static_cast<float>(settings.fallDecibelsPerSecond * framesPerStep / rate);
    risePerFrame_ = static_cast<float>(settings.riseDecibelsPerSecond * framesPerStep / rate);
    // The two stages of the K-weighting from their analogue prototypes, for any rate: a shelf of +4 dB above about
    // 1.7 kHz, and a high pass at 38 Hz.
    const double shelfK = std::tan(std::numbers::pi * 1681.974450955533 / rate);
    const double shelfQ = 0.7071752369554196;
    const double vh = std::pow(10, 3.999843853973347 / 20), vb = std::pow(vh, 0.4996667741545416);
    const double shelfA0 = 1 + shelfK / shelfQ + shelfK * shelfK;
    const Biquad shelf{(vh + vb * shelfK / shelfQ + shelfK * shelfK) / shelfA0, 2 * (shelfK * shelfK - vh) / shelfA0,
                       (vh - vb * shelfK / shelfQ + shelfK * shelfK) / shelfA0, 2 * (shelfK * shelfK - 1) / shelfA0,
                       (1 - shelfK / shelfQ + shelfK * shelfK) / shelfA0};
    const double passK = std::tan(std::numbers::pi * 38.13547087602444 / rate);
    const double passQ = 0.5003270373238773;
    const double passA0 = 1 + passK / passQ + passK * passK;
    const Biquad pass{1, -2, 1, 2 * (passK * passK - 1) / passA0, (1 - passK / passQ + passK * passK) / passA0};
    weighting_.assign(static_cast<std::size_t>(channels), {shelf, pass});
}

float ProgrammeLeveler::loudness() const {
    return meanSquare_ > 0 ? static_cast<float>(-0.691 + 10 * std::log10(meanSquare_)) : -120.f;
}

void ProgrammeLeveler::process(std::span<float> samples) {
    const auto frames = samples.size() / static_cast<std::size_t>(channels_);
    for (std::size_t frame = 0; frame < frames; ++frame) {
        float* values = samples.data() + frame * static_cast<std::size_t>(channels_);
        double energy = 0;
        for (int channel = 0; channel < channels_; ++channel) {
            auto& [shelf, pass] = weighting_[static_cast<std::size_t>(channel)];
            const double weighted = pass(shelf(values[channel]));
            energy += weighted * weighted;
        }
        meanSquare_ += smoothing_ * (energy - meanSquare_);
        if (frame % framesPerStep == 0) {
            const float wanted = std::clamp(settings_.targetLufs - loudness(), -settings_.mostCutDecibels, 0.f);
            gainDecibels_ = wanted < gainDecibels_ ? std::max(wanted, gainDecibels_ - fallPerFrame_)
                                                   : std::min(wanted, gainDecibels_ + risePerFrame_);
            gain_ = std::pow(10.f, gainDecibels_ / 20);
        }
        for (int channel = 0; channel < channels_; ++channel) values[channel] *= gain_;
    }
}

} // namespace kestrum
