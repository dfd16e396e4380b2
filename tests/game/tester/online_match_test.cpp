#include <iostream>
#include <thread>

#include "game/entry/main_entry_point.h"
#include "game/match/loading/game_map_data.h"
#include "game/match/loading/map_loading_controller.h"
#include "game/match/session/corvex_client.h"
#include "game/match/session/replay_recorder.h"
#include "game/match/session/session_fixture.h"
#include "game/tester/map_loading_tester.h"
#include "platform/lockstep/session/online/real_time.h"
#include "platform/relay/client/relay_client.h"
#include "platform/relay/support/relay_process.h"

namespace game {
namespace {

using testing::HasSubstr;

/// The tester's scene on the small test map, which the game loads once it has given up an online match.
constexpr const char* testerScene = "scenes/online_tester";

class TesterOnlineMatch : public SessionTest {
protected:
    TesterOnlineMatch() {
        defineMapScenes();
        Resources::addFile(testerScene, std::string("children:\n  Tester:\n    MapLoadingTester: {_testerScene: ") +
                                            testerScene + ", _mapToTest: maps/test_range}\n");
        letSessionsMeasureTime();
    }

    /// Steps the engine alone, as the game does, in real time; nothing else services the relay client.
    bool playUntil(const std::function<bool()>& done, double seconds) {
        const double deadline = lockstep::realSeconds() + seconds;
        while (!done() && lockstep::realSeconds() < deadline) {
            step(1, tick);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }

    static bool started(DeterministicGameMode mode) {
        const auto runner = DetrixRunner::Default();
        return runner && runner->hasSession() && runner->Session().mode() == mode;
    }

    static bool playing(DeterministicGameMode mode) {
        return started(mode) && verified() && verified()->gameStarted() && verified()->Number() > 30;
    }
};

TEST_F(TesterOnlineMatch, TheMatchAgainstBotsPlaysTheMapsFirstModeWithTheStoredNumberOfPlayers) {
    LocalSessionTesting::playersInLocalMode().setValue(3);
    SceneManager::loadScene(testerScene);
    // The limit only stops a load that hangs, as below.
    ASSERT_TRUE(playUntil([] { return playing(DeterministicGameMode::Local); }, 240));
    const auto& match = *DetrixRunner::Default()->Game().serverGameData();
    EXPECT_EQ(match.gameMode(), map->baked().extras->gameModes().supported().front());
    EXPECT_EQ(match.userCount(), 1);
    EXPECT_EQ(match.botCount(), 2);
    MainEntryPoint::cleanUpAfterMatch();
    MapLoadingController::disposeLastSession();
}

TEST_F(TesterOnlineMatch, AMatchWhoseRelayIsKilledGivesWayToAMatchAgainstBotsWithTheError) {
    corvex::test::RelayProcess relay;
    // A silence limit that no wait here reaches, so that only the refusal can end the connection.
    corvex::RelayClient client({.nameServer = relay.endpoint(), .appId = "tester", .timeoutMs = 3'600'000});
    CorvexClient::setCurrent(&client);
    // The client dies with this scope, also when an assertion ends the test early.
    struct ForgetTheClient {
        ~ForgetTheClient() { CorvexClient::setCurrent(nullptr); }
    } forget;

    // The game starts with the tester's match against bots. The first load synthesises every sound, which takes
    // a minute and more on a busy machine under the sanitizers: the limit only stops a load that hangs.
    SceneManager::loadScene(testerScene);
    ASSERT_TRUE(playUntil([] { return playing(DeterministicGameMode::Local); }, 240));
    MainEntryPoint::cleanUpAfterMatch();

    client.connectToRegion(corvex::CloudRegionCode::eu, "1.0", "player");
    ASSERT_TRUE(playUntil([&] { return client.isConnected(); }, 60)) << toText(client.state());
    ASSERT_TRUE(client.joinOrCreateRoom("solo", {.maxPlayers = 1}));
    ASSERT_TRUE(playUntil([&] { return client.inRoom(); }, 60));
    const RuntimePlayer player{me, Nonce{Bytes(16, 1)}};
    const auto recorder = control::ReplayRecorder::withSender(None, Log::d());
    MapLoadingController::loadMapAndLaunchGameAndLog(
        std::make_shared<Multiplayer>(RngSeed{3}, map, player, None, soloOnline(*map, player), recorder),
        MatchSettings::empty());
    ASSERT_TRUE(playUntil([] { return playing(DeterministicGameMode::Multiplayer); }, 60))
        << "the online match never ran over the relay";
    const std::int32_t onlineTick = verified()->Number();

    // The relay's host refuses what the client sends from then on, and the game leaves the online match in the frame
    // that hears it; loading the match against bots that follows takes what the machine takes.
    relay.kill();
    const double killed = lockstep::realSeconds();
    ASSERT_TRUE(playUntil([&] { return client.lastLoss().isSome(); }, 60))
        << "frozen at tick " << (verified() ? verified()->Number() : -1) << " after " << onlineTick;
    const double toLoss = lockstep::realSeconds() - killed;
    EXPECT_EQ(client.lastLoss(), some(corvex::DisconnectCause::Refused));
    EXPECT_FALSE(started(DeterministicGameMode::Multiplayer)) << "the online match outlived its relay";
    std::cout << "The relay's loss was noted " << toLoss << " s after it was killed\n";
    ASSERT_TRUE(playUntil([] { return playing(DeterministicGameMode::Local); }, 60));
    EXPECT_FALSE(client.isConnected());
    EXPECT_THAT(takeErrors(), testing::Contains(HasSubstr("Left the online match, whose relay connection was lost "
                                                          "(Refused); a match against bots follows.")));

    MapLoadingController::disposeLastSession();
}

} // namespace
} // namespace game
