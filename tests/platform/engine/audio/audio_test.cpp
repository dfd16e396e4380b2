#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <ranges>
#include <thread>

#include <gmock/gmock.h>
#include <malloc.h>

#include "platform/engine/audio/audio_source.h"
#include "platform/engine/content/resources.h"
#include "platform/engine/engine.h"
#include "platform/engine/loop/frame_loop.h"
#include "platform/engine/scene/node.h"
#include "platform/engine/support/held_workers.h"
#include "platform/engine/support/sample_correlation.h"
#include "support/eventually.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers' allocator, which takes the place of the heap, tells what it holds.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace kestrum {
namespace {

constexpr int samplesPerFrame = audioSampleRate / 60;

SoundRecipe tone(float hertz, float seconds) {
    return {.layers = {{.duration = seconds, .pitch = {hertz}, .attack = 0, .decay = 0}}, .peak = 0.5f};
}

double peakOf(std::span<const std::int16_t> samples) { return std::ranges::max(samples); }

/// The root mean square of one channel of interleaved samples.
double levelOf(std::span<const std::int16_t> samples, int channel, int channels) {
    double sum = 0;
    std::size_t count = 0;
    for (std::size_t i = static_cast<std::size_t>(channel); i < samples.size();
         i += static_cast<std::size_t>(channels)) {
        sum += static_cast<double>(samples[i]) * samples[i];
        ++count;
    }
    return count == 0 ? 0 : std::sqrt(sum / static_cast<double>(count));
}

/// What the heap holds, blocks mapped on their own included; under the sanitizers, what their allocator holds.
double heapBytes() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return static_cast<double>(__sanitizer_get_current_allocated_bytes());
#else
    const auto info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
#endif
}

double hertzOf(std::span<const std::int16_t> samples) {
    int rises = 0;
    for (std::size_t i = 1; i < samples.size(); ++i) rises += samples[i - 1] < 100 && samples[i] >= 100;
    return rises * double{audioSampleRate} / static_cast<double>(samples.size());
}

TEST(SoundRecipe, TunesPlayTheirNotesOnTheirSteps) {
    const SoundRecipe tune{.layers = {{.duration = 0.5f, .decay = 0, .notes = "A4 . Bb5 -", .step = 0.5f}}};
    const Samples samples = synthesise(tune);
    constexpr std::size_t step = audioSampleRate / 2;
    ASSERT_EQ(samples.size(), 4 * step);
    EXPECT_NEAR(hertzOf(std::span(samples).first(step)), 440, 3);
    EXPECT_EQ(peakOf(std::span(samples).subspan(step, step)), 0);
    EXPECT_NEAR(hertzOf(std::span(samples).last(2 * step)), 932, 3);
    EXPECT_NEAR(peakOf(samples), 0.7 * INT16_MAX, 2);
}

TEST(SoundRecipe, AScorePlaysItsPatternsInTurnAndLoopsOverItsLength) {
    const SoundLayer beep{.duration = 0.4f, .pitch = {440}, .attack = 0, .decay = 0};
    SoundLayer octave = beep;
    octave.pitch = {880};
    octave.volume = 0.01f;
    MusicScore score{.tempo = 120, .stepsPerBeat = 2, .instruments = {{"beep", {beep, octave}}}};
    score.patterns = {
        {"low", {{"beep", "A3 . . ."}}}, {"high", {{"beep", "x . . . . ."}}}, {"tail", {{"beep", ". x"}}}};
    score.sequence = {"low", "high", "tail"};
    // A quarter of a second a step: four, six and two steps.
    EXPECT_FLOAT_EQ(score.seconds(), 3);
    const Samples samples = synthesise({.score = some(score), .peak = 0.5f});
    ASSERT_EQ(samples.size(), 3u * audioSampleRate);
    const auto part = [&](double from, double seconds) {
        return std::span(samples).subspan(static_cast<std::size_t>(from * audioSampleRate),
                                          static_cast<std::size_t>(seconds * audioSampleRate));
    };
    const auto energy = [](std::span<const std::int16_t> samples) {
        double sum = 0;
        for (const auto sample : samples) sum += static_cast<double>(sample) * sample;
        return sum;
    };
    // The whole instrument moves with a note; `x` plays it as it stands.
    EXPECT_NEAR(hertzOf(part(0.2, 0.15)), 220, 10);
    EXPECT_EQ(peakOf(part(0.45, 0.5)), 0);
    EXPECT_NEAR(hertzOf(part(1.05, 0.3)), 440, 10);
    EXPECT_EQ(peakOf(part(1.45, 1.25)), 0);
    // The last note rings past the end, onto the start.
    EXPECT_GT(peakOf(part(2.8, 0.15)), 1000);
    EXPECT_GT(energy(part(0, 0.15)), 1.5 * energy(part(0.2, 0.15)));

    score.sequence = {"low", "bridge"};
    EXPECT_THROW(synthesise({.score = some(score)}), ArgumentException);
    score.sequence = {"low"};
    score.patterns["low"] = {{"drum", "x"}};
    EXPECT_THROW(synthesise({.score = some(score)}), ArgumentException);
}

