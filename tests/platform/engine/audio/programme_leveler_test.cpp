#include "platform/engine/audio/programme_leveler.h"

#include <cmath>
#include <numbers>

#include <gmock/gmock.h>

#include "platform/engine/audio/sound_recipe.h"
#include "platform/engine/base.h"

namespace kestrum {
namespace {

constexpr int rate = audioSampleRate;

/// `seconds` of a 997 Hz sine in both channels, which K-weighting leaves as it is: at full scale it reads 0 LUFS.
std::vector<float> tone(double lufs, double seconds) {
    const double level = std::pow(10, lufs / 20);
    std::vector<float> samples(2 * static_cast<std::size_t>(seconds * rate));
    for (std::size_t i = 0; i < samples.size() / 2; ++i)
        samples[2 * i] = samples[2 * i + 1] =
            static_cast<float>(level * std::sin(2 * std::numbers::pi * 997 * static_cast<double>(i) / rate));
    return samples;
}

/// Decibels of the last second's mean square, full scale 0 dB.
double lastSecond(std::span<const float> samples) {
    double energy = 0;
    const auto frames = static_cast<std::size_t>(rate);
    for (std::size_t i = samples.size() - 2 * frames; i < samples.size(); ++i)
        energy += double{samples[i]} * samples[i];
    return 10 * std::log10(energy / static_cast<double>(2 * frames));
}

TEST(ProgrammeLeveler, TurnsALoudProgrammeDownToItsTargetAndLeavesAQuietOneAlone) {
    // 8 dB over the target: down to it within a few seconds, at the speed it falls.
    ProgrammeLeveler leveler(2, rate, {});
    const auto loudIn = tone(-8, 12);
    auto loud = loudIn;
    leveler.process(loud);
    EXPECT_NEAR(leveler.loudness(), -8, 0.3) << "read before the gain";
    EXPECT_NEAR(leveler.gainDecibels(), -8, 0.3);
    EXPECT_NEAR(lastSecond(loud) - lastSecond(loudIn), -8, 0.3);

    // Then a quiet one: the gain rises back to 0 and no further, and what leaves is what came.
    const auto quietIn = tone(-24, 12);
    auto quiet = quietIn;
    leveler.process(quiet);
    EXPECT_EQ(leveler.gainDecibels(), 0);
    EXPECT_EQ(std::vector(quiet.end() - rate, quiet.end()), std::vector(quietIn.end() - rate, quietIn.end()));
}

TEST(ProgrammeLeveler, GlidesAtItsSpeedAndCutsNoMoreThanItsMost) {
    ProgrammeLeveler leveler(2, rate, {.mostCutDecibels = 6});
    auto burst = tone(0, 1);
    leveler.process(burst);
    // One second at 3 dB a second, while the running loudness climbs.
    EXPECT_LE(leveler.gainDecibels(), -1);
    EXPECT_GE(leveler.gainDecibels(), -3.1);
    auto held = tone(0, 10);
    leveler.process(held);
    EXPECT_NEAR(leveler.gainDecibels(), -6, 1e-4);
}

TEST(ProgrammeLeveler, RefusesSettingsThatMakeNoSense) {
    EXPECT_THROW(ProgrammeLeveler(0, rate, {}), ArgumentException);
    EXPECT_THROW(ProgrammeLeveler(2, rate, {.targetLufs = 3}), ArgumentException);
    EXPECT_THROW(ProgrammeLeveler(2, rate, {.windowSeconds = 0}), ArgumentException);
    EXPECT_THROW(ProgrammeLeveler(2, rate, {.fallDecibelsPerSecond = NAN}), ArgumentException);
}

} // namespace
} // namespace kestrum
