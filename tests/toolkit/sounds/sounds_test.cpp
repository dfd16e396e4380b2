/*
 * Plays short pooled sounds and long continuous ones and checks them in two ways: by the state of
 * their handles and audio sources, and by the samples that a loopback device renders. Definitions
 * are built from small YAML texts and flat clips, whose constant level shows in the output which
 * clip is heard and how loud. Time passes only as the tests step frames, so each duration below is
 * a number of frames times a frame length. Tests that listen must open the loopback device before
 * they play. The second fixture builds on the first and adds a camera, from which continuous
 * sounds measure their distance.
 */
#include <set>

#include "platform/engine/scene/scene.h"
#include "toolkit/sounds/continuous_sound.h"
#include "toolkit/sounds/sound_players.h"
#include "toolkit/support/toolkit_test.h"

namespace vrk {
namespace {

using testing::ElementsAre;

// One frame's share of the output at 60 frames a second, for example 800 samples at a rate of
// 48,000.
constexpr int samplesPerFrame = audioSampleRate / 60;

class Sounds : public ToolkitTest {
protected:
    void TearDown() override {
        // The base class tears down first, while the device is still open. Closing has to work
        // without an open device too, since most tests here never open one.
        ToolkitTest::TearDown();
        AudioDevice::close();
    }