TEST(SoundRecipe, APannedRecipeIsMadeWithLittleHeldBesideItsSides) {
    // Held chords and a beat over 20 s, with echoes, on both sides. A chord's three notes, 2.45 s each, would take
    // 1.3 MB kept whole.
    const SoundLayer pad{.wave = Waveform::Saw,
                         .pitch = {220},
                         .attack = 0.3f,
                         .lowPass = {1300},
                         .pan = -0.45f,
                         .notes = "A3+C4+E4 - - - - - - - - - - - - - - -",
                         .step = 0.15f,
                         .repeat = 8};
    const SoundLayer kick{.pitch = {150, 48}, .notes = "x . . . x . . .", .step = 0.15f, .repeat = 16};
    SoundLayer hat{.wave = Waveform::Noise, .duration = 0.05f, .highPass = {5000}, .pan = 0.3f, .notes = "x"};
    hat.step = 0.15f;
    hat.repeat = 130;
    const SoundRecipe recipe{.layers = {pad, kick, hat}, .echo = 0.3f, .loopLength = 20};
    const double before = heapBytes();
    std::atomic<bool> made = false;
    double most = before;
    std::thread watcher([&] {
        while (!made) {
            most = std::max(most, heapBytes());
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    const Samples sides = synthesiseSides(recipe);
    made = true;
    watcher.join();
    ASSERT_EQ(sides.size(), std::size_t{2 * 20 * audioSampleRate});
    // Beside them, 4 bytes a frame: the window being mixed and the short notes kept, 0.17 of them. A side's whole mix
    // would double them, and the chord kept whole add 0.37.
    EXPECT_LT(most - before, 1.3 * static_cast<double>(std::span(sides).size_bytes()));
}

/// A piece of music of `seconds`, panned, with echoes, whose last note rings past its end onto its start.
SoundRecipe musicOf(float seconds, float loopLength = 0) {
    const SoundLayer pluck{.wave = Waveform::Saw, .duration = 0.6f, .pitch = {220}, .lowPass = {1800}, .pan = -0.6f};
    const SoundLayer hat{.wave = Waveform::Noise, .duration = 0.05f, .volume = 0.3f, .highPass = {6000}, .pan = 0.4f};
    MusicScore score{.tempo = 120, .stepsPerBeat = 2, .instruments = {{"pluck", {pluck}}, {"hat", {hat}}}};
    // A step of a quarter of a second: a bar is two seconds.
    score.patterns = {{"bar", {{"pluck", "A3 C4 E4 . G3 - A3 E4"}, {"hat", "x x x x x x x x"}}}};
    score.sequence.assign(static_cast<std::size_t>(seconds / 2), "bar");
    return {.score = some(score), .echo = 0.35f, .echoDelay = 0.2f, .loopLength = loopLength};
}

TEST(SoundRecipe, MusicReadAsItPlaysIsItsSidesSampleForSample) {
    // A loop onto whose start its end rings, one longer than what sounds, and a sound that is no loop; each longer
    // than what is kept of its start.
    SoundRecipe single = musicOf(4);
    single.layers = {{.wave = Waveform::Triangle, .duration = 4.5f, .pitch = {330}, .pan = 0.2f}};
    single.score = None;
    for (const SoundRecipe& recipe : {musicOf(6), musicOf(4, 5), single}) {
        const Samples whole = synthesiseSides(recipe);
        const auto sides = std::make_shared<const SidesAsPlayed>(recipe);
        ASSERT_EQ(sides->frames(), whole.size() / 2);
        ASSERT_GT(sides->frames(), 2 * SidesAsPlayed::keptFrames);
        // Read in uneven pieces, twice round and into a third.
        SidesAsPlayed::Reader reader(sides, 0);
        Samples heard;
        for (std::size_t i = 0; heard.size() < 2 * whole.size() + 5000; ++i) {
            Samples piece(2 * (1 + i * 7919 % 30011));
            reader.read(piece);
            heard.insert(heard.end(), piece.begin(), piece.end());
        }
        for (std::size_t round = 0; round < 2; ++round) {
            EXPECT_TRUE(std::equal(whole.begin(), whole.end(),
                                   heard.begin() + static_cast<std::ptrdiff_t>(round * whole.size())))
                << recipe.loopLength << " s, round " << round;
        }
        EXPECT_TRUE(
            std::equal(heard.begin() + static_cast<std::ptrdiff_t>(2 * whole.size()), heard.end(), whole.begin()));
        // From a frame past what is kept: the mix is made again up to there.
        const std::size_t from = sides->frames() / 2 + 3;
        SidesAsPlayed::Reader later(sides, from);
        Samples rest(whole.size() - 2 * from);
        later.read(rest);
        EXPECT_TRUE(std::equal(rest.begin(), rest.end(), whole.begin() + static_cast<std::ptrdiff_t>(2 * from)));
        Samples odd(3);
        EXPECT_THROW(later.read(odd), ArgumentException);
        EXPECT_THROW(SidesAsPlayed::Reader(sides, sides->frames()), ArgumentException);
    }
    EXPECT_THROW(SidesAsPlayed(tone(400, 1)), ArgumentException);
}

TEST(SoundRecipe, EachVariantIsALittleDifferent) {
    const SoundRecipe shot{.layers = {{.wave = Waveform::Square, .duration = 0.1f, .pitch = {500, 200}},
                                      {.wave = Waveform::Noise, .duration = 0.08f, .volume = 0.6f, .lowPass = {4000}}},
                           .peak = 0.5f};
    const Samples same = synthesise(shot.variant(0));
    EXPECT_EQ(same, synthesise(shot));
    for (int variant = 1; variant <= 3; ++variant) {
        const Samples other = synthesise(shot.variant(variant));
        EXPECT_EQ(other, synthesise(shot.variant(variant))) << "the same each time";
        EXPECT_LT(correlation(same, other), 0.9) << variant;
        EXPECT_GE(other.size(), same.size() * 92 / 100);
        EXPECT_LE(other.size(), same.size());
        const auto loudest = [](const Samples& samples) {
            return std::ranges::max(samples | std::views::transform([](std::int16_t x) { return std::abs(int{x}); }));
        };
        EXPECT_NEAR(loudest(other), loudest(same), 2);
    }
}

TEST(SoundRecipe, NonsenseIsRefused) {
    for (const SoundLayer& layer : {SoundLayer{.duration = -1},
                                    {.duration = 1e9f},
                                    {.volume = 0},
                                    {.pitch = {0}},
                                    {.notes = "H4"},
                                    {.notes = "C4++E4"},
                                    {.step = 0},
                                    {.duration = 0.001f, .repeat = INT32_MAX}}) {
        EXPECT_THROW(synthesise({.layers = {layer}}), ArgumentException);
    }
}

class Audio : public testing::Test {
protected:
    void SetUp() override { FrameLoop::reset(); }
    void TearDown() override {
        FrameLoop::reset();
        AudioDevice::close();
    }

    static Handle<AudioSource> sourceOf(Samples samples) {
        const Handle<AudioSource> source = SceneNode::create("Speaker")->addComponent<AudioSource>();
        source->clip = create<AudioClip>(std::move(samples));
        return source;
    }

    static Samples listen(int frames) {
        Samples heard;
        for (int frame = 0; frame < frames; ++frame) {
            FrameLoop::step();
            std::ranges::copy(AudioDevice::render(samplesPerFrame), std::back_inserter(heard));
        }
        return heard;
    }
};

TEST_F(Audio, PitchVolumeAndMixerReachTheOutput) {
    ASSERT_TRUE(AudioDevice::openLoopback());
    const auto source = sourceOf(synthesise(tone(400, 5)));
    source->play();
    const double full = peakOf(listen(10));
    ASSERT_GT(full, 4000);

    const auto group = create<AudioMixerGroup>();
    group->audioMixer = create<AudioMixer>();
    group->exposedVolume = "Sounds";
    group->audioMixer->setFloat("Sounds", -6.02f);
    source->outputAudioMixerGroup = group;
    source->volume = 0.5f;
    source->pitch = 2;
    listen(2);
    const Samples changed = listen(30);
    EXPECT_NEAR(hertzOf(changed), 800, 4);
    EXPECT_NEAR(peakOf(changed) / full, 0.25, 0.01);

    const auto quiet = create<AudioMixerSnapshot>();
    quiet->changes.push_back({{.volume = -40}, group});
    group->audioMixer->transitionToSnapshots({quiet}, {0.5f}, 0.1f);
    listen(8);
    EXPECT_NEAR(peakOf(listen(5)) / full, 0.025, 0.002);
}

TEST_F(Audio, AGroupThatLiftsTheLevelIsHeardLouder) {
    ASSERT_TRUE(AudioDevice::openLoopback());
    const auto source =
        sourceOf(synthesise({.layers = {{.duration = 5, .pitch = {400}, .attack = 0, .decay = 0}}, .peak = 0.2f}));
    source->play();
    listen(2);
    const double plain = peakOf(listen(10));
    const auto group = create<AudioMixerGroup>();
    group->volume = 6.02f;
    source->outputAudioMixerGroup = group;
    listen(2);
    EXPECT_NEAR(peakOf(listen(10)) / plain, 2, 0.02) << "gains over 1 are not cut back to 1";
}

TEST_F(Audio, StereoPansWithEqualPowerAndMonoHearsTheWholeVoice) {
    // The tone's own level: its peak of half full scale over the square root of two.
    const double level = 0.5 * INT16_MAX / std::numbers::sqrt2;
    struct Case {
        float pan;
        double left, right;
    };
    const double eighth = std::numbers::pi / 8;
    ASSERT_TRUE(AudioDevice::openLoopback(2));
    EXPECT_EQ(AudioDevice::channels(), 2);
    auto source = sourceOf(synthesise(tone(400, 5)));
    source->play();
    for (const auto& [pan, left, right] : {Case{-1, 1, 0},
                                           {-0.5f, std::cos(eighth), std::sin(eighth)},
                                           {0, std::numbers::sqrt2 / 2, std::numbers::sqrt2 / 2},
                                           {0.75f, std::cos(3.5 * eighth), std::sin(3.5 * eighth)},
                                           {1, 0, 1},
                                           {4, 0, 1}}) {
        source->panStereo = pan;
        listen(2);
        const Samples heard = listen(10);
        EXPECT_NEAR(levelOf(heard, 0, 2) / level, left, 0.01) << "pan " << pan;
        EXPECT_NEAR(levelOf(heard, 1, 2) / level, right, 0.01) << "pan " << pan;
    }

    ASSERT_TRUE(AudioDevice::openLoopback(1));
    source = sourceOf(synthesise(tone(400, 5)));
    source->panStereo = -1;
    source->play();
    listen(2);
    EXPECT_NEAR(levelOf(listen(10), 0, 1) / level, 1, 0.01);
    EXPECT_THROW(AudioDevice::openLoopback(6), ArgumentException);
}

TEST_F(Audio, ALongClipReachesTheMixerInPiecesAsTheWholeWould) {
    // Noise, so that a piece out of place or a sample lost where two meet shows; ten seconds is long enough to be
    // streamed, and its first two are short enough to be given to the mixer whole.
    Samples noise(10 * audioSampleRate);
    std::uint32_t seed = 1;
    for (auto& sample : noise) {
        seed = seed * 1664525u + 1013904223u;
        sample = static_cast<std::int16_t>(static_cast<int>(seed >> 16) % 16000 - 8000);
    }
    const Samples start(noise.begin(), noise.begin() + 2 * audioSampleRate);
    const auto heard = [&](const Samples& clip, int channels, int frames) {
        EXPECT_TRUE(AudioDevice::openLoopback(channels));
        const auto source = sourceOf(clip);
        source->pitch = 1.37f;
        source->panStereo = 0.3f;
        source->play();
        const Samples mixed = listen(frames);
        AudioDevice::close();
        return mixed;
    };
    for (const int channels : {1, 2}) {
        // 80 frames read 1.4 s of the clip at that pitch.
        EXPECT_EQ(heard(noise, channels, 80), heard(start, channels, 80)) << channels << " channels";
    }
    // Set to a time past what the first pieces hold, it fades in from there; a start that waits counts its silence in
    // the offset.
    for (const double wait : {0.0, 0.1}) {
        const auto heardFrom = [&](const Samples& clip) {
            EXPECT_TRUE(AudioDevice::openLoopback());
            const auto source = sourceOf(clip);
            source->setTime(1.5f);
            source->playScheduled(AudioDevice::dspTime() + wait);
            // Half a second, which the whole clip still holds.
            const Samples mixed = listen(30);
            AudioDevice::close();
            return mixed;
        };
        EXPECT_EQ(heardFrom(noise), heardFrom(start)) << "waiting " << wait << " s";
    }

    // Looped at pitch 1 it is heard as it is, again from its start after its end, delayed by the limiter's 2 ms.
    ASSERT_TRUE(AudioDevice::openLoopback());
    const Samples loop(noise.begin(), noise.begin() + 200000);
    const auto source = sourceOf(loop);
    source->loop = true;
    source->play();
    const Samples mixed = listen(600);
    // The look-ahead's 2 ms, in whole samples.
    constexpr std::size_t delay = 87;
    int largestError = 0;
    for (std::size_t i = 0; i + delay < mixed.size(); ++i)
        largestError = std::max(largestError, std::abs(mixed[i + delay] - loop[i % loop.size()]));
    EXPECT_LE(largestError, 1);
    EXPECT_TRUE(source->isPlaying());
    source->loop = false;
    listen(300);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(peakOf(listen(10)), 0);
}

TEST_F(Audio, APannedRecipePlaysItsSidesInStereoAndItsSumInMono) {
    // 400 Hz on the left and 1 kHz on the right; ten seconds are streamed, two given to the mixer whole. A loud click
    // in the middle, before what is listened to, sets the level of both alike.
    const auto clipOf = [](float seconds) {
        const auto clip = create<AudioClip>();
        clip->layers = {{.duration = 0.02f, .volume = 4, .pitch = {300}, .attack = 0, .decay = 0},
                        {.duration = seconds, .pitch = {400}, .attack = 0, .decay = 0, .pan = -1},
                        {.duration = seconds, .pitch = {1000}, .attack = 0, .decay = 0, .pan = 1}};
        clip->afterRead();
        return clip;
    };
    EXPECT_FALSE(tone(400, 1).panned());
    EXPECT_TRUE(synthesiseSides(tone(400, 1)).empty());
    const auto clip = clipOf(10);
    ASSERT_TRUE(clip->sides());
    ASSERT_EQ(clip->sides()->size(), 2 * clip->samples()->size());
    EXPECT_EQ(*clip->samples(), synthesise(*clip));
    EXPECT_EQ(*clip->sides(), synthesiseSides(*clip));
    // A layer at one side: that side is its mono samples, at their level, and the other silent.
    for (const float pan : {-1.f, 1.f}) {
        const SoundRecipe recipe{.layers = {{.duration = 3.5f, .pitch = {400}, .pan = pan}}};
        const Samples mono = synthesise(recipe), sides = synthesiseSides(recipe);
        ASSERT_EQ(sides.size(), 2 * mono.size());
        Samples loud, quiet;
        for (std::size_t i = 0; i < mono.size(); ++i) {
            loud.push_back(sides[2 * i + (pan > 0)]);
            quiet.push_back(sides[2 * i + (pan < 0)]);
        }
        EXPECT_EQ(loud, mono) << pan;
        EXPECT_EQ(quiet, Samples(quiet.size())) << pan;
    }

    const auto heard = [&](const Handle<AudioClip>& played, int channels, float pitch) {
        EXPECT_TRUE(AudioDevice::openLoopback(channels));
        const Handle<AudioSource> source = SceneNode::create("Speaker")->addComponent<AudioSource>();
        source->clip = played;
        source->pitch = pitch;
        source->panStereo = -1;
        source->play();
        listen(2);
        const Samples mixed = listen(80);
        AudioDevice::close();
        return mixed;
    };
    const Samples stereo = heard(clip, 2, 1);
    Samples left, right;
    for (std::size_t i = 0; i + 1 < stereo.size(); i += 2) {
        left.push_back(stereo[i]);
        right.push_back(stereo[i + 1]);
    }
    // Each side holds its own tone whole, whatever the voice's pan.
    EXPECT_NEAR(hertzOf(left), 400, 4);
    EXPECT_NEAR(hertzOf(right), 1000, 10);
    EXPECT_NEAR(levelOf(left, 0, 1), levelOf(right, 0, 1), 0.02 * levelOf(left, 0, 1));
    EXPECT_GT(levelOf(left, 0, 1), 0.05 * INT16_MAX);
    EXPECT_LT(std::abs(correlation(left, right)), 0.05);
    // In pieces as whole, at another pitch.
    const auto whole = clipOf(2);
    EXPECT_EQ(heard(clip, 2, 1.37f), heard(whole, 2, 1.37f));
    // A mono output hears the sum.
    const Samples mono = heard(clip, 1, 1);
    EXPECT_GT(levelOf(mono, 0, 1), 1.2 * levelOf(left, 0, 1));

    EXPECT_THROW(synthesiseSides({.layers = {{.pan = 1.5f}}}), ArgumentException);
}

/// A clip that a speaker holds, read as loading reads it once the output has run a while, so that a test sees what
/// it holds and makes from then on.
class ReadClip : public Audio {
protected:
    /// Opens an output of `channels`, gives a speaker a clip of `recipe` and reads it.
    void read(SoundRecipe recipe, int channels) {
        clip = create<AudioClip>();
        static_cast<SoundRecipe&>(*clip) = std::move(recipe);
        ASSERT_TRUE(AudioDevice::openLoopback(channels));
        source = SceneNode::create("Speaker")->addComponent<AudioSource>();
        source->clip = clip;
        listen(2);
        heapBefore = heapBytes();
        synthesisedBefore = synthesisedHere();
        clip->afterRead();
    }
    /// What the heap holds more than just before the clip was read.
    double heapGrowth() const { return heapBytes() - heapBefore; }

    Handle<AudioClip> clip;
    Handle<AudioSource> source;
    double heapBefore = 0;
    std::size_t synthesisedBefore = 0;
};

TEST_F(ReadClip, APannedClipHoldsItsSidesAloneUntilAMonoOutputPlaysIt) {
    ASSERT_NO_FATAL_FAILURE(read({.layers = {{.duration = 20, .pitch = {400}, .pan = -0.5f}}}, 2));
    ASSERT_EQ(clip->frames(), std::size_t{20 * audioSampleRate});
    EXPECT_FLOAT_EQ(clip->length(), 20);
    source->play();
    EXPECT_GT(levelOf(listen(30), 0, 2), 0.05 * INT16_MAX);
    // Its two sides, 4 bytes a frame, and no mono copy beside them (2 bytes a frame more).
    const double sides = 4.0 * static_cast<double>(clip->frames());
    EXPECT_LT(heapGrowth(), 1.2 * sides);
    EXPECT_GT(heapGrowth(), 0.9 * sides);

    // A mono output plays the mono samples, made then.
    ASSERT_TRUE(AudioDevice::openLoopback(1));
    source->play();
    EXPECT_GT(levelOf(listen(30), 0, 1), 0.05 * INT16_MAX);
    EXPECT_GT(heapGrowth(), 1.4 * sides);
    EXPECT_EQ(*clip->samples(), synthesise(*clip));
}

TEST_F(ReadClip, MusicOnAMonoOutputMakesItsSumAlone) {
    // Thirty seconds of the sum are 2.6 MB, of the sides 5.3 MB.
    ASSERT_NO_FATAL_FAILURE(read(musicOf(30), 1));
    ASSERT_EQ(clip->frames(), std::size_t{30 * audioSampleRate});
    source->play();
    EXPECT_GT(levelOf(listen(30), 0, 1), 0.02 * INT16_MAX);
    // Its mono samples, 2 bytes a frame, made here once, and not its sides beside them (4 bytes a frame more).
    EXPECT_LT(heapGrowth(), 3.0 * static_cast<double>(clip->frames()));
    EXPECT_LE(synthesisedHere() - synthesisedBefore, 2);
    EXPECT_EQ(*clip->samples(), synthesise(*clip));
}

TEST_F(ReadClip, MusicHoldsLittleOfItsSidesAndIsHeardAsThemWhole) {
    // Thirty seconds of sides are 5.3 MB.
    ASSERT_NO_FATAL_FAILURE(read(musicOf(30), 2));
    ASSERT_EQ(clip->frames(), std::size_t{30 * audioSampleRate});
    source->play();
    EXPECT_GT(levelOf(listen(120), 0, 2), 0.02 * INT16_MAX);
    // Its first frames, what is made ahead of the voice and the window being mixed, not its two sides whole (4 bytes
    // a frame).
    const double sides = 4.0 * static_cast<double>(clip->frames());
    EXPECT_LT(heapGrowth(), 0.25 * sides);
    source->stop();
    AudioDevice::close();

    // Heard as the sides whole, from the start and from an offset, after a wait, at a pitch, and round again.
    const auto recipe = musicOf(6);
    const VoiceClip whole{.samples = std::make_shared<const Samples>(synthesiseSides(recipe)), .channels = 2};
    const VoiceClip asPlayed{.asPlayed = std::make_shared<const SidesAsPlayed>(recipe), .channels = 2};
    const auto heard = [](const VoiceClip& played, int offset, double delay) {
        EXPECT_TRUE(AudioDevice::openLoopback(2));
        const auto voice = Voice::start(played, {.gain = 0.8f, .pitch = 1.37f, .loop = true}, offset, delay);
        EXPECT_TRUE(voice);
        // Ten seconds: the six at that pitch and round again.
        const Samples mixed = AudioDevice::render(10 * audioSampleRate);
        AudioDevice::close();
        return mixed;
    };
    for (const auto& [offset, delay] : {std::pair{0, 0.0}, {0, 0.1}, {3 * audioSampleRate, 0.0}}) {
        const Samples expected = heard(whole, offset, delay);
        EXPECT_GT(levelOf(expected, 1, 2), 0.02 * INT16_MAX);
        EXPECT_EQ(heard(asPlayed, offset, delay), expected) << offset << " frames in, after " << delay << " s";
    }
    ASSERT_TRUE(AudioDevice::openLoopback(2));
    EXPECT_THROW(Voice::start({.asPlayed = asPlayed.asPlayed}, {}, 0, 0), ArgumentException);
}

TEST_F(Audio, AClipReadAsideIsMadeOnAWorkerAsItWouldBeInPlace) {
    registerEngineTypes();
    // Long enough to take a good part of a second to make.
    Resources::addFile("sounds/wide",
                       "{layers: [{duration: 20, pitch: [220], pan: -0.5}, {duration: 20, wave: Saw, "
                       "pitch: [330], lowPass: [1500], pan: 0.5}], echo: 0.3}");
    Resources::addFile("sounds/middle", "{layers: [{duration: 20, wave: Square, pitch: [110], lowPass: [900]}]}");
    Handle<AudioClip> wide, middle;
    const std::size_t synthesised = synthesisedHere();
    ASSERT_TRUE(AudioDevice::openLoopback(2));
    {
        // Held, the workers make neither before the frames look, however fast they are.
        const HeldWorkers held;
        {
            const AudioClip::MadeAside aside;
            wide = Resources::require<AudioClip>("sounds/wide");
            middle = Resources::require<AudioClip>("sounds/middle");
        }
        EXPECT_FALSE(wide->ready());
        EXPECT_FALSE(middle->ready());
        // Beside the jobs that hold the workers.
        EXPECT_EQ(AudioClip::MadeAside::working(), AudioClip::MadeAside::workers + 2);
        // The frames go on meanwhile.
        for (int frame = 0; frame < 6; ++frame) FrameLoop::step();
        EXPECT_FALSE(wide->ready()) << "the frames waited for it";
    }
    ASSERT_TRUE(support::eventually(
        [&] {
            FrameLoop::step();
            return wide->ready();
        },
        std::chrono::minutes(5)));
    EXPECT_EQ(synthesisedHere(), synthesised) << "nothing made on this thread";
    // Sample for sample what it makes in place; one not yet made is waited for when it is asked.
    EXPECT_EQ(*wide->sides(), synthesiseSides(*wide));
    EXPECT_EQ(wide->frames(), wide->sides()->size() / 2);
    EXPECT_EQ(*middle->samples(), synthesise(*middle));
    EXPECT_FALSE(middle->sides());
    const Handle<AudioSource> source = SceneNode::create("Speaker")->addComponent<AudioSource>();
    source->clip = wide;
    source->play();
    EXPECT_GT(levelOf(listen(30), 0, 2), 0.05 * INT16_MAX);

    // Read again, or let go, while its worker makes it: the worker is waited for and its result dropped.
    {
        const AudioClip::MadeAside aside;
        wide->afterRead();
        middle->afterRead();
    }
    middle->afterRead();
    EXPECT_TRUE(middle->ready());
    EXPECT_EQ(*middle->samples(), synthesise(*middle));
    destroyImmediate(wide.get());
    EXPECT_FALSE(wide);
}

/// The threads of the process now.
std::ptrdiff_t threadsNow() {
    return std::distance(std::filesystem::directory_iterator("/proc/self/task"), std::filesystem::directory_iterator());
}

TEST_F(Audio, ManyClipsReadAsideAreMadeByAFewWorkersInTurn) {
    registerEngineTypes();
    constexpr int clips = 12;
    std::vector<Handle<AudioClip>> asked;
    const auto threads = threadsNow();
    const std::size_t synthesised = synthesisedHere();
    {
        // Held, the workers have made none of them when they are counted, however fast they are.
        const HeldWorkers held;
        {
            const AudioClip::MadeAside aside;
            for (int i = 0; i < clips; ++i) {
                const auto path = "sounds/long" + std::to_string(i);
                Resources::addFile(path, "{layers: [{duration: 5, wave: Saw, pitch: [" + std::to_string(110 + 20 * i) +
                                             "], lowPass: [1200]}]}");
                asked.push_back(Resources::require<AudioClip>(path));
            }
        }
        // A match's first loading asks for some 230: a thread for each took all the cores at once.
        EXPECT_LE(threadsNow() - threads, AudioClip::MadeAside::workers);
        // Those that wait for a worker are counted too, beside the jobs that hold the workers.
        EXPECT_EQ(AudioClip::MadeAside::working(), AudioClip::MadeAside::workers + clips);
    }
    ASSERT_TRUE(support::eventually(
        [&] {
            FrameLoop::step();
            return std::ranges::all_of(asked, [](const auto& clip) { return clip->ready(); });
        },
        std::chrono::minutes(5)));
    EXPECT_LE(AudioClip::MadeAside::started(), AudioClip::MadeAside::workers);
    EXPECT_EQ(synthesisedHere(), synthesised) << "made on this thread";
    for (const auto& clip : asked) EXPECT_EQ(*clip->samples(), synthesise(*clip)) << clip->assetPath();
}

TEST_F(Audio, AClipAskedForWhileOthersWaitForAWorkerIsMadeWithoutWaitingForThem) {
    registerEngineTypes();
    constexpr int clips = 12;
    std::vector<Handle<AudioClip>> queued;
    Handle<AudioClip> asked;
    // Held, the workers make none of the queue while the shot is asked for, however fast they are; waiting for them
    // would last until the hold gives up.
    const HeldWorkers held;
    {
        const AudioClip::MadeAside aside;
        for (int i = 0; i < clips; ++i) {
            const auto path = "sounds/queued" + std::to_string(i);
            Resources::addFile(path, "{layers: [{duration: 20, wave: Saw, pitch: [" + std::to_string(110 + 20 * i) +
                                         "], lowPass: [1200]}]}");
            queued.push_back(Resources::require<AudioClip>(path));
        }
        Resources::addFile("sounds/shot", "{layers: [{duration: 0.1, pitch: [880]}]}");
        asked = Resources::require<AudioClip>("sounds/shot");
    }
    // As a fight's first shot whose clip is still queued: the frame waits for that one, not for those asked before.
    EXPECT_EQ(*asked->samples(), synthesise(*asked));
    EXPECT_EQ(std::ranges::count_if(queued, [](const auto& clip) { return clip->ready(); }), 0)
        << "made after the whole queue";
}

TEST_F(Audio, AClipLetGoGivesBackItsSamplesAndMakesTheSameOnesWhenNextAsked) {
    registerEngineTypes();
    Resources::addFile("sounds/long", "{layers: [{duration: 20, pitch: [220], pan: -0.5}]}");
    const auto clip = Resources::require<AudioClip>("sounds/long");
    const Samples made = *clip->sides();
    const double bytes = static_cast<double>(made.size() * sizeof(made.front()));
    const double before = heapBytes();
    clip->letGo();
    EXPECT_TRUE(clip->letGone());
    EXPECT_LT(heapBytes(), before - 0.9 * bytes);

    // Asked under a `MadeAside`, it is made on a worker; else in place; the same samples either way.
    const std::size_t synthesised = synthesisedHere();
    {
        // Held, the workers have not made it when it is looked at, however fast they are.
        const HeldWorkers held;
        const AudioClip::MadeAside aside;
        EXPECT_FALSE(clip->ready());
    }
    EXPECT_FALSE(clip->letGone());
    ASSERT_TRUE(support::eventually([&] { return clip->ready(); }));
    EXPECT_EQ(*clip->sides(), made);
    EXPECT_EQ(synthesisedHere(), synthesised);
    clip->letGo();
    EXPECT_EQ(clip->frames(), made.size() / 2);
    EXPECT_EQ(*clip->sides(), made);
    EXPECT_EQ(synthesisedHere(), synthesised + 1);

    // One of samples alone has nothing to make them again from.
    const auto held = create<AudioClip>(Samples(100, 5));
    held->letGo();
    EXPECT_FALSE(held->letGone());
    EXPECT_EQ(held->samples()->size(), 100u);
    destroyImmediate(held.get());
}

TEST_F(Audio, AVoiceStoppedWhileItSoundsFadesOutInsteadOfClicking) {
    ASSERT_TRUE(AudioDevice::openLoopback());
    const auto hum = sourceOf(Samples(3000, 8000));
    hum->loop = true;
    hum->play();
    listen(5);
    hum->stop();
    constexpr int millisecond = audioSampleRate / 1000;
    const Samples fade = AudioDevice::render(80 * millisecond);
    // The limiter's look-ahead delays what is heard by 2 ms.
    const auto afterStop = std::span(fade).subspan(2 * millisecond);
    EXPECT_GT(afterStop[5 * millisecond], 6000) << "stopped dead";
    EXPECT_NEAR(afterStop[30 * millisecond], 4000, 500) << "half way down at half the fade";
    int largestStep = 0;
    for (std::size_t i = 1; i < afterStop.size(); ++i)
        largestStep = std::max(largestStep, std::abs(afterStop[i] - afterStop[i - 1]));
    EXPECT_LT(largestStep, 400);
    EXPECT_EQ(peakOf(afterStop.subspan(65 * millisecond)), 0);
}

// The mixer gives each voice one effect send, the reverb's: a room's tail goes on after the dry sound has ended, in
// mono and on both sides in stereo.
TEST_F(Audio, AVoiceIsHeardThroughTheRoomsReverbAfterItEnds) {
    constexpr int millisecond = audioSampleRate / 1000;
    const auto burst = std::make_shared<const Samples>(50 * millisecond, std::int16_t{8000});
    for (const int channels : {1, 2}) {
        for (const auto preset : {AudioReverbPreset::Off, AudioReverbPreset::Hangar}) {
            ASSERT_TRUE(AudioDevice::openLoopback(channels));
            AudioDevice::setReverb(preset);
            const auto voice = Voice::start({.samples = burst}, {}, 0, 0);
            ASSERT_TRUE(voice);
            const Samples heard = AudioDevice::render(600 * millisecond);
            const auto after = std::span(heard).subspan(static_cast<std::size_t>(100 * millisecond * channels));
            for (int side = 0; side < channels; ++side) {
                const double level = levelOf(after, side, channels);
                if (preset == AudioReverbPreset::Off) {
                    EXPECT_EQ(level, 0) << channels << " channels, side " << side << ": the dry sound has ended";
                } else {
                    EXPECT_GT(level, 20) << channels << " channels, side " << side;
                }
            }
            AudioDevice::close();
        }
    }
}

// With 1,024 sources allowed, more than 256 sounding at once made the mixer take twice the room it opened with, 8 MB
// more, and four times with more than 512, which it kept until it closed: at the menu after a crowded fight.
TEST_F(Audio, AVoiceBeyondTheSourcesDoesNotStartAndTheMixerKeepsItsRoom) {
    ASSERT_TRUE(AudioDevice::openLoopback(2));
    const auto hum = std::make_shared<const Samples>(audioSampleRate, std::int16_t{100});
    // A mono clip holds a source on each side of a stereo output.
    const VoiceClip clip{.samples = hum};
    std::vector<std::unique_ptr<Voice>> crowd;
    crowd.push_back(Voice::start(clip, {}, 0, 0));
    AudioDevice::render(256);
    const double opened = heapBytes();
    for (int i = 1; i < 2 * AudioDevice::sources; ++i) {
        if (auto voice = Voice::start(clip, {}, 0, 0)) crowd.push_back(std::move(voice));
    }
    AudioDevice::render(256);
    EXPECT_EQ(crowd.size(), std::size_t{AudioDevice::sources / 2});
    EXPECT_EQ(AudioDevice::mostSourcesHeld(), AudioDevice::sources);
    EXPECT_LT(heapBytes() - opened, 1 << 20);

    // One that has gone, once it has faded, leaves its sources to the next.
    crowd.pop_back();
    EXPECT_FALSE(Voice::start(clip, {}, 0, 0));
    AudioDevice::render(audioSampleRate / 10);
    EXPECT_TRUE(Voice::start(clip, {}, 0, 0));
    EXPECT_EQ(AudioDevice::mostSourcesHeld(), AudioDevice::sources);
}

TEST_F(Audio, AGroupStepsAsideWhileTheGroupThatDucksItSounds) {
    ASSERT_TRUE(AudioDevice::openLoopback());
    const auto mixer = create<AudioMixer>();
    const auto fight = create<AudioMixerGroup>(), calls = create<AudioMixerGroup>();
    fight->audioMixer = calls->audioMixer = mixer;
    fight->duckedBy = {calls};
    fight->duckVolume = -6;
    const auto gun = sourceOf(synthesise(tone(400, 5)));
    gun->outputAudioMixerGroup = fight;
    gun->play();
    listen(2);
    const double full = peakOf(listen(10));

    // A call of half a second, so faint that only its ducking is heard.
    const auto call = sourceOf(Samples(audioSampleRate / 2, 1));
    call->outputAudioMixerGroup = calls;
    call->play();
    listen(6);
    EXPECT_NEAR(peakOf(listen(10)) / full, 0.5, 0.03);
    // Back once the call has ended and the release has passed.
    listen(40);
    EXPECT_NEAR(peakOf(listen(10)) / full, 1, 0.01);

    // Muted, it ducks nothing.
    call->volume = 0;
    call->play();
    listen(8);
    EXPECT_NEAR(peakOf(listen(10)) / full, 1, 0.01);
}

TEST_F(Audio, AScheduledLoopFollowsItsLeadInWithoutAGap) {
    ASSERT_TRUE(AudioDevice::openLoopback());
    const auto leadIn = sourceOf(Samples(20000, 8000));
    const auto loop = sourceOf(Samples(3000, 8000));
    loop->loop = true;
    leadIn->play();
    loop->playScheduled(AudioDevice::dspTime() + leadIn->clip->length());
    const Samples heard = listen(60);
    const auto [low, high] = std::ranges::minmax(std::span(heard).subspan(200));
    EXPECT_GT(low, 2000);
    EXPECT_LT(high - low, 20) << "a gap would be a dip and an overlap a spike";
    EXPECT_FALSE(leadIn->isPlaying());
    EXPECT_TRUE(loop->isPlaying());
}

TEST_F(Audio, WithoutADeviceClipsStillEndAndPauseCancelsAStart) {
    Time::setTimeScale(0);
    const auto source = sourceOf(synthesise(tone(400, 1)));
    source->pitch = 2;
    source->play();
    FrameLoop::stepFrames(28);
    EXPECT_TRUE(source->isPlaying());
    FrameLoop::stepFrames(4);
    EXPECT_FALSE(source->isPlaying());

    source->playScheduled(AudioDevice::dspTime() + 0.1);
    source->pause();
    FrameLoop::stepFrames(10);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(Audio, ClipsLoadFromRecipesAndABrokenOneNamesItsFile) {
    registerEngineTypes();
    Resources::addFile("sounds/beep", "{layers: [{duration: 0.5}], loopLength: 0.25}");
    Resources::addFile("sounds/broken", "# out of tune\nlayers: [{notes: H4}]");
    EXPECT_FLOAT_EQ(Resources::require<AudioClip>("sounds/beep")->length(), 0.25f);
    EXPECT_THAT([] { Resources::require<AudioClip>("sounds/broken"); },
                testing::ThrowsMessage<Exception>(testing::ContainsRegex("sounds/broken.*:2.*'H4' is not a note")));
}

} // namespace
} // namespace kestrum
