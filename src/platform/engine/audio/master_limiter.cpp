/*
 * Turns interleaved frames down to keep them under a ceiling. The constructor checks the settings
 * and converts them to linear levels and a window in frames. For each frame `requiredGain` tells
 * what its loudest channel needs; that gain is held, averaged over the window and applied to the
 * frame that leaves the delay line. `required_`, `held_` and `delayed_` are rings that share one
 * slot index, and their state carries over between calls, so a stream may come in blocks of any
 * number of whole frames.
 */
#include "platform/engine/audio/master_limiter.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/base.h"

namespace kestrum {
namespace {

constexpr float longestLookAheadSeconds = 0.1f;
constexpr float quietestCeilingDecibels = -60;

float decibelsOf(float level) { return 20 * std::log10(level); }
float levelOf(float decibels) { return std::pow(10.f, decibels / 20); }

} // namespace

MasterLimiter::MasterLimiter(int channels, int sampleRate, const Settings& settings) : channels_(channels) {
    if (channels < 1 || sampleRate < 1) fail<ArgumentException>("A limiter needs a channel and a sample rate.");
    // Negated comparisons also refuse NaN.
    if (!(settings.ceilingDecibels <= 0 && settings.ceilingDecibels >= quietestCeilingDecibels))
        fail<ArgumentException>("The ceiling {0} dB is not between {1} and 0 dB.", settings.ceilingDecibels,
                                quietestCeilingDecibels);
    if (!(settings.kneeDecibels >= 0 && settings.kneeDecibels <= -quietestCeilingDecibels))
        fail<ArgumentException>("The knee {0} dB is not between 0 and {1} dB.", settings.kneeDecibels,
                                -quietestCeilingDecibels);
    if (!(settings.lookAheadSeconds >= 0 && settings.lookAheadSeconds <= longestLookAheadSeconds))
        fail<ArgumentException>("The look-ahead {0} s is not between 0 and {1} s.", settings.lookAheadSeconds,
                                longestLookAheadSeconds);
    if (!(settings.releaseSeconds > 0)) fail<ArgumentException>("The release must last a while.");

    // At least one frame, as the rings are indexed modulo the window. At 48000 Hz, 0.002 s gives
    // 96 frames and a latency of 95; a look-ahead of 0 gives one frame and no delay.
    window_ = std::max(1, static_cast<int>(std::lround(settings.lookAheadSeconds * static_cast<float>(sampleRate))));
    ceiling_ = levelOf(settings.ceilingDecibels);
    kneeDecibels_ = settings.kneeDecibels;
    kneeStart_ = levelOf(settings.ceilingDecibels - settings.kneeDecibels);
    // The factor by which the gain's distance from 1 shrinks each frame: after `releaseSeconds`, a
    // gain of 0.5 is back at 1 - 0.5 / e, about 0.82.
    release_ = std::exp(-1 / (settings.releaseSeconds * static_cast<float>(sampleRate)));
    delayed_.assign(static_cast<std::size_t>(window_) * static_cast<std::size_t>(channels_), 0.f);
    required_.assign(static_cast<std::size_t>(window_), 1.f);
    minima_.assign(static_cast<std::size_t>(window_), 0);
    held_.assign(static_cast<std::size_t>(window_), 1.f);
    // Must equal the sum of `held_`, which starts as all ones, because it is only adjusted by
    // differences from here on.
    heldSum_ = window_;
}

float MasterLimiter::requiredGain(float level) const {
    if (!(level > kneeStart_)) return 1;
    // Without a knee, `kneeStart_` is the ceiling itself, so a ceiling of 0.5 and a level of 0.8
    // give a gain of 0.625.
    if (kneeDecibels_ == 0) return ceiling_ / level;
    // A soft knee of infinite ratio, twice `kneeDecibels_` wide: the output level rises ever more slowly from the
    // knee's start and meets the ceiling `kneeDecibels_` above it, where it stays.
    const float over = decibelsOf(level / kneeStart_);
    // With a knee of 4 dB, a level 4 dB over the start is reduced by 16 / 16 = 1 dB. At 8 dB over,
    // both branches give 4 dB, so the curve has no step there.
    const float reduction = over >= 2 * kneeDecibels_ ? over - kneeDecibels_ : over * over / (4 * kneeDecibels_);
    return levelOf(-reduction);
}

void MasterLimiter::processFrame(float* frame) {
    float level = 0;
    for (int c = 0; c < channels_; ++c) {
        // `std::clamp` hands NaN through, so the clamp at the end would not stop it.
        if (!std::isfinite(frame[c])) frame[c] = 0;
        level = std::max(level, std::abs(frame[c]));
    }
    const float required = requiredGain(level);
    const auto window = static_cast<std::size_t>(window_);
    const auto slot = static_cast<std::size_t>(frame_ % window_);

    // The lowest required gain of the last `window_` frames, from a queue of rising gains.
    while (minimaCount_ > 0 &&
           required_[static_cast<std::size_t>(minima_[(minimaHead_ + minimaCount_ - 1) % window] % window_)] >=
               required)
        --minimaCount_;
    required_[slot] = required;
    minima_[(minimaHead_ + minimaCount_++) % window] = frame_;
    if (minima_[minimaHead_] <= frame_ - window_) {
        minimaHead_ = (minimaHead_ + 1) % window;
        --minimaCount_;
    }
    const float lowest = required_[static_cast<std::size_t>(minima_[minimaHead_] % window_)];

    // Falls at once to what the window needs and recovers slowly; the mean over the window then turns the fall into a
    // ramp that is finished when the loud frame comes out, since every gain it averages already allows for it.
    hold_ = std::min(lowest, 1 - (1 - hold_) * release_);
    // `held_[slot]` still has the gain from `window_` frames ago, which leaves the sum before the
    // next line overwrites it.
    heldSum_ += static_cast<double>(hold_) - held_[slot];
    held_[slot] = hold_;
    // The cap keeps rounding in the running sum from lifting the gain above 1.
    gain_ = std::min(1.f, static_cast<float>(heldSum_ / window_));
    lowestGain_ = std::min(lowestGain_, gain_);

    float* in = &delayed_[slot * static_cast<std::size_t>(channels_)];
    std::copy_n(frame, channels_, in);
    // The slot after the newest is the oldest, written `window_` - 1 frames ago. With a window of
    // one it is the slot just filled, so the copy in has to come first.
    const float* out = &delayed_[(slot + 1) % window * static_cast<std::size_t>(channels_)];
    // Bounds the sample by itself, whatever the averaged gain came to.
    for (int c = 0; c < channels_; ++c) frame[c] = std::clamp(out[c] * gain_, -ceiling_, ceiling_);
    ++frame_;
}

void MasterLimiter::process(std::span<float> samples) {
    if (samples.size() % static_cast<std::size_t>(channels_) != 0)
        fail<ArgumentException>("{0} samples are not whole frames of {1} channels.", samples.size(), channels_);
    for (std::size_t i = 0; i < samples.size(); i += static_cast<std::size_t>(channels_)) processFrame(&samples[i]);
}

void MasterLimiter::process(std::span<float> samples, std::span<std::int16_t> out) {
    if (out.size() != samples.size()) fail<ArgumentException>("The output holds another number of samples.");
    process(samples);
    // `samples` has been limited in place by now, so the caller's buffer changes too. Scaling by
    // `INT16_MAX` maps -1 to -32767, and -32768 does not occur.
    std::ranges::transform(samples, out.begin(), [](float sample) {
        return static_cast<std::int16_t>(std::lround(std::clamp(sample, -1.f, 1.f) * INT16_MAX));
    });
}

} // namespace kestrum
