#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <random>
#include <thread>

#include "clip_measures.h"
#include "game/entry/game_init.h"
#include "game/sounds/ambience.h"
#include "game/sounds/continuous_sound_player.h"
#include "game/sounds/sound_system.h"
#include "game/support/game_test.h"
#include "loudness_meter.h"
#include "platform/engine/audio/audio_device.h"
#include "platform/engine/audio/audio_source.h"
#include "platform/engine/support/held_workers.h"
#include "platform/engine/support/sample_correlation.h"
#include "progression/metagame/game_settings.h"
#include "sim/data/assets/debugging_settings.h"
#include "support/eventually.h"

namespace game {
namespace {

constexpr int rate = kestrum::audioSampleRate;

/// `seconds` of a sine at `hertz` and `level` (of full scale) in the left channel and `right` times that in the right.
Samples stereoTone(double hertz, double seconds, double level, double right, double phase = 0) {
    Samples samples(2 * static_cast<std::size_t>(seconds * rate));
    for (std::size_t i = 0; i < samples.size() / 2; ++i) {
        const double x = level * std::sin(2 * std::numbers::pi * hertz * static_cast<double>(i) / rate + phase);
        samples[2 * i] = static_cast<std::int16_t>(std::lround(32767 * x));
        samples[2 * i + 1] = static_cast<std::int16_t>(std::lround(32767 * x * right));
    }
    return samples;
}

TEST(LoudnessMeter, ReadsTonesAsTheStandardDoes) {
    // A 997 Hz sine at full scale in both channels reads 0 LUFS, in one channel 3 less; the gates leave out silence.
    EXPECT_NEAR(measureProgramme(stereoTone(997, 2, 1, 1), 2).integrated, 0, 0.1);
    EXPECT_NEAR(measureProgramme(stereoTone(997, 2, 0.1, 1), 2).integrated, -20, 0.1);
    EXPECT_NEAR(measureProgramme(stereoTone(997, 2, 1, 0), 2).integrated, -3.01, 0.1);
    auto withSilence = stereoTone(997, 2, 0.1, 1);
    withSilence.resize(withSilence.size() * 3);
    const auto gated = measureProgramme(withSilence, 2);
    // Within the blocks that end the tone, which the gates keep.
    EXPECT_NEAR(gated.integrated, -20, 0.5);
    EXPECT_NEAR(gated.silence, 2 / 3.0, 0.02);
    // The weighting: 100 Hz counts less, 3 kHz more.
    EXPECT_LT(measureProgramme(stereoTone(100, 2, 0.1, 1), 2).integrated, -20.5);
    EXPECT_GT(measureProgramme(stereoTone(3000, 2, 0.1, 1), 2).integrated, -18);
    // A quarter of the rate, sampled half way between its crests, peaks 3 dB above its samples.
    const auto between = measureProgramme(stereoTone(rate / 4.0, 1, 0.5, 1, std::numbers::pi / 4), 2);
    EXPECT_NEAR(between.truePeak, 20 * std::log10(0.5), 0.5);
    // Alike, opposed and unrelated channels.
    EXPECT_NEAR(between.correlation, 1, 1e-6);
    EXPECT_NEAR(correlationOf(stereoTone(440, 1, 0.5, -1)), -1, 1e-6);
    Samples unrelated(2 * rate);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> noise(-8000, 8000);
    for (auto& sample : unrelated) sample = static_cast<std::int16_t>(noise(random));
    EXPECT_NEAR(correlationOf(unrelated), 0, 0.02);
}

/// Measures what the game wrote through SDL's disk audio driver (raw 16-bit stereo at the engine's rate), named by
/// `STRAVELLE_RECORDING`; skipped without it.
// A minute of the game as it left it, recorded through SDL's disk audio driver (scripts/play_menus cuts one of the
// main menu and one of a match): -16 LUFS within 1 LU, a true peak at or under -1 dBTP, and sound all through.
TEST(LoudnessMeter, ARecordingOfTheGameHoldsTheMixsGoal) {
    const char* path = std::getenv("STRAVELLE_RECORDING");
    if (!path) GTEST_SKIP() << "STRAVELLE_RECORDING names no recording";
    std::ifstream file(path, std::ios::binary);
    ASSERT_TRUE(file) << path;
    Samples samples;
    for (std::int16_t sample = 0; file.read(reinterpret_cast<char*>(&sample), sizeof sample);)
        samples.push_back(sample);
    const auto measures = measureProgramme(samples, 2);
    const auto loud = std::ranges::count_if(measures.momentary, [&](double block) { return block > -70; });
    std::printf("%s: %.0f s, integrated %.1f LUFS, true peak %.1f dBTP, correlation %.2f, silence %.1f%%\n", path,
                static_cast<double>(samples.size()) / 2 / rate, measures.integrated, measures.truePeak,
                measures.correlation, 100 * measures.silence);
    std::printf("  %td of %zu blocks of 400 ms above -70 LUFS\n", loud, measures.momentary.size());
    EXPECT_GE(samples.size(), std::size_t{2} * 55 * rate) << "under 55 s";
    EXPECT_NEAR(measures.integrated, -16, 1);
    EXPECT_LE(measures.truePeak, -1);
    EXPECT_LT(measures.silence, 0.05);
}

/// A match heard from the camera, scripted: eight players, seven of them spread over the map and one at the camera,
/// firing, running, jumping, hit and blown up, with the calls of the match, the player's own sounds, two loops, the
/// map's bed and the match music, rendered through the stereo loopback output as fast as it can go.
class RenderedFight : public GameTest {
protected:
    static constexpr int ticksPerSecond = 30, framesPerTick = rate / ticksPerSecond;
    static constexpr float tick = 1.f / ticksPerSecond;

