/*
 * Measures a whole programme of interleaved samples. One pass gathers weighted power per 100 ms,
 * from which silence, momentary and integrated loudness follow; a second pass over the unweighted
 * samples looks for the true peak, and stereo also gets a correlation. Filters start fresh in each
 * call, and only the table of oversampling taps is kept between calls.
 */
#include "loudness_meter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <numeric>

#include "platform/engine/audio/k_weighting.h"
#include "platform/engine/audio/sound_recipe.h"

namespace game {
namespace {

constexpr double fullScale = 32768;
constexpr double rate = kestrum::audioSampleRate;

double lufs(double meanSquare) { return meanSquare > 0 ? -0.691 + 10 * std::log10(meanSquare) : -120; }

/// Windowed sinc taps that make three of every four samples at four times the rate.
std::array<std::array<double, 12>, 4> oversamplingTaps() {
    std::array<std::array<double, 12>, 4> taps{};
    for (int phase = 0; phase < 4; ++phase) {
        for (int tap = 0; tap < 12; ++tap) {
            // From the sample at `tap` (the sixth is the one at hand) to the point a quarter of `phase` after it.
            const double t = phase / 4.0 + 5 - tap;
            // Only phase 0 at tap 5 gives a `t` of zero, where the quotient would be 0/0. Half a
            // sample on, phase 2 at tap 5 gives 0.637, which the window brings to 0.627.
            const double sinc = t == 0 ? 1 : std::sin(std::numbers::pi * t) / (std::numbers::pi * t);
            const double window = 0.5 + 0.5 * std::cos(std::numbers::pi * t / 6.5);
            taps[phase][tap] = sinc * window;
        }
    }
    return taps;
}

} // namespace

double correlationOf(std::span<const std::int16_t> stereo) {
    double lr = 0, ll = 0, rr = 0, l = 0, r = 0;
    const std::size_t frames = stereo.size() / 2;
    for (std::size_t i = 0; i < frames; ++i) {
        const double left = stereo[2 * i], right = stereo[2 * i + 1];
        lr += left * right;
        ll += left * left;
        rr += right * right;
        l += left;
        r += right;
    }
    if (frames == 0) return 1;
    const auto n = static_cast<double>(frames);
    // The means are taken out after the single pass. All three figures are still `n` times too
    // large, which cancels in the quotient.
    const double covariance = lr - l * r / n, left = ll - l * l / n, right = rr - r * r / n;
    return left > 0 && right > 0 ? covariance / std::sqrt(left * right) : 1;
}

// `channels` must be at least 1, as the sample count is divided by it.
ProgrammeMeasures measureProgramme(std::span<const std::int16_t> samples, int channels) {
    ProgrammeMeasures measures;
    const auto width = static_cast<std::size_t>(channels);
    const std::size_t frames = samples.size() / width;

    // The weighted power of each 100 ms, summed over the channels.
    constexpr auto tenth = static_cast<std::size_t>(rate / 10);
    // Whole tenths only: a shorter remainder at the end counts for neither loudness nor silence.
    std::vector<double> power(frames / tenth);
    // Each channel needs its own filter, since the filter's memory must follow one signal from
    // block to block.
    std::vector<kestrum::KWeighting> filters(width, kestrum::KWeighting(rate));
    std::size_t silent = 0;
    for (std::size_t block = 0; block < power.size(); ++block) {
        double raw = 0;
        for (std::size_t i = block * tenth; i < (block + 1) * tenth; ++i) {
            for (std::size_t channel = 0; channel < width; ++channel) {
                const double x = samples[i * width + channel] / fullScale;
                const double y = filters[channel](x);
                power[block] += y * y;
                raw += x * x;
            }
        }
        power[block] /= tenth;
        silent += std::sqrt(raw / static_cast<double>(tenth * width)) < 1e-6;
    }
    measures.silence = power.empty() ? 0 : static_cast<double>(silent) / static_cast<double>(power.size());

    std::vector<double> blocks;
    // Each block averages four neighbouring tenths, so one second gives 7 blocks, and under 400 ms
    // gives none and leaves `integrated` at its default.
    for (std::size_t i = 3; i < power.size(); ++i)
        blocks.push_back((power[i - 3] + power[i - 2] + power[i - 1] + power[i]) / 4);
    for (const double block : blocks) measures.momentary.push_back(lufs(block));
    // Averages power, not decibels, over the blocks above the gate; 0 means that none passed.
    const auto gatedMean = [&](double gate) {
        double sum = 0;
        int count = 0;
        for (const double block : blocks) {
            if (lufs(block) > gate) {
                sum += block;
                ++count;
            }
        }
        return count > 0 ? sum / count : 0.0;
    };
    const double ungated = gatedMean(-70);
    // The second gate hangs on the first mean: if that is -20 LUFS, only blocks above -30 count.
    if (ungated > 0) measures.integrated = lufs(gatedMean(lufs(ungated) - 10));

    static const auto taps = oversamplingTaps();
    double peak = 0;
    for (std::size_t channel = 0; channel < width; ++channel) {
        for (std::size_t i = 0; i < frames; ++i) {
            const double here = std::abs(samples[i * width + channel] / fullScale);
            peak = std::max(peak, here);
            // Between two samples the wave rises at most a few decibels over them.
            if (i < 5 || i + 7 > frames ||
                std::max(here, std::abs(samples[(i + 1) * width + channel] / fullScale)) < peak / 2)
                continue;
            // The taps reach from five samples back to six ahead, which the range check above
            // keeps inside the clip. Places where both neighbouring samples lie under half the
            // peak so far are skipped to save work.
            for (const auto& phase : taps) {
                double between = 0;
                for (std::size_t tap = 0; tap < phase.size(); ++tap)
                    between += phase[tap] * samples[(i + tap - 5) * width + channel];
                peak = std::max(peak, std::abs(between / fullScale));
            }
        }
    }
    measures.truePeak = peak > 0 ? 20 * std::log10(peak) : -120;
    measures.correlation = channels == 2 ? correlationOf(samples) : 1;
    return measures;
}

} // namespace game
