/*
 * Feeds synthetic sines, lone peaks and invalid input through MasterLimiter and checks the
 * delayed, scaled result. Processing happens in place, so the tests keep the input and compare
 * output frame i with input frame i minus the latency. The limiter carries its gain and delay from
 * call to call, so tests that need a clean state build their own. The last test goes through the
 * audio device and the frame loop instead, whose state is global and is reset around it.
 */
#include "platform/engine/audio/master_limiter.h"

#include <cmath>
#include <numbers>
#include <ranges>

#include <gmock/gmock.h>

#include "platform/engine/audio/audio_source.h"
#include "platform/engine/loop/frame_loop.h"
#include "platform/engine/scene/node.h"

namespace kestrum {
namespace {

constexpr int rate = audioSampleRate;

// One channel, starting at phase zero, so two sines of equal pitch stay in step whatever their
// levels. The phase is worked out in double and narrowed at the end, which keeps long runs
// accurate.
std::vector<float> sine(float level, float hertz, int frames) {
    std::vector<float> samples(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i)
        samples[i] = level * static_cast<float>(std::sin(2 * std::numbers::pi * hertz * i / rate));
    return samples;
}

// Gives 0 for an empty span. A NaN is passed over, because std::max keeps its first argument when
// the comparison fails, so this can't show that samples are finite.
float peakOf(std::span<const float> samples) {
    float peak = 0;
    for (const float sample : samples) peak = std::max(peak, std::abs(sample));
    return peak;
}

TEST(MasterLimiter, QuietSoundOnlyComesLater) {
    MasterLimiter limiter(1, rate);
    const auto in = sine(0.5f, 440, rate / 4);
    auto out = in;
    limiter.process(out);
    const auto lag = static_cast<std::size_t>(limiter.latency());
    ASSERT_GT(lag, 0u);
    for (std::size_t i = 0; i < lag; ++i) EXPECT_EQ(out[i], 0) << i;
    // Exact equality holds because below the knee the gain is exactly 1, which leaves the samples'
    // bits alone. ASSERT stops at the first mismatch instead of reporting thousands.
    for (std::size_t i = lag; i < out.size(); ++i) ASSERT_EQ(out[i], in[i - lag]) << i;
    EXPECT_EQ(limiter.lowestGain(), 1);
}

TEST(MasterLimiter, LoudSoundBendsUnderTheCeilingAlongTheKnee) {
    // Steady tones: the output peak rises with the input but slower and slower, and never passes the ceiling.
    const MasterLimiter::Settings settings;
    // Decibels to amplitude is 10^(dB / 20): a knee starting at -6 dB would start at about 0.5.
    const float kneeStart = std::pow(10.f, (settings.ceilingDecibels - settings.kneeDecibels) / 20);
    float previous = 0;
    // The levels must stay in rising order, since each peak is compared with the one before it.
    for (const float level : {0.9f * kneeStart, 1.1f * kneeStart, 0.8f, 1.f, 1.4f, 3.f, 20.f}) {
        MasterLimiter limiter(1, rate, settings);
        auto samples = sine(level, 220, rate / 2);
        limiter.process(samples);
        // The second half of the half second, when the delay's silence and the first reaction to
        // the tone are over.
        const float peak = peakOf(std::span(samples).last(rate / 4));
        EXPECT_LE(peak, limiter.ceiling()) << level;
        // Past the knee's end the output stays at the ceiling.
        EXPECT_TRUE(level < 1.4f ? peak > previous : peak >= previous) << level << ": " << peak;
        EXPECT_LE(peak, level) << level;
        if (level < kneeStart) {
            EXPECT_NEAR(peak, level, 1e-4) << level;
        } else if (level >= 3) {
            EXPECT_NEAR(peak, limiter.ceiling(), 0.01) << level;
        }
        previous = peak;
    }
}

TEST(MasterLimiter, ASuddenPeakIsCaughtAndTheGainComesBack) {
    MasterLimiter limiter(1, rate);
    std::vector<float> samples(static_cast<std::size_t>(rate), 0.f);
    std::ranges::copy(sine(0.3f, 330, rate), samples.begin());
    // Two neighbouring frames of opposite sign: the limiter has to go by magnitude, and the first
    // needs a gain of at most ceiling / 8.
    samples[rate / 10] = 8;
    samples[rate / 10 + 1] = -6;
    limiter.process(samples);
    EXPECT_LE(peakOf(samples), limiter.ceiling());
    EXPECT_LT(limiter.lowestGain(), limiter.ceiling() / 8 + 1e-3f);
    // 0.08 s of release, so well within half a second the tone is back at its level.
    EXPECT_NEAR(peakOf(std::span(samples).last(rate / 4)), 0.3f, 0.003f);
    EXPECT_GT(limiter.gain(), 0.99f);
}

// With no release to speak of, two loud frames in a row, the first the louder: the second still comes out scaled by
// the gain that allows for it, where the first has left the window, and is not cut off at the ceiling.
TEST(MasterLimiter, TheFrameAfterALouderOneIsScaledDownAndNotCutOff) {
    // At 1000 frames a second the look-aheads are a few frames long: 0.003 s is 3 frames, 0.032 s
    // is 32.
    constexpr int slowRate = 1000;
    for (const float lookAhead : {0.003f, 0.005f, 0.01f, 0.032f}) {
        MasterLimiter limiter(1, slowRate, {.lookAheadSeconds = lookAhead, .releaseSeconds = 1e-6f});
        const int lag = limiter.latency();
        std::vector<float> in(static_cast<std::size_t>(4 * lag + 8), 0.f);
        in[1] = 8;
        in[2] = -6;
        for (std::size_t i = 0; i < in.size(); ++i) {
            float sample = in[i];
            // One frame a call, so that gain() afterwards is the gain this very frame was given.
            limiter.process(std::span(&sample, 1));
            // Before this, i - lag would wrap around, being unsigned.
            if (i < static_cast<std::size_t>(lag)) continue;
            EXPECT_NEAR(sample, in[i - lag] * limiter.gain(), 1e-5f) << "frame " << i << " of a window of " << lag + 1;
            EXPECT_LE(std::abs(sample), limiter.ceiling());
        }
    }
}

TEST(MasterLimiter, ChannelsShareOneGain) {
    MasterLimiter limiter(2, rate);
    const auto left = sine(4, 200, rate / 4), right = sine(0.2f, 200, rate / 4);
    std::vector<float> frames;
    for (std::size_t i = 0; i < left.size(); ++i) frames.insert(frames.end(), {left[i], right[i]});
    limiter.process(frames);
    const auto lag = static_cast<std::size_t>(limiter.latency());
    for (std::size_t i = rate / 8; i < left.size(); i += 37) {
        // Near a zero crossing the quotients below would divide by almost nothing. At 0.5 on the
        // left, the right channel is at 0.025.
        if (std::abs(left[i - lag]) < 0.5f) continue;
        EXPECT_NEAR(frames[2 * i] / left[i - lag], frames[2 * i + 1] / right[i - lag], 1e-4) << i;
    }
    EXPECT_LE(peakOf(frames), limiter.ceiling());
}

TEST(MasterLimiter, NonsenseIsRefused) {
    for (const MasterLimiter::Settings& settings : {MasterLimiter::Settings{.ceilingDecibels = 1},
                                                    {.ceilingDecibels = NAN},
                                                    {.kneeDecibels = -1},
                                                    {.lookAheadSeconds = 1},
                                                    {.releaseSeconds = 0}}) {
        EXPECT_THROW(MasterLimiter(1, rate, settings), ArgumentException);
    }
    EXPECT_THROW(MasterLimiter(0, rate), ArgumentException);
    MasterLimiter stereo(2, rate);
    // Three samples are no whole number of stereo frames.
    std::vector<float> odd(3, 0.f);
    EXPECT_THROW(stereo.process(odd), ArgumentException);

    std::vector<float> broken{NAN, INFINITY, 0.5f, 0.5f};
    stereo.process(broken);
    for (const float sample : broken) EXPECT_TRUE(std::isfinite(sample));
}

TEST(MasterLimiter, ManyLoudVoicesDoNotClipTheOutput) {
    FrameLoop::reset();
    ASSERT_TRUE(AudioDevice::openLoopback());
    const auto clip = create<AudioClip>(synthesise(
        {.layers = {{.wave = Waveform::Square, .duration = 0.5f, .pitch = {110}, .decay = 0}}, .peak = 0.7f}));
    std::vector<Handle<AudioSource>> sources;
    for (int i = 0; i < 12; ++i) {
        sources.push_back(SceneNode::create("Speaker")->addComponent<AudioSource>());
        sources.back()->clip = clip;
        sources.back()->play();
    }
    FrameLoop::step();
    const Samples heard = AudioDevice::render(rate / 4);
    // std::abs works on the sample promoted to int, so -32768 gives 32768 without overflow.
    const auto loudest = std::ranges::max(heard | std::views::transform([](std::int16_t s) { return std::abs(s); }));
    // Built from the device's own settings, so the bound follows them if they change, and scaled
    // to 16-bit samples.
    const double ceiling = MasterLimiter(1, rate, AudioDevice::limiting).ceiling() * INT16_MAX;
    EXPECT_LE(loudest, std::lround(ceiling));
    // Without a lower bound, silence would pass too. Twelve voices in step would add up to 8.4
    // times full scale.
    EXPECT_GT(loudest, 0.95 * ceiling) << "twelve voices at 0.7 are loud";
    AudioDevice::close();
    FrameLoop::reset();
}

} // namespace
} // namespace kestrum
