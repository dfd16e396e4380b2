#include <algorithm>

#include <gmock/gmock.h>

#include "platform/engine/audio/audio_source.h"
#include "platform/engine/content/resources.h"
#include "platform/engine/engine.h"
#include "platform/engine/loop/frame_loop.h"
#include "platform/engine/scene/node.h"

namespace kestrum {
namespace {

constexpr int samplesPerFrame = audioSampleRate / 60;

SoundRecipe tone(float hertz, float seconds) {
    return {.layers = {{.duration = seconds, .pitch = {hertz}, .attack = 0, .decay = 0}}, .peak = 0.5f};
}

double peakOf(std::span<const std::int16_t> samples) { return std::ranges::max(samples); }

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
