#include <cstdio>
#include <map>
#include <ranges>

#include "clip_measures.h"
#include "game/match/loading/game_map_data.h"
#include "game/match/loading/map_loading_controller.h"
#include "game/match/session/session_fixture.h"
#include "game/sounds/ambience.h"
#include "game/sounds/gameplay_sound.h"
#include "loudness_meter.h"
#include "platform/engine/audio/audio_device.h"
#include "platform/engine/audio/audio_source.h"
#include "platform/engine/audio/master_limiter.h"
#include "platform/engine/content/resources.h"
#include "progression/data/assets/game_config_asset.h"
#include "support/eventually.h"
#include "toolkit/sounds/continuous_sound.h"

namespace game {
namespace {

/// A local match of eight against bots, launched as the game launches it and heard through the loopback output.
class MatchSound : public SessionTest, public testing::WithParamInterface<const char*> {
protected:
    static constexpr int samplesPerTick = kestrum::audioSampleRate / 30;

    struct Playing {
        const AudioClip* clip = nullptr;
        bool playing = false;
    };

    MatchSound() {
        map = KestrumDB::findByPath(GetParam()).as<MapAsset>();
        defineMapScenes();
        AudioDevice::openLoopback(2);
    }
    ~MatchSound() override { AudioDevice::close(); }

    /// Steps the match, keeps what it sounds, and adds the energy of every clip it starts (and of every tick of a
    /// loop) to the account of its mixer group, at the volume it plays with.
    void listen(int ticks) {
        for (int i = 0; i < ticks; ++i) {
            step(1, tick);
            const Samples stereo = AudioDevice::render(samplesPerTick);
            std::ranges::copy(stereo, std::back_inserter(heardStereo));
            for (std::size_t at = 0; at + 1 < stereo.size(); at += 2) {
                heard.push_back(static_cast<std::int16_t>((stereo[at] + stereo[at + 1]) / 2));
            }
            const float gain = AudioDevice::takeLowestMasterGain();
            limiterTicks += gain < 0.999f;
            deepTicks += gain < 0.89f;
            lowestGain = std::min(lowestGain, gain);
            for (const auto& source : findObjectsOfType<AudioSource>(true)) {
                auto& before = playing[source.get()];
                const Playing now{source->clip.get(), source->isPlaying()};
                const auto& group = source->outputAudioMixerGroup;
                // The music and the bed are not the fight's.
                const bool fights =
                    group && group->assetPath() != "audio/music" && !source->node().getComponent<AmbientBed>();
                if (fights && now.playing && now.clip && now.clip->samples()) {
                    const double gain = source->volume * (group ? group->levels().gain() : 1);
                    double energy = energyOfClip(*now.clip);
                    if (source->loop) {
                        energy *=
                            static_cast<double>(samplesPerTick) / static_cast<double>(now.clip->samples()->size());
                    } else if (before.playing && before.clip == now.clip) {
                        energy = 0; // counted when it started
                    } else {
                        energy /= source->pitch;
                    }
                    energyOf[group ? group->assetPath() : "master"] += energy * gain * gain;
                    energyOfSound[soundOf(now.clip)] += energy * gain * gain;
                }
                before = now;
            }
        }
    }

    double energyOfClip(const AudioClip& clip) {
        auto& energy = clipEnergy[&clip];
        if (energy == 0) {
            for (const auto sample : *clip.samples()) energy += (sample / 32768.0) * (sample / 32768.0);
        }
        return energy;
    }

    std::string soundOf(const AudioClip* clip) {
        if (soundOfClip.empty()) {
            for (const auto& path : Resources::list("sounds")) {
                const auto sound = Resources::require<GameplaySound>(path);
                if (const auto simple = sound.as<GameplaySoundSimple>()) {
                    for (const auto& each : simple->clips) soundOfClip[each.get()] = path;
                } else if (const auto continuous = sound.as<GameplaySoundContinuous>()) {
                    soundOfClip[continuous->loop.get()] = path;
                    if (continuous->preloop) soundOfClip[continuous->preloop.get()] = path;
                }
            }
        }
        const auto found = soundOfClip.find(clip);
        return found == soundOfClip.end() ? "?" : found->second;
    }

    /// The loudness of the quietest call of the announcer, at full volume.
    static double quietestCall() {
        double quietest = 0;
        for (const auto& path : Resources::list("sounds")) {
            const auto sound = Resources::require<GameplaySound>(path).as<GameplaySoundSimple>();
            if (!sound || !sound->group || sound->group->assetPath() != "audio/announcer") continue;
            for (const auto& clip : sound->clips) {
                quietest = std::min(quietest, measure(*clip->samples(), false).loudness +
                                                  decibels(sound->volumeRange.to() * sound->group->levels().gain()));
            }
        }
        return quietest;
    }

    static double peakOf(std::span<const std::int16_t> samples) {
        int peak = 0;
        for (const auto sample : samples) peak = std::max(peak, std::abs(int{sample}));
        return peak / 32768.0;
    }

