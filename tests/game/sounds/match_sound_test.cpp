#include <cstdio>
#include <ranges>

#include "game/data/assets/game_config_asset.h"
#include "game/match/loading/game_map_data.h"
#include "game/match/loading/map_loading_controller.h"
#include "game/match/session/session_fixture.h"
#include "platform/engine/audio/audio_device.h"
#include "platform/engine/audio/master_limiter.h"

namespace game {
namespace {

/// A local match against bots, launched as the game launches it and heard through the loopback output.
class MatchSound : public SessionTest {
protected:
    static constexpr int samplesPerTick = kestrum::audioSampleRate / 30;

    MatchSound() {
        defineMapScenes();
        AudioDevice::openLoopback();
    }
    ~MatchSound() override { AudioDevice::close(); }

    void listen(int ticks) {
        for (int i = 0; i < ticks; ++i) {
            step(1, tick);
            std::ranges::copy(AudioDevice::render(samplesPerTick), std::back_inserter(heard));
        }
    }

    static double peakOf(std::span<const std::int16_t> samples) {
        int peak = 0;
        for (const auto sample : samples) peak = std::max(peak, std::abs(int{sample}));
        return peak / 32768.0;
    }

    Samples heard;
};

TEST_F(MatchSound, AFightOfBotsIsHeardFromTheCameraAndNeverClips) {
    const auto launched = MapLoadingController::loadMapAndLaunchGame(localMatch(None, 5), MatchSettings::empty(),
                                                                     KestrumDB::AllOf<GameConfigAsset>().front());
    ASSERT_TRUE(stepUntil([&] { return launched.isCompleted(); }, 5000));
    const auto controller = launched.value().get().rightOrThrow()->gameControllerFuture().value().get();
    ASSERT_TRUE(controller);
    heard.clear();
    // The announcer speaks first; what follows it comes from the fight.
    listen(30 * 40);
    const auto fight = std::span<const std::int16_t>(heard).subspan(3 * kestrum::audioSampleRate);
    std::size_t loudSeconds = 0;
    for (std::size_t from = 0; from + kestrum::audioSampleRate <= fight.size(); from += kestrum::audioSampleRate)
        loudSeconds += peakOf(fight.subspan(from, kestrum::audioSampleRate)) > 0.05;
    const double peak = peakOf(heard);
    const float lowestGain = AudioDevice::takeLowestMasterGain();
    std::printf("peak %.3f, the limiter's lowest gain %.3f; %zu of %zu seconds of the fight heard\n", peak, lowestGain,
                loudSeconds, fight.size() / kestrum::audioSampleRate);
    // The groups leave the headroom: the limiter only leans on the loudest moments.
    EXPECT_GT(lowestGain, 0.7f);
    EXPECT_GT(loudSeconds, 10u) << "shots, steps and hits at the camera are heard";
    EXPECT_LE(peak, std::lround(kestrum::MasterLimiter(1, kestrum::audioSampleRate).ceiling() * INT16_MAX) / 32768.0);

    controller->Dispose();
    MapLoadingController::disposeLastSession();
}

} // namespace
} // namespace game
