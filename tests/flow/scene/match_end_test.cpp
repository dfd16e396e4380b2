// The end of a match as the main scene lives it, against the server program answering late (stopped with SIGSTOP):
// the menu comes back once the server has the result, and a server that hangs past the match's patience gives the
// menu back with words for the player, and the match's rewards when it answers.
#include <gmock/gmock.h>

#include "flow/events/event_stream_handling.h"
#include "flow/registration.h"
#include "flow/scene/menu_controller.h"
#include "flow/support/main_scene.h"
#include "flow/support/main_screen_test.h"
#include "menus/framework/message_popup.h"
#include "online/api/login.h"
#include "online/records/state/game_state.h"
#include "online/session/match_reports.h"
#include "online/session/session_fixture.h"
#include "online/support/server_program.h"
#include "platform/engine/scene/scene.h"
#include "server/support/recorded_match.h"

namespace flow {
namespace {

namespace GlobalSession = online::GlobalSession;
using online::MatchReports;

class MatchEndTest : public testing::MainSceneFixture {
protected:
    MatchEndTest() {
        registerFlowTypes();
        gamePort = online::freePort();
        // Short matches, so that one can have ended in real time within the test.
        program = std::make_unique<online::ServerProcess>(dataDir, gamePort, 0, std::filesystem::path(),
                                                          std::vector<std::string>{"--match-frames", "300"});
        GlobalSession::maybeSession() = makeSession((dataDir / "ca.pem").string());
        PendingActionSlot::maybePendingAction() = None;
        MainEntryPoint::shouldStartNewSession() = false;
    }
    ~MatchEndTest() override {
        program->resume();
        GlobalSession::maybeSession().reset();
        PendingActionSlot::maybePendingAction() = None;
        MatchReports::timing() = {};
        MainEntryPoint::matchResultHandedOver() = false;
    }

    /// The first campaign stage, launched and played as the game plays it, until it could have ended.
    struct Played {
        online::PreMatchStart::Response::Matched matched;
        std::shared_ptr<game::control::ReplayRecorder> recorder;
        MatchResults results;
    };
    Played playMatch(MainEntryPoint::Init& controller) {
        const auto& session = controller.session;
        const auto launched = std::chrono::steady_clock::now();
        Played played{await(session->serverApi()->launchCampaign({CampaignStage{0}})).rightOrThrow(),
                      game::control::ReplayRecorder::withSender(None, Log::d()),
                      {}};
        const auto recorded =
            server::testing::recordMatch({{session->userId().asString(), played.matched.matched}}, 1,
                                         [&](const DetrixGame& game) { played.recorder->onMatchEnd(game); });
        played.results = recorded.matchResults;
        std::this_thread::sleep_until(launched + std::chrono::seconds(recorded.seconds()));
        return played;
    }

    /// The match ends as the match client reports it, its finish screen closed already or once `closed` completes;
    /// what the finish screen waits for before its shade comes over it.
    static Future<Unit> finishMatch(MainEntryPoint::Init& controller, const Played& played,
                                    Future<Unit> closed = Future<Unit>::successful(Unit())) {
        const auto& session = controller.session;
        const ServerMatchFinishedArgs args{
            played.matched.matched.map.guid, played.matched.matched.gameMode(), false, nullptr, played.recorder,
            some(CampaignStage{0})};
        return (*MainEntryPoint::gameFinished(MainEntryPoint::runServerMatchFinished(session, args)))(played.results,
                                                                                                      closed);
    }

    /// Each frame's shade of the main scene loaded after `before`, from its first frame until `done` and the end of
    /// its transition.
    std::vector<float> shadesOfTheReload(const Handle<MainEntryPoint>& before, const std::function<bool()>& done) {
        std::vector<float> shades;
        stepUntil([&] {
            const Handle<MainEntryPoint> now = testing::mainSceneObject();
            const ScreenTransitions* transitions = now.get() && now != before ? now->screenTransitions.get() : nullptr;
            if (transitions) shades.push_back(transitions->transitionImage->color().a);
            return transitions && done() && !transitions->inTransition();
        });
        return shades;
    }
    /// The scene came up under the shade at its fullest, as the match's finish screen left its own, and faded it out
    /// over what it shows first, with no frame of it bare before.
    static void expectAFadeOutFromTheFullest(const std::vector<float>& shades) {
        ASSERT_GE(shades.size(), 2u);
        EXPECT_FLOAT_EQ(shades.front(), 0.9f) << ::testing::PrintToString(shades);
        EXPECT_TRUE(std::ranges::is_sorted(shades, std::greater<>())) << ::testing::PrintToString(shades);
        EXPECT_FLOAT_EQ(shades.back(), 0);
    }