    /// A clip of one level, `seconds` long.
    static Handle<AudioClip> flat(std::int16_t level, double seconds) {
        return create<AudioClip>(Samples(static_cast<std::size_t>(seconds * audioSampleRate), level));
    }
    // The text must start with a brace, as the type is inserted right after it. The counter is
    // static, so each definition gets a path of its own even across tests.
    static Handle<SoundInfo> definition(std::string yaml, std::vector<Handle<AudioClip>> clips) {
        static int made = 0;
        const auto path = format("sounds/definition{0}", ++made);
        // `{a: 1}` becomes `{type: SoundInfo, a: 1}`.
        yaml.insert(1, yaml.size() > 2 ? "type: SoundInfo, " : "type: SoundInfo");
        Resources::addFile(path, yaml);
        const auto sound = Resources::require<SoundInfo>(path);
        // The clips exist only in memory, so they are set on the loaded object instead of being
        // named in the YAML.
        sound->clips = std::move(clips);
        return sound;
    }
    /// Steps frames and renders the loopback output of each.
    static Samples listen(int frames) {
        Samples heard;
        for (int frame = 0; frame < frames; ++frame) {
            step();
            // Rendering follows the step, so the samples of a frame already reflect what that
            // frame changed.
            std::ranges::copy(AudioDevice::render(samplesPerFrame), std::back_inserter(heard));
        }
        return heard;
    }
    // Counts idle nodes waiting in the pool as well as playing ones; `inUse` tells them apart.
    static std::size_t pooledNodes() { return findAllObjects<PooledSound>().size(); }
};

TEST_F(Sounds, TheLimitCountsStartsWithinItsWindow) {
    const auto click = definition("{maxSimultaneousSounds: 4, delayBetweenSounds: 0.2}", {flat(1000, 5)});
    std::vector<bool> valid;
    for (int i = 0; i < 5; ++i) valid.push_back(click->play().isValid());
    // The fifth play within 0.2 s exceeds the limit of 4. It still returns a handle, which can be
    // asked whether it plays, but is not valid.
    EXPECT_THAT(valid, ElementsAre(true, true, true, true, false));
    EXPECT_FALSE(click->play().isPlaying());
    // Nine steps make 0.18 s, still inside the window of 0.2 s; two more make 0.22 s, and all four
    // starts drop out together.
    step(9, 0.02f);
    EXPECT_EQ(SoundInfo::recentPlays(*click), 4);
    step(2, 0.02f);
    EXPECT_EQ(SoundInfo::recentPlays(*click), 0);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(click->play().isPlaying());
    // The clips last 5 s, so the first four hold their nodes and the next four need new ones. The
    // refused plays took none.
    EXPECT_EQ(pooledNodes(), 8) << "the first four still play";

    // With no delay the window is empty, so even a limit of 1 refuses nothing.
    const auto unlimited = definition("{maxSimultaneousSounds: 1, delayBetweenSounds: 0}", {flat(1000, 5)});
    EXPECT_TRUE(unlimited->play().isValid());
    EXPECT_TRUE(unlimited->play().isValid());
}

// Each play draws one of the clips, a pitch and a volume from the ranges, the volume scaled by the caller's.
TEST_F(Sounds, APlayDrawsEveryClipAndItsPitchAndVolumeWithinTheirRanges) {
    const std::vector<Handle<AudioClip>> clips{flat(100, 5), flat(200, 5), flat(300, 5)};
    const auto varied = definition("{pitchRange: [0.5, 1.5], volumeRange: [0.2, 0.6], delayBetweenSounds: 0}", clips);
    std::set<const AudioClip*> drawn;
    float lowestPitch = 2, highestPitch = 0, lowestVolume = 1, highestVolume = 0;
    // Sixty draws make a chance failure negligible. If draws are even, a pitch below 0.8 has a
    // chance of 0.3 each time, so all sixty miss it with 0.7 to the power of 60, less than one in
    // a billion.
    for (int i = 0; i < 60; ++i) {
        const auto& source = *varied->play(SoundInfo::PlayIn::activeScene(), 0.5f).pooledSound->audioSource();
        drawn.insert(source.clip.get());
        lowestPitch = std::min(lowestPitch, source.pitch);
        highestPitch = std::max(highestPitch, source.pitch);
        lowestVolume = std::min(lowestVolume, source.volume);
        highestVolume = std::max(highestVolume, source.volume);
    }
    EXPECT_EQ(drawn.size(), 3u) << "the last clip too";
    EXPECT_GE(lowestPitch, 0.5f);
    EXPECT_LT(lowestPitch, 0.8f);
    EXPECT_GT(highestPitch, 1.2f);
    EXPECT_LE(highestPitch, 1.5f);
    // The caller's 0.5 halves the range of 0.2 to 0.6, which leaves 0.1 to 0.3.
    EXPECT_GE(lowestVolume, 0.1f);
    EXPECT_LT(lowestVolume, 0.15f);
    EXPECT_GT(highestVolume, 0.25f);
    EXPECT_LE(highestVolume, 0.3f);

    const auto plain = definition("{}", {flat(100, 5)});
    SoundInfoExts::playIfSet(SoundInfoOption(some(plain)));
    SoundInfoExts::playIfSet(SoundInfoOption());
    EXPECT_EQ(SoundInfo::recentPlays(*plain), 1) << "an option plays what it holds";
}

TEST_F(Sounds, AStaleHandleLeavesTheNextPlayOfItsSourceAlone) {
    const auto blip = definition("{delayBetweenSounds: 0}", {flat(1000, 0.05)});
    const auto first = blip->play();
    EXPECT_EQ(first.currentlyPlayingClipLength().getOrElse(0.f), blip->clips[0]->length());
    // Ten frames outlast the clip of 0.05 s, so its source returns to the pool without a call to
    // `stop`.
    step(10);
    EXPECT_FALSE(first.isPlaying());
    const auto second = blip->play();
    // Both handles now point to the same pooled sound, so a handle has to know which play it
    // belongs to. Otherwise the `stop` on the first one would silence the second.
    EXPECT_EQ(second.pooledSound, first.pooledSound) << "the pool gave the node back";
    EXPECT_FALSE(first.isValid());
    first.stop();
    EXPECT_TRUE(second.isPlaying());
    second.stop();
    EXPECT_FALSE(second.isPlaying());
    EXPECT_FALSE(second.pooledSound->node().activeSelf());
    EXPECT_FALSE(SoundInfo::AudioOperations::empty().currentlyPlayingClipLength());
}

TEST_F(Sounds, APlayEndsWithItsSceneUnlessItBelongsToAll) {
    const auto level = SceneManager::createScene("level");
    SceneManager::setActiveScene(level);
    const auto hum = definition("{delayBetweenSounds: 0}", {flat(1000, 5)});
    // Without a scene argument a play belongs to the scene active at its start, here the one about
    // to be unloaded.
    const auto bound = hum->play();
    const auto free = hum->play(SoundInfo::PlayIn::allScenes());
    const auto given = hum->play(SoundInfo::PlayIn::given(SceneManager::createScene("other")));
    SceneManager::unloadSceneAsync(level);
    // The unload is asynchronous, hence the frames. They are far shorter than the 5 s clip, so a
    // sound that stops here was ended by its scene.
    step(3);
    EXPECT_FALSE(bound.isPlaying());
    EXPECT_TRUE(free.isPlaying());
    EXPECT_TRUE(given.isPlaying());
}

TEST_F(Sounds, TheSettingsMuteAtTheStartOfAPlayWhichStillCounts) {
    AudioSettings::soundsEnabled().setValue(false);
    const auto effect = definition("{maxSimultaneousSounds: 1}", {flat(1000, 5)});
    // The range has a single value, which makes the volume predictable: 0.5 from the draw times
    // 0.5 from the caller is 0.25.
    const auto music = definition("{_type: Music, volumeRange: [0.5, 0.5]}", {flat(1000, 5)});
    const auto muted = effect->play();
    EXPECT_EQ(muted.pooledSound->audioSource()->volume, 0);
    // The muted play used up the only place in the window, so this one is refused just as it would
    // be with sound on.
    EXPECT_FALSE(effect->play().isValid());
    EXPECT_EQ(music->play(0.5f).pooledSound->audioSource()->volume, 0.25f);
    AudioSettings::musicEnabled().setValue(false);
    EXPECT_EQ(music->play().pooledSound->audioSource()->volume, 0);
    AudioSettings::soundsEnabled().setValue(true);
    EXPECT_EQ(muted.pooledSound->audioSource()->volume, 0) << "a playing sound keeps its volume";
    // The value 2 is no member of the enum; it throws instead of falling back to one of the two
    // settings.
    EXPECT_THROW(AudioSettings::audioEnabled(static_cast<AudioType>(2)), ArgumentOutOfRangeException);
}

TEST_F(Sounds, ADefinitionWithoutClipsFailsBeforeItTakesASource) {
    const auto empty = definition("{}", {});
    // The clip is drawn before a node is taken and before the start is counted, so the exception
    // leaves the pool and the count as they were.
    EXPECT_THAT([&] { empty->play(); }, testing::ThrowsMessage<Exception>(testing::HasSubstr("#get on None!")));
    EXPECT_EQ(pooledNodes(), 0);
    EXPECT_EQ(SoundInfo::recentPlays(*empty), 0);
}

TEST_F(Sounds, PooledSoundsReachTheOutputOnTheirGroupAndAfterTheirDelay) {
    ASSERT_TRUE(AudioDevice::openLoopback());
    const auto group = create<AudioMixerGroup>();
    // About -6.02 decibels halve the amplitude, so the clip's 8000 should come out as 4000.
    group->volume = -6.0206f;
    const auto tone = definition("{}", {flat(8000, 0.5)});
    // The second argument is the delay in seconds. The clip sounds from 0.5 s to 1 s, and the 70
    // frames listened to reach about 1.17 s.
    tone->play(group, 0.5f);
    const Samples heard = listen(70);
    // Stops 100 samples short of the start, which leaves room for a slightly early onset.
    EXPECT_LE(std::ranges::max(std::span(heard).first(audioSampleRate / 2 - 100)), 1);
    EXPECT_NEAR(heard[audioSampleRate / 2 + 1000], 4000, 2);
    EXPECT_LE(std::ranges::max(std::span(heard).last(1000)), 1) << "it ended and went back to the pool";
    EXPECT_FALSE(findAllObjects<PooledSound>()[0]->inUse());
}

TEST_F(Sounds, PlayersAndSequencesPlayTheirDefinitionsInTurn) {
    const auto a = definition("{delayBetweenSounds: 0}", {flat(1000, 0.1)});
    const auto b = definition("{maxSimultaneousSounds: 1, delayBetweenSounds: 5}", {flat(1000, 0.1)});
    // Uses up the one play that `b` allows in 5 s, so the sequence will find it refused when its
    // turn comes.
    b->play();
    const auto c = definition("{delayBetweenSounds: 0}", {flat(2000, 0.5)});
    const auto sequence = std::make_shared<SoundSequence>();
    sequence->play(a);
    sequence->play(b);
    sequence->play(c);
    // The first definition starts at once and does not count as queued.
    EXPECT_EQ(sequence->queued(), 2);
    // Twelve frames are about 0.2 s: the 0.1 s clip is over, `b` is refused, and `c` with its 0.5
    // s is playing.
    step(12);
    EXPECT_EQ(sequence->queued(), 0) << "the refused one was passed over at once";
    EXPECT_TRUE(sequence->isPlaying());
    sequence->play(a);
    EXPECT_EQ(sequence->queued(), 1);
    // One second covers the rest of `c` and the 0.1 s of the queued `a`.
    step(60);
    EXPECT_EQ(sequence->queued(), 0);
    EXPECT_FALSE(sequence->isPlaying());
}

TEST_F(Sounds, PlayersPlayDefinitionsFromFilesAndAGroupStopsAtAMissingOne) {
    Resources::addFile("sounds/beep", "{layers: [{duration: 0.1}]}");
    Resources::addFile("sounds/beeps", "{type: SoundInfo, clips: [sounds/beep], delayBetweenSounds: 0}");
    const auto node = spawn(R"(
SoundEffectPlayer: {playOnEnable: true, soundInfo: sounds/beeps}
SoundEffectGroupPlayer: {sounds: [{_soundInfo: sounds/beeps, _delay: 250ms}, [~, 0ms], [sounds/beeps, 0ms]]})");
    const auto inUse = [] {
        // A sound that still waits for its delay counts as in use.
        return std::ranges::count_if(findAllObjects<PooledSound>(), [](const auto& sound) { return sound->inUse(); });
    };
    EXPECT_EQ(inUse(), 1);
    const auto group = node->getComponent<SoundEffectGroupPlayer>();
    // The group starts its entries in order. The first is under way when the missing second one
    // throws, and the third is never reached, so only one sound is added.
    EXPECT_THROW(group->play(), NullReferenceException);
    EXPECT_EQ(inUse(), 2);
    std::vector<long> byFrame;
    for (int frame = 0; frame < 24; ++frame) {
        step(1, 1 / 60.f);
        byFrame.push_back(inUse());
    }
    EXPECT_EQ(byFrame[11], 1) << "at 0.2 s the beep played at once is over, the one 250 ms later goes on";
    // After 24 frames, or 0.4 s, the delayed beep is over too, since it ended at 0.25 + 0.1 = 0.35
    // s.
    EXPECT_EQ(byFrame[23], 0);

    // The hook is static and outlives the test, so it is put back below, before the expectation.
    // The volumes keep the 0.5 because they are set when a play starts.
    SoundEffectPlayerBase::volumeFromPosition = [](Vector3 at) { return at.x; };
    node->transform().setPosition({0.5f, 0, 0});
    node->getComponent<SoundEffectPlayer>()->play();
    EXPECT_THROW(group->play(), NullReferenceException);
    SoundEffectPlayerBase::volumeFromPosition = [](Vector3) { return 1.f; };
    std::vector<float> volumes;
    for (const auto& sound : findAllObjects<PooledSound>()) {
        if (sound->inUse()) volumes.push_back(sound->audioSource()->volume);
    }
    EXPECT_THAT(volumes, ElementsAre(0.5f, 0.5f)) << "the player's and the group's first";
}

} // namespace
} // namespace vrk