    RenderedFight() {
        AudioDevice::openLoopback(2);
        sounds::ContinuousSoundPlayer::viewportPosition = {};
        GameInit::instance(false, false);
    }
    ~RenderedFight() override { AudioDevice::close(); }

    Handle<GameplaySoundSimple> sound(std::string_view name) {
        return Resources::require<GameplaySoundSimple>(format("sounds/{0}", name));
    }

    void advance(int ticks) {
        for (int i = 0; i < ticks; ++i) {
            step(1, tick);
            std::ranges::copy(AudioDevice::render(framesPerTick), std::back_inserter(heard));
            limiterTicks += AudioDevice::takeLowestMasterGain() < 0.999f;
        }
    }

    SoundSystem& system = SoundSystem::create(RxVal<>::a(some(Viewport{ViewportDeployment{}})), {});
    Samples heard;
    int limiterTicks = 0;
};

TEST_F(RenderedFight, IsLoudEnoughInStereoAndNeverDeadAir) {
    // A shot on the left is heard on the left.
    system.play(sound("weapons/pop"), {-12, 0});
    advance(6);
    double left = 0, right = 0;
    for (std::size_t i = 0; i + 1 < heard.size(); i += 2) {
        left += double{1.0 * heard[i]} * heard[i];
        right += double{1.0 * heard[i + 1]} * heard[i + 1];
    }
    EXPECT_GT(left, 16 * right);
    heard.clear();

    // The foundry's bed, as its backdrop plays it.
    const auto foundry =
        Resources::require<SceneNode>("templates/map/foundry/backdrop")->getComponentInChildren<AmbientBed>(true);
    const auto bed = SceneNode::create("Bed")->addComponent<AmbientBed>();
    bed->clip = foundry->clip;
    bed->group = foundry->group;
    bed->volume = foundry->volume;
    BackgroundMusic::play("match");

    std::mt19937 random(28);
    const auto chance = [&](double p) { return std::uniform_real_distribution<>(0, 1)(random) < p; };
    const std::vector<std::string_view> guns{"weapons/pop",    "weapons/rattle", "weapons/boom", "weapons/crack",
                                             "weapons/zapgun", "weapons/thunk",  "weapons/ping", "weapons/hiss"};
    struct Player {
        float home, reach, speed;
        std::string_view gun;
        float fireEvery;
        int busyUntil = 0, nextShot = 0, nextStep = 0;
        bool fighting = false;
    };
    std::vector<Player> players;
    for (int i = 0; i < 7; ++i) {
        players.push_back({static_cast<float>(i < 3 ? i - 3 : i - 2) * 7, 4 + static_cast<float>(i % 3) * 2,
                           0.3f + 0.1f * static_cast<float>(i), guns[static_cast<std::size_t>(i)],
                           i == 1             ? 0.1f
                           : i == 2 || i == 5 ? 1.2f
                                              : 0.6f});
    }
    const auto fire = Resources::require<GameplaySound>("sounds/world/fire");
    const auto platform = Resources::require<GameplaySound>("sounds/world/platform_forwards");
    const auto fireAt = SceneNode::create("Fire"), platformAt = SceneNode::create("Platform");
    fireAt->transform().setPosition({12, 0, 0});
    platformAt->transform().setPosition({-18, 4, 0});

    // Ticks within two seconds of a sound in the middle: a call, the player's own, their gun.
    std::vector<bool> centred;
    int lastCentred = 0;
    const auto inTheMiddle = [&](int t) { lastCentred = t; };
    system.play(sound("interface/deathmatch"), {});
    constexpr int seconds = 60;
    for (int t = 0; t < seconds * ticksPerSecond; ++t) {
        const float now = static_cast<float>(t) * tick;
        for (auto& player : players) {
            const Vector2 at(player.home + player.reach * std::sin(player.speed * now), 0);
            if (t >= player.busyUntil) {
                player.fighting = !player.fighting;
                player.busyUntil = t + static_cast<int>((player.fighting ? 1 + 2 * chance(0.5) : 2 + 3 * chance(0.5)) *
                                                        ticksPerSecond);
            }
            if (player.fighting && t >= player.nextShot) {
                system.play(sound(player.gun), at);
                player.nextShot = t + std::max(1, static_cast<int>(player.fireEvery * ticksPerSecond));
                if (chance(0.25)) {
                    const Vector2 target(at.x + (chance(0.5) ? 6.f : -6.f), 0);
                    system.play(sound("impacts/hit"), target);
                    if (chance(0.5)) system.play(sound("character/hurt"), target);
                }
            } else if (!player.fighting && t >= player.nextStep) {
                system.play(sound("character/step"), at);
                player.nextStep = t + 9;
                if (chance(0.08)) system.play(sound("character/jump"), at);
                if (chance(0.08)) system.play(sound("character/land"), at);
            }
        }
        // The one at the camera fires now and then, and reloads.
        if (t % 300 == 40) {
            for (int shot = 0; shot < 4; ++shot) system.play(sound("weapons/pop"), {0.5f, 0});
            inTheMiddle(t);
        }
        if (t % 300 == 80) {
            system.play(sound("weapons/reload"), {0.5f, 0});
            inTheMiddle(t);
        }
        // A rocket every eight seconds, somewhere.
        if (t % 240 == 120) {
            system.play(sound("weapons/whoosh"), {-8, 2});
            system.play(sound("impacts/explosion"), {std::array{-16.f, 7.f, 18.f}[(t / 240) % 3], 0});
        }
        // The player's own kills and death, and the calls of the match.
        for (const auto& [second, name] : {std::pair{12, "character/kill"},
                                           {27, "character/defeat"},
                                           {30, "character/spawn"},
                                           {33, "character/kill"},
                                           {50, "character/kill"}}) {
            if (t == second * ticksPerSecond) {
                sound(name)->play(1, {}, 0, GameplaySound::ownAudioMixerGroup);
                inTheMiddle(t);
            }
        }
        for (const auto& [second, name] : {std::pair{0, "interface/deathmatch"},
                                           {34, "interface/streak/double_kill"},
                                           {51, "interface/streak/triple_kill"}}) {
            if (t == second * ticksPerSecond) {
                if (t > 0) system.play(sound(name), {});
                inTheMiddle(t);
            }
        }
        if (now > 15 && now < 35) system.play(fire, fireAt->transform());
        system.play(platform, platformAt->transform());
        advance(1);
        centred.push_back(t - lastCentred < 2 * ticksPerSecond);
    }
    advance(30);

    Samples offCentre;
    for (std::size_t t = 0; t < centred.size(); ++t) {
        if (centred[t]) continue;
        const auto from = heard.begin() + static_cast<std::ptrdiff_t>(2 * t * framesPerTick);
        offCentre.insert(offCentre.end(), from, from + 2 * framesPerTick);
    }
    const auto measures = measureProgramme(heard, 2);
    const double correlation = correlationOf(offCentre);
    std::printf(
        "integrated %.1f LUFS, true peak %.1f dBTP, correlation %.2f (%.2f while sources are off centre, %.0f "
        "s), silence %.1f%%, the limiter at work in %d of %zu ticks, at most %d sources held\n",
        measures.integrated, measures.truePeak, measures.correlation, correlation,
        static_cast<double>(offCentre.size()) / 2 / rate, 100 * measures.silence, limiterTicks, centred.size(),
        AudioDevice::mostSourcesHeld());
    EXPECT_NEAR(measures.integrated, -16, 2);
    EXPECT_LE(measures.truePeak, -1);
    EXPECT_GT(offCentre.size(), 20u * 2 * rate) << "the script has too little off centre";
    EXPECT_LT(correlation, 0.9);
    EXPECT_LT(measures.silence, 0.05);
    // The mixer's sources hold the fight twice over, so that none of its voices is left out.
    EXPECT_LE(2 * AudioDevice::mostSourcesHeld(), AudioDevice::sources);
}

/// A mono clip as the stereo output plays it in the middle, at `gain`.
Samples centred(const Samples& clip, double gain) {
    Samples stereo(2 * clip.size());
    for (std::size_t i = 0; i < clip.size(); ++i) {
        stereo[2 * i] = stereo[2 * i + 1] =
            static_cast<std::int16_t>(std::lround(clip[i] * gain * std::numbers::sqrt2 / 2));
    }
    return stereo;
}

class Music : public GameTest {
protected:
    ~Music() override {
        BackgroundMusic::stop();
        AudioDevice::close();
    }