    /// Both channels, and their mean.
    Samples heardStereo, heard;
    int limiterTicks = 0, deepTicks = 0;
    float lowestGain = 1;
    std::map<const AudioSource*, Playing> playing;
    std::map<std::string, double> energyOf, energyOfSound;
    std::map<const AudioClip*, double> clipEnergy;
    std::map<const AudioClip*, std::string> soundOfClip;
};

TEST_P(MatchSound, AFightOfEightIsHeardFromTheCameraWithNoGroupDrowningTheRest) {
    // Made here, the music plays from the match's first frame, as it does once the loading screen has made it aside,
    // rather than whenever a worker of this slow build is done with it.
    (void)Resources::require<ChainBackgroundAudio>("audio/themes/match");
    const auto launched = MapLoadingController::loadMapAndLaunchGame(localMatch(None, 7), MatchSettings::empty(),
                                                                     KestrumDB::AllOf<GameConfigAsset>().front());
    ASSERT_TRUE(stepUntilLoaded([&] { return launched.isCompleted(); }));
    const auto controller = launched.value().get().rightOrThrow()->gameControllerFuture().value().get();
    ASSERT_TRUE(controller);
    // The bed starts once workers have made it, where it would be had it started when asked: how far on that is hangs
    // on how many frames the loading took and how soon the workers were done. Once they are done and it has started,
    // it starts again from its beginning in the first frame heard, so that what is heard is the same however fast the
    // machine is.
    ASSERT_TRUE(support::eventually([] { return AudioClip::MadeAside::working() == 0; }, std::chrono::minutes(5)));
    step(1, tick);
    const auto beds = findObjectsOfType<AmbientBed>(true);
    ASSERT_FALSE(beds.empty());
    for (const auto& bed : beds) {
        ASSERT_TRUE(bed->left()->isPlaying());
        bed->left()->stop();
        bed->right()->stop();
    }
    heard.clear();
    heardStereo.clear();
    constexpr int seconds = 60;
    listen(30 * seconds);
    // The announcer speaks first; what follows it comes from the fight.
    const auto fight = std::span<const std::int16_t>(heard).subspan(3 * kestrum::audioSampleRate);
    std::size_t loudSeconds = 0;
    for (std::size_t from = 0; from + kestrum::audioSampleRate <= fight.size(); from += kestrum::audioSampleRate)
        loudSeconds += peakOf(fight.subspan(from, kestrum::audioSampleRate)) > 0.05;
    const double peak = peakOf(heard);
    double total = 0;
    for (const auto& [group, energy] : energyOf) total += energy;
    std::printf(
        "%s: peak %.3f; the limiter at work in %d of %d ticks, its gain down to %.2f; %zu of %zu seconds of "
        "the fight heard\n",
        GetParam(), peak, limiterTicks, 30 * seconds, lowestGain, loudSeconds, fight.size() / kestrum::audioSampleRate);
    for (const auto& [group, energy] : energyOf)
        std::printf("  %s: %.0f%% of the energy\n", group.c_str(), 100 * energy / total);
    const auto programme = measureProgramme(heardStereo, 2);
    std::printf("  limiter below -1 dB in %d ticks\n", deepTicks);
    std::printf("  integrated %.1f LUFS, true peak %.1f dBTP, correlation %.2f, silence %.1f%%\n", programme.integrated,
                programme.truePeak, programme.correlation, 100 * programme.silence);

    std::vector<std::pair<double, std::string>> loudest;
    for (const auto& [sound, energy] : energyOfSound) loudest.emplace_back(energy, sound);
    std::ranges::sort(loudest, std::greater());
    for (const auto& [energy, sound] : loudest | std::views::take(12))
        std::printf("    %s: %.1f%%\n", sound.c_str(), 100 * energy / total);
    // The announcer is heard over all but the loudest tenth of the fight (within 1 LU, as the test map is crowded),
    // before the fight steps aside for it.
    auto tenths = loudnessOfTenths(fight);
    std::ranges::sort(tenths);
    const double busy = tenths[tenths.size() * 9 / 10], call = quietestCall();
    std::printf(
        "  the fight's tenths of a second: median %.1f LU, 90th percentile %.1f, loudest %.1f; the quietest "
        "call %.1f\n",
        tenths[tenths.size() / 2], busy, tenths.back(), call);
    EXPECT_GT(call, busy - 1) << "the announcer is lost in the fight";
    EXPECT_GT(loudSeconds, 10u) << "shots, steps and hits at the camera are heard";
    EXPECT_LE(peak, std::lround(kestrum::MasterLimiter(1, kestrum::audioSampleRate).ceiling() * INT16_MAX) / 32768.0);
    // A match is as loud as a phone's games (a real map, from an idle player's view; the test map is crowded), and the
    // limiter takes more than a decibel in at most a tenth of the ticks (three tenths on the crowded map).
    const bool crowded = std::string_view(GetParam()) == "maps/test_range";
    if (!crowded) {
        EXPECT_NEAR(programme.integrated, -16, 2);
    }
    EXPECT_LE(programme.truePeak, -1);
    EXPECT_LT(programme.correlation, 0.9);
    EXPECT_LT(programme.silence, 0.05);
    EXPECT_LT(deepTicks, 30 * seconds * (crowded ? 3 : 1) / 10);
    EXPECT_GT(lowestGain, 0.25f);
    for (const auto& [group, energy] : energyOf) EXPECT_LT(energy / total, 0.5) << group << " drowns the rest";
    EXPECT_LT(loudest.front().first / total, 0.25) << loudest.front().second << " drowns the rest";

    controller->Dispose();
    MapLoadingController::disposeLastSession();
}

INSTANTIATE_TEST_SUITE_P(Maps, MatchSound, testing::Values("maps/test_range", "maps/foundry"),
                         [](const auto& info) { return std::string(info.param).substr(5); });

} // namespace
} // namespace game