namespace vrk {
namespace {

class ContinuousSounds : public Sounds {
protected:
    Handle<ContinuousSoundInfo> loopOf(Handle<AudioClip> loop, Handle<AudioClip> preloop = nullptr) {
        const auto info = create<ContinuousSoundInfo>();
        info->loop = loop;
        info->optionalPreloop = preloop;
        // Full volume at distance 0, falling evenly to silence at the far end of the range.
        info->curve = AnimationCurve::linear(0, 1, 1, 0);
        return info;
    }

    Handle<SceneNode> camera = spawn("{tag: MainCamera, Camera: }");
};

TEST_F(ContinuousSounds, TheVolumeFollowsTheDistanceAndTheSetting) {
    const auto info = loopOf(flat(1000, 1));
    const auto target = SceneNode::create("Engine");
    target->transform().setPosition({15, 20, -300});
    const auto sound = ContinuousSoundHelper::playWithVolume(target, info, 1);
    // The root of 15² + 20² is 25, half of the 50 units the curve spans, which gives 0.5. The z of
    // -300 plays no part.
    EXPECT_FLOAT_EQ(sound->audio->volume, 0.5f) << "25 units away in x and y";
    target->transform().setPosition({49.5f, 0, 0});
    step();
    // At 49.5 of 50 units the curve still yields 0.01, and so small a volume is rounded down to
    // silence.
    EXPECT_EQ(sound->audio->volume, 0) << "the curve gives 0.01 there";
    target->transform().setPosition({10, 0, 0});
    AudioSettings::soundsEnabled().setValue(false);
    // Unlike a pooled sound, a continuous one follows the setting while it plays. It returns at 10
    // of 50 units with a volume of 0.8.
    step();
    EXPECT_EQ(sound->audio->volume, 0);
    AudioSettings::soundsEnabled().setValue(true);
    step();
    EXPECT_FLOAT_EQ(sound->audio->volume, 0.8f);
    EXPECT_EQ(sound->node().name(), "Continuous Sound");
    target->setActive(false);
    step(1, 1 / 60.f);
    EXPECT_LT(sound->audio->volume, 0.8f) << "an inactive target's sound fades";
    target->setActive(true);
    // One frame is enough to regain the full volume: only the way out is faded.
    step();
    EXPECT_FLOAT_EQ(sound->audio->volume, 0.8f);

    destroy(target);
    // With scaled time at a standstill, the fade can only finish if it runs on unscaled time.
    Time::setTimeScale(0);
    step(6, 1 / 60.f);
    EXPECT_TRUE(sound) << "still fading";
    step(2, 1 / 60.f);
    EXPECT_FALSE(sound) << "silent within 0.1 s of unscaled time and then gone";
    Time::setTimeScale(1);
}

TEST_F(ContinuousSounds, APlayerFadesOneSoundOutWhileItStartsTheNext) {
    const auto player = spawn("{position: [0, 0, 5]}")->addComponent<module_sounds::ContinuousSoundPlayer>();
    player->init(loopOf(flat(1000, 1)));
    player->play();
    const auto first = player->playingAudio;
    player->play();
    // A second `play` keeps the current sound; after `fadeOut` the player counts as free and
    // starts a new one beside the fading one.
    EXPECT_EQ(player->playingAudio, first) << "one at a time";
    player->fadeOut();
    player->play();
    const auto second = player->playingAudio;
    EXPECT_NE(second, first);
    step(6, 0.02f);
    // The fade takes 0.2 s, so after 6 steps of 0.02 s, or 0.12 s, a share of 0.4 is left. Six
    // more steps pass its end.
    EXPECT_NEAR(first->volumeMultiplier, 0.4f, 0.01f);
    step(6, 0.02f);
    EXPECT_EQ(first->volumeMultiplier, 0);
    EXPECT_EQ(first->audio->volume, 0);
    EXPECT_TRUE(first) << "it stays, silent, while its target lives";
    player->setVolume(0.5f);
    step();
    EXPECT_FLOAT_EQ(second->audio->volume, 0.5f);
    player->stop();
    // The player lets go of the sound at once, while the sound's node needs some frames to
    // disappear.
    EXPECT_FALSE(player->playingAudio);
    step(10);
    EXPECT_FALSE(second);
}

TEST_F(ContinuousSounds, ALoopStartsExactlyAtTheEndOfItsLeadIn) {
    ASSERT_TRUE(AudioDevice::openLoopback());
    const auto sound = ContinuousSoundHelper::playWithVolume(camera, loopOf(flat(2000, 0.02), flat(6000, 0.25)), 1);
    const Samples heard = listen(30);
    // Only the lead-in at 6000 exceeds 3000, and the loop at 2000 is the first level below 4000
    // after it. The two positions therefore mark the lead-in's start and end to the sample.
    const auto begins = std::ranges::find_if(heard, [](auto level) { return level > 3000; });
    const auto loops = std::find_if(begins, heard.end(), [](auto level) { return level < 4000; });
    EXPECT_EQ(loops - begins, audioSampleRate / 4);
    EXPECT_NEAR(*std::max_element(begins, loops), 6000, 2) << "the lead-in alone";
    // The loop lasts 0.02 s and repeats many times in the rest of the half second, so a gap at a
    // seam would show as a low and an overlap as a high.
    const auto [low, high] = std::minmax_element(loops, heard.end());
    EXPECT_NEAR(*low, 2000, 2) << "no gap";
    EXPECT_NEAR(*high, 2000, 2);
    EXPECT_TRUE(sound->audio->isPlaying());
}

TEST_F(ContinuousSounds, MusicOutlivesTheSceneItStartedInWhereASoundEndsWithIt) {
    // The camera was spawned before this scene became active. It remains as the target, so the hum
    // ends because of its own scene and not because its target is gone.
    SceneManager::setActiveScene(SceneManager::createScene("level"));
    const auto music = loopOf(flat(1000, 1));
    music->type_ = AudioType::Music;
    const auto tune = ContinuousSoundHelper::playWithVolume(camera, music, 1);
    const auto hum = ContinuousSoundHelper::playWithVolume(camera, loopOf(flat(1000, 1)), 1);
    const auto everywhere = SceneNode::create("Everywhere")->addComponent<module_sounds::ContinuousSoundPlayer>();
    everywhere->init(loopOf(flat(1000, 1)), false, true);
    everywhere->playWithTarget(camera);
    const auto kept = everywhere->playingAudio;
    SceneManager::unloadSceneAsync(SceneManager::activeScene());
    step(3);
    EXPECT_TRUE(tune);
    EXPECT_FALSE(hum);
    EXPECT_TRUE(everywhere) << "a player in all scenes";
    EXPECT_TRUE(kept) << "and its sound";
}

TEST_F(ContinuousSounds, AChainPlaysItsClipsRoundAndRoundWithoutGaps) {
    ASSERT_TRUE(AudioDevice::openLoopback());
    Resources::addFile("sounds/a", "{layers: [{duration: 0.1}]}");
    const auto player = spawn("ChainBackgroundPlayer: ")->getComponent<ChainBackgroundPlayer>();
    const auto chain = create<ChainBackgroundAudio>();
    // One round takes 0.1 + 0.15 + 0.05 = 0.3 s. Sixty frames hold three rounds and the beginning
    // of a fourth, hence the final 1.
    chain->chain = {flat(1000, 0.1), flat(2000, 0.15), flat(3000, 0.05)};
    player->init(chain);
    const Samples heard = listen(60);
    // Levels in thousands, one for each run, from the first sound on.
    std::vector<int> levels;
    for (const auto sample : heard) {
        // Adding 500 rounds to the nearest thousand, so 1999 counts as 2. Silence is skipped only
        // before the first sound; a later gap would appear in the list as 0.
        const int level = (sample + 500) / 1000;
        if ((levels.empty() && level != 0) || (!levels.empty() && levels.back() != level)) levels.push_back(level);
    }
    EXPECT_THAT(levels, ElementsAre(1, 2, 3, 1, 2, 3, 1, 2, 3, 1)) << "a second holds three rounds and a bit";

    const auto single = spawn("ChainBackgroundPlayer: ")->getComponent<ChainBackgroundPlayer>();
    chain->chain = {};
    // An empty chain fails in `init`, before a source is set.
    EXPECT_THROW(single->init(chain), IndexOutOfRangeException);
    EXPECT_FALSE(single->currentSource);
}

TEST_F(ContinuousSounds, PlayersPlacedInFilesStartByThemselves) {
    Resources::addFile("sounds/hum", "{layers: [{duration: 0.5}], loopLength: 0.5}");
    Resources::addFile("sounds/chain", "{type: ChainBackgroundAudio, chain: [sounds/hum, sounds/hum]}");
    Resources::addFile("sounds/engine", "{type: ContinuousSoundInfo, loop: sounds/hum, curve: 1}");
    // The curve is a constant 1, so distance has no effect and the volumes below are the plain
    // multipliers from the YAML.
    const auto node = spawn(R"(
ChainBackgroundPlayer: {chainSO: sounds/chain}
module_sounds.ContinuousSoundPlayer: {soundInfo: sounds/engine, playOnEnable: true, defaultPlayVolume: 0.5}
children: {Hum: {ContinuousSoundHelper: {target: .., soundInfo: sounds/engine, volumeMultiplier: 0.25}}})");
    step();
    EXPECT_FLOAT_EQ(node->find("Hum")->getComponent<ContinuousSoundHelper>()->audio->volume, 0.25f);
    EXPECT_TRUE(node->getComponent<ChainBackgroundPlayer>()->currentSource->isPlaying());
    const auto playing = node->getComponent<module_sounds::ContinuousSoundPlayer>()->playingAudio;
    ASSERT_TRUE(playing);
    EXPECT_FLOAT_EQ(playing->audio->volume, 0.5f);

    const auto empty =
        spawn("module_sounds.ContinuousSoundPlayer: ")->getComponent<module_sounds::ContinuousSoundPlayer>();
    EXPECT_THROW(empty->play(), NullReferenceException);
    const auto helpers = findAllObjects<ContinuousSoundHelper>();
    // The two are the helper placed under `Hum` and the one the first player started. Templates
    // are left out of the count.
    EXPECT_EQ(std::ranges::count_if(helpers, [](const auto& helper) { return !helper->node().isTemplate(); }), 2)
        << "a failed play leaves no node behind";
}

} // namespace
} // namespace vrk