    static Handle<ChainBackgroundAudio> theme(std::string_view name) {
        return Resources::require<ChainBackgroundAudio>(format("audio/themes/{0}", name));
    }
    /// Steps the frames until a worker has made the music's clips and it has started; the limit only guards a hang,
    /// since making them under the sanitizers on a busy machine has taken over 30 s.
    static void untilStarted(const Handle<BackgroundMusic>& music) {
        ASSERT_TRUE(support::eventually(
            [&] {
                step();
                return static_cast<bool>(music->player());
            },
            std::chrono::minutes(5), std::chrono::milliseconds(10)));
    }
};

/// One track of a theme, of `tracks` in its chain, and the loudness that it holds: the menu has the room to itself; a
/// match's theme stays 8 to 14 LU under the fight's -16. The menu's pad, pluck and bell stand apart; a match's themes
/// stay in the middle, under the fight.
struct ThemeTrack {
    const char* theme;
    std::size_t track, tracks;
    double quietest, loudest;
    bool stereo;

    friend void PrintTo(const ThemeTrack& track, std::ostream* out) { *out << track.theme << " #" << track.track; }
};

/// Each track a case of its own: making a minute of music and measuring it took each a good part of a minute under the
/// sanitizers on a busy machine, and all three in one test most of its time.
class MusicTrack : public Music, public testing::WithParamInterface<ThemeTrack> {};

TEST_P(MusicTrack, LastsAMinuteLoopsWithoutASeamAndSitsUnderTheFight) {
    const auto& [name, index, tracks, quietest, loudest, stereo] = GetParam();
    const double group = Resources::require<AudioMixerGroup>("audio/music")->levels().gain();
    const auto chain = theme(name);
    ASSERT_EQ(chain->chain.size(), tracks) << name;
    const auto& track = chain->chain.at(index);
    const auto where = format("{0}: {1}", name, track->assetPath());
    const auto clip = measure(*track->samples(), true);
    EXPECT_GE(clip.seconds, 60) << where;
    EXPECT_LE(clip.seamStep, 1.2) << where << " clicks where it loops";
    EXPECT_LE(clip.seamBend, 1.5) << where << " clicks where it loops";
    EXPECT_GE(clip.onSmallSpeaker, -10) << where << " is lost on a phone";
    const double loudness = measureProgramme(centred(*track->samples(), group), 2).integrated;
    std::printf("%s: %.1f s, %.1f LUFS\n", where.c_str(), clip.seconds, loudness);
    EXPECT_GE(loudness, quietest) << where;
    EXPECT_LE(loudness, loudest) << where;
    ASSERT_EQ(track->sides() != nullptr, stereo) << where;
    if (!stereo) return;
    const auto& sides = *track->sides();
    const double apart = correlationOf(sides);
    std::printf("%s: left against right %.2f\n", where.c_str(), apart);
    EXPECT_LT(apart, 0.95) << where;
    EXPECT_GT(apart, 0.3) << where << " falls apart in mono";
    EXPECT_NEAR(measureProgramme(sides, 2).integrated, measureProgramme(centred(*track->samples(), 1), 2).integrated, 1)
        << where << " is as loud in stereo as in the middle";
}

INSTANTIATE_TEST_SUITE_P(EveryTheme, MusicTrack,
                         testing::Values(ThemeTrack{"menu", 0, 1, -18.0, -14.0, true},
                                         ThemeTrack{"match", 0, 2, -30.0, -24.0, false},
                                         ThemeTrack{"match", 1, 2, -30.0, -24.0, false}),
                         [](const testing::TestParamInfo<ThemeTrack>& track) {
                             return format("{0}{1}", track.param.theme, track.param.track);
                         });

TEST_F(Music, PlaysByNameThroughItsGroupAndFollowsTheSettings) {
    ASSERT_TRUE(AudioDevice::openLoopback(2));
    const auto group = Resources::require<AudioMixerGroup>("audio/music");
    // Its theme is made on a worker while the frames go on, and starts in the frame after it is made. The workers are
    // held meanwhile, so that none has made it before the frames look.
    Handle<BackgroundMusic> menu;
    {
        const HeldWorkers held;
        menu = BackgroundMusic::play("menu");
        step(2);
        EXPECT_FALSE(theme("menu")->chain.front()->ready());
        EXPECT_FALSE(menu->player());
    }
    const auto& clip = theme("menu")->chain.front();
    untilStarted(menu);
    ASSERT_TRUE(clip->ready());
    const auto& source = menu->player()->currentSource;
    EXPECT_EQ(source->clip, theme("menu")->chain.front());
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(source->outputAudioMixerGroup, group);
    const auto heard = [] {
        step(2);
        AudioDevice::render(rate / 10);
        return measureProgramme(AudioDevice::render(rate), 2).integrated;
    };
    EXPECT_GT(heard(), -30);

    GameSettings::instance().musicLevel.setValue(0.5f);
    step(2);
    EXPECT_NEAR(group->levels().volume, Resources::require<AudioMixerGroup>("audio/music")->volume - 6.02f, 0.01);
    GameSettings::instance().musicLevel.setValue(1);
    AudioSettings::musicEnabled().setValue(false);
    EXPECT_LT(heard(), -70);
    EXPECT_TRUE(source->isPlaying()) << "it goes on silently";
    AudioSettings::musicEnabled().setValue(true);
    EXPECT_GT(heard(), -30);

    // A match's themes take over; the two follow each other.
    const auto match = BackgroundMusic::play("match");
    step(2);
    EXPECT_FALSE(menu);
    untilStarted(match);
    EXPECT_EQ(match->player()->currentSource->clip, theme("match")->chain[0]);
    EXPECT_EQ(match->player()->nextSource->clip, theme("match")->chain[1]);
    EXPECT_THROW(BackgroundMusic::play("elevator"), Exception);
}

TEST_F(Music, StoppedWhileItsThemeIsMadeItNeverStarts) {
    ASSERT_TRUE(AudioDevice::openLoopback(2));
    // Held, the workers have not made the theme when it is stopped, however fast they are.
    const HeldWorkers held;
    const auto menu = BackgroundMusic::play("menu");
    step();
    BackgroundMusic::stop();
    step();
    EXPECT_FALSE(menu);
    // As when the game quits at once: the assets go with the fixture while the theme's worker still makes it.
    EXPECT_FALSE(theme("menu")->chain.front()->ready());
}

TEST(AudioLevels, AreDecibelsOfTheSettings) {
    for (const auto& [level, decibels] : {std::pair{1.f, 0.f}, {0.5f, -6.02f}, {0.1f, -20.f}, {0.f, -80.f}, {2.f, 0.f}})
        EXPECT_NEAR(levelDecibels(level), decibels, 0.01) << level;
}

TEST_F(RenderedFight, EveryThemeHasAQuietBedThatLoopsCleanly) {
    for (const auto* theme : {"foundry", "ice", "forest", "ruins", "sky"}) {
        const auto backdrop = Resources::require<SceneNode>(format("templates/map/{0}/backdrop", theme));
        const auto bed = backdrop->getComponentInChildren<AmbientBed>(true);
        ASSERT_TRUE(bed && bed->clip) << theme;
        const auto clip = measure(*bed->clip->samples(), true);
        EXPECT_GE(clip.seconds, 4) << theme;
        EXPECT_LE(clip.seamStep, 1.2) << theme << " clicks where it loops";
        EXPECT_LE(clip.seamBend, 1.5) << theme << " clicks where it loops";
        EXPECT_LT(std::abs(clip.offset), 0.005) << theme;
        // Under everything: well below the fight and the music, well above dead air.
        const double loudness =
            measureProgramme(centred(*bed->clip->samples(), bed->volume * bed->group->levels().gain()), 2).integrated;
        std::printf("%s: %.1f LUFS\n", theme, loudness);
        EXPECT_GT(loudness, -45) << theme;
        EXPECT_LT(loudness, -32) << theme;
    }
}

TEST_F(RenderedFight, WhatRepeatsQuicklyIsALittleDifferentEachTime) {
    int sounds = 0;
    for (const auto& path : Resources::list("sounds")) {
        const auto sound = Resources::require<GameplaySound>(path).as<GameplaySoundSimple>();
        const bool often = path.starts_with("sounds/weapons/") || path.starts_with("sounds/impacts/") ||
                           path.starts_with("sounds/character/");
        if (!sound || !often || sound->variants <= 1) continue;
        ++sounds;
        ASSERT_GE(sound->clips.size(), 3u) << path;
        for (std::size_t i = 0; i < sound->clips.size(); ++i) {
            for (std::size_t j = i + 1; j < sound->clips.size(); ++j) {
                EXPECT_LT(correlation(*sound->clips[i]->samples(), *sound->clips[j]->samples()), 0.95)
                    << path << " #" << i + 1 << " and #" << j + 1 << " are one clip";
            }
        }
    }
    // The steps, every gun, the hits and the reloads.
    EXPECT_GE(sounds, 45);
    for (const auto* name : {"character/step", "character/jump", "character/land", "weapons/pop", "weapons/rattle",
                             "impacts/hit", "character/hurt", "weapons/reload"}) {
        EXPECT_GE(Resources::require<GameplaySoundSimple>(format("sounds/{0}", name))->clips.size(), 3u) << name;
    }
}

} // namespace
} // namespace game