    /// The main scene of `before` is gone and the one loaded after it has started its menu.
    static bool reloaded(const Handle<MainEntryPoint>& before) {
        return !before.get() && testing::menuStarted() &&
               testing::menuControllerOrNull()->activeScreen().value().isSome();
    }
    static GameScreenType activeType() { return testing::activeScreenType(*testing::menuControllerOrNull()); }

    /// The game quits: its scene and session go, with any exchange still out; the device's store stays.
    static void quitTheGame() {
        GlobalSession::maybeSession().reset();
        SceneManager::define("scenes/quit.yaml", [](Scene&) {});
        SceneManager::loadScene("scenes/quit");
        step(2);
    }
    /// It starts again on the same device.
    MainEntryPoint::Init& startTheGame() {
        GlobalSession::maybeSession() = makeSession((dataDir / "ca.pem").string());
        return loadAsReturningPlayer();
    }
    /// A login with no session around it, which would send the kept reports.
    online::LoginResult bareLogin(const std::shared_ptr<online::ServerAPI>& api) {
        online::LoginRequest request{.gameVersion = online::Session::gameVersion(),
                                     .clientPlatform = ClientPlatform::current()};
        request.serverLoginToken = tokens->get(online::LoginTokenDictKey{api->serverUrl().tokenKey()});
        const online::LoginResponse reply = await(online::login(*api, request));
        if (!reply.isC()) throw std::runtime_error("bare login: " + toText(reply));
        return reply.unsafeGetC();
    }
    std::shared_ptr<online::ServerAPI> api() const { return makeApi((dataDir / "ca.pem").string()); }
    /// The one report kept on the device reaches the server as its first try would, had its connection been open
    /// already when the server hung: its answer reaches no game.
    void firstTryGetsThrough() {
        const auto server = api();
        const online::LoginResult login = bareLogin(server);
        online::ConnectedServerAPI connected(server, online::ConnectedServerAPI::SessionToken{login.sessionToken},
                                             online::Session::gameVersion());
        const MatchReports kept(DevicePrefsBackend::instance(), MatchReports::prefKey(server->serverUrl().tokenKey()),
                                login.userId.asString(), nullptr, Log::d());
        const auto waiting = kept.waiting();
        ASSERT_EQ(waiting.size(), 1u);
        JsonObject body = waiting[0].body;
        const auto reply = await(connected.post("match-finished", online::MatchFinished::Response::parser(), body));
        ASSERT_TRUE(reply.isRight()) << toText(reply);
    }

    const online::SilentFriendService silent;
    std::unique_ptr<online::ServerProcess> program;
};

TEST_F(MatchEndTest, TheMenuComesBackOnlyOnceALateServerHasTheResultAndOpensOnItsRewards) {
    // Longer than the server is late.
    MatchReports::timing().patience = 60;
    auto& controller = loadAsReturningPlayer();
    const Handle<MainEntryPoint> menu = testing::mainSceneObject();
    const Played played = playMatch(controller);
    program->hang();
    const Future<Unit> mayLeave = finishMatch(controller, played);
    ASSERT_TRUE(stepUntilWithin(60, [&] { return controller.session->matchReports().anyWaiting(); }));
    // Two seconds of frames, well inside the patience: a main scene that did not wait would be gone by then.
    step(120);
    EXPECT_TRUE(menu.get()) << "the main scene waits for the server's reply";
    EXPECT_TRUE(PendingActionSlot::maybePendingAction().isNone());
    EXPECT_FALSE(mayLeave.isCompleted()) << "the finish screen shows its loading view, not its shade, meanwhile";

    program->resume();
    expectAFadeOutFromTheFullest(shadesOfTheReload(menu, [&] { return reloaded(menu); }));
    EXPECT_EQ(activeType(), GameScreenType::MatchRewards) << "the reloaded menu read the rewards the reply left";
    EXPECT_TRUE(PendingActionSlot::maybePendingAction().isNone()) << "taken once";
    EXPECT_FALSE(testing::menuControllerOrNull()->session->matchReports().anyWaiting());
}

// The relay ends a room once all its players have been gone from its match a while, which players still on the finish
// screen are: the connection's end then takes nothing from them, and their exit leads to the match's rewards.
TEST_F(MatchEndTest, ARelayThatEndsItsConnectionWhileTheFinishScreenShowsLeavesTheRewardsToTheExit) {
    auto& controller = loadAsReturningPlayer();
    const Handle<MainEntryPoint> menu = testing::mainSceneObject();
    const Played played = playMatch(controller);
    Promise<Unit> exitPressed;
    const Future<Unit> mayLeave = finishMatch(controller, played, Future<Unit>::async(exitPressed));
    ASSERT_TRUE(stepUntilWithin(60, [&] { return mayLeave.isCompleted(); })) << "the server has the result";
    for (const auto cause : {corvex::DisconnectCause::Timeout, corvex::DisconnectCause::MaxCcuReached}) {
        MainEntryPoint::Init::relayFailed(cause);
        step(5);
        EXPECT_TRUE(menu.get()) << "no restart for " << toText(cause);
    }
    exitPressed.complete(Unit());
    ASSERT_TRUE(stepUntilWithin(60, [&] { return reloaded(menu); }));
    EXPECT_EQ(activeType(), GameScreenType::MatchRewards);
    EXPECT_FALSE(MainEntryPoint::matchResultHandedOver()) << "the next match's relay counts again";
}

TEST_F(MatchEndTest, AServerThatHangsPastThePatienceGivesTheMenuBackWithWordsAndTheRewardsWhenItAnswers) {
    MatchReports::timing() = {.patience = 1, .firstRetry = 0.2, .longestRetry = 1};
    auto& controller = loadAsReturningPlayer();
    const Handle<MainEntryPoint> menu = testing::mainSceneObject();
    const Played played = playMatch(controller);
    program->hang();
    const Future<Unit> mayLeave = finishMatch(controller, played);
    const auto popupShowsTheWait = [] {
        const auto popup = testing::menuControllerOrNull()->screens->backing->messagePopup();
        return popup->node().activeInHierarchy() &&
               popup->messageText->text() == EventStreamHandling::matchReportWaitingText;
    };
    expectAFadeOutFromTheFullest(shadesOfTheReload(menu, [&] { return reloaded(menu) && popupShowsTheWait(); }));
    EXPECT_TRUE(mayLeave.isCompleted()) << "the patience ends the finish screen's wait for the hung server";
    EXPECT_EQ(activeType(), GameScreenType::Main);
    EXPECT_TRUE(testing::menuControllerOrNull()->session->matchReports().anyWaiting());

    program->resume();
    stepUntil([&] { return activeType() == GameScreenType::MatchRewards; });
    EXPECT_FALSE(popupShowsTheWait()) << "the words go when the rewards come";
    EXPECT_FALSE(testing::menuControllerOrNull()->session->matchReports().anyWaiting());
}

TEST_F(MatchEndTest, AResultTheHungServerCreditsAfterTheGameQuitIsShownAtTheNextStartAndAddedOnce) {
    MatchReports::timing() = {.patience = 1, .firstRetry = 0.2, .longestRetry = 1};
    auto& controller = loadAsReturningPlayer();
    const std::string before = testing::creditOf(*controller.session->gameState());
    const Handle<MainEntryPoint> menu = testing::mainSceneObject();
    const Played played = playMatch(controller);
    program->hang();
    (void)finishMatch(controller, played);
    ASSERT_TRUE(stepUntilWithin(60, [&] {
        return reloaded(menu) && testing::menuControllerOrNull()->session->matchReports().anyWaiting();
    })) << "the menu is back while the result waits";

    // The first try is still out when the game quits; the server credits it once it runs again.
    quitTheGame();
    program->resume();
    firstTryGetsThrough();
    ASSERT_NE(testing::creditOf(*bareLogin(api()).newState), before) << "the first try credited";
    auto& next = startTheGame();
    const std::string atLogin = testing::creditOf(*next.session->gameState());
    ASSERT_NE(atLogin, before) << "the login's state holds the credit of the first try";
    ASSERT_TRUE(stepUntilWithin(60, [&] { return activeType() == GameScreenType::MatchRewards; }));
    ASSERT_TRUE(stepUntilWithin(60, [&] {
        return activeType() == GameScreenType::Main && !testing::screenTransitionRunning();
    })) << "the reward sequence ends";
    EXPECT_FALSE(next.session->matchReports().anyWaiting());
    EXPECT_EQ(testing::creditOf(*next.session->gameState()), atLogin) << "shown, and not added to what the login read";

    quitTheGame();
    const auto& last = startTheGame();
    EXPECT_EQ(testing::creditOf(*last.session->gameState()), atLogin) << "credited once";
    // No reply is still to come, so what this start shows comes with its first frames.
    ASSERT_FALSE(last.session->matchReports().anyWaiting());
    step(60);
    EXPECT_NE(activeType(), GameScreenType::MatchRewards) << "shown once";
}

} // namespace
} // namespace flow
