#include "online/session/session_matchmaking.h"

#include "game/match/session/corvex_client.h"
#include "game/match/session/detrix_session.h"
#include "online/session/session_fixture.h"
#include "sim/state/frame_exts.h"
#include "sim/systems/commands.h"
#include "sim/systems/detrix_game.h"

namespace online {
namespace {

using namespace std::chrono_literals;

/// A logged-in session of the local server, whose friend service and relay are real, and the menu's matchmaking
/// built from it; the match itself is only noted.
class SessionMatchmakingTest : public SessionFixture {
protected:
    SessionMatchmakingTest() {
        matchmaking.botMatchWait = 300ms;
        matchmaking.timeLimitFrames = 300;
        stopServer();
        startServer();
        session = makeSession();
        pings = std::make_unique<RegionPingsManager>(relaySettings());
        relay = std::make_unique<corvex::RelayClient>(relaySettings());
        game::CorvexClient::setCurrent(relay.get());
        logged = loggedIn(*session);
        mm = SessionMatchmaking::create(logged, callbacks(), {relay.get(), pings.get(), nullptr});
    }
    // Before the engine's reset, which ends what the session registered with it.
    void TearDown() override {
        mm.reset();
        if (relay) relay->disconnect();
        game::CorvexClient::setCurrent(nullptr);
        if (session) session->signOut();
        SessionFixture::TearDown();
    }

    corvex::ClientSettings relaySettings() const {
        return {.nameServer = {"127.0.0.1", static_cast<std::uint16_t>(server->relayPort())}, .appId = "stravelle"};
    }
    MatchmakingCallbacks callbacks() {
        MatchmakingCallbacks c;
        c.onFatalError = [this](const std::string& error) { fatalErrors.push_back(error); };
        c.onNetworkError = [this](const std::string& error) { networkErrors.push_back(error); };
        c.showPopup = [this](const std::string& message, const std::string& info) { popups.push_back(message + info); };
        c.restartGame = [this](const PendingActionPtr& action) { restarts.push_back(action->ToString()); };
        c.localMatchInit = [this](const LocalMatchArgs& args) { localMatches.push_back(args); };
        c.runServerMatchFinished = [](const ServerMatchFinishedArgs&) -> RunServerMatchFinished {
            return [](const MatchResults&) { return Future<Unit>::successful(Unit()); };
        };
        c.gameFinished = [](const RunServerMatchFinished&) {
            return MatchSettings::gameFinished(
                [](const MatchResults&, const Future<Unit>&) { return Future<Unit>::successful(Unit()); });
        };
        // A character of the new account's, with its starting weapon.
        c.getSelectedCharacter = [this] {
            for (const auto& character : KestrumDB::AllOf<CharacterDataAsset>())
                if (logged->gameState()->getStartingWeapon(UpgradableGuid(character->guid)).isRight()) return character;
            throw std::runtime_error("no character has a starting weapon");
        };
        c.getSelectedGameModes = [] { return NonEmpty<>::hashSet(TeamGameMode::TeamDeathmatch); };
        return c;
    }

    /// One frame of the menu: the engine, then what the controller calls.
    void frame() {
        step();
        if (mm) mm->update();
    }
    void until(const std::function<bool()>& done) {
        stepInRealTime(done, [this] { frame(); });
    }
    /// Real time passes, with frames.
    void framesFor(std::chrono::milliseconds span) {
        const auto end = std::chrono::steady_clock::now() + span;
        until([&] { return std::chrono::steady_clock::now() >= end; });
    }

    const Option<MatchmakingState>& state() const { return mm->matchmakingState().value(); }
    template <class Case>
    bool stateIs() const {
        return state() && std::holds_alternative<Case>(state().get().state.v);
    }
    bool connected() const { return logged->friendService()->connectedAndLoggedInBoolRx.value(); }

    std::unique_ptr<Session> session;
    std::unique_ptr<RegionPingsManager> pings;
    std::unique_ptr<corvex::RelayClient> relay;
    LoggedInSessionPtr logged;
    std::shared_ptr<SessionMatchmaking> mm;
    std::vector<std::string> fatalErrors, networkErrors, popups, restarts;
    std::vector<LocalMatchArgs> localMatches;
};

TEST_F(SessionMatchmakingTest, PlayAloneEndsInAMatchAgainstBotsCountedAnnouncedAndPlayedToItsEnd) {
    until([&] { return connected(); });
    mm->startGameClicked();
    until([&] { return !localMatches.empty() || !fatalErrors.empty(); });
    ASSERT_THAT(fatalErrors, testing::IsEmpty());
    EXPECT_TRUE(stateIs<MatchmakingCase::IMatched>());
    ASSERT_EQ(localMatches.size(), 1u);
    const LocalMatchArgs& match = localMatches[0];
    ASSERT_TRUE(match.map);
    // The server's matched data names this player, with the nonce that the reply gave it.
    const ServerPlayerData* me = match.serverGameData->tryUser(logged->userId());
    ASSERT_NE(me, nullptr) << toText(match.serverGameData);
    EXPECT_EQ(me->nonceHash, match.nonce.hash());
    EXPECT_GT(match.serverGameData->botCount(), 0);
    EXPECT_EQ(logged->matchesStarted.value(), 1);
    EXPECT_EQ(logged->friendService()->status.value().type(), FriendStatus::Type::OnlineInMatch);

    // As the menu's local match does with them.
    const auto config =
        std::make_shared<game::Local>(match.rngSeed, true, match.map, RuntimePlayer{logged->userId(), match.nonce},
                                      match.serverGameData, game::DetrixSessionConfig::toOneOf(some(match.recorder)));
    game::DetrixSession played(config, nullptr);
    const auto verified = [] {
        const auto runner = game::DetrixRunner::Default();
        return runner && runner->hasSession() ? static_cast<const game::Frame*>(runner->Session().verifiedFrame())
                                              : nullptr;
    };
    for (int frame = 0; frame < 600 && !played.detrix().isCompleted(); ++frame) step(1, 1 / 30.f);
    ASSERT_TRUE(played.detrix().isCompleted());
    const auto runner = played.runner();
    runner->Game().SendCommand(game::PerformanceStabilized());
    for (int frame = 0; frame < 30 * 60 && !(verified() && game::FrameExts::matchEnded(*verified())); ++frame)
        step(1, 1 / 30.f);
    ASSERT_NE(verified(), nullptr);
    EXPECT_TRUE(game::FrameExts::matchEnded(*verified())) << "not ended by frame " << verified()->Number();
    // The one user of the match is this player; the others were the server's bots.
    EXPECT_EQ(verified()->PlayerCount(), 1);
    played.Dispose();
    runner->Shutdown();
    step();
}

TEST_F(SessionMatchmakingTest, CancelStopsTheSearchWhetherOrNotThePingsHadCompleted) {
    until([&] { return connected(); });
    // Measured before: the second Play's pings complete at once, and its request is out before Cancel.
    ASSERT_TRUE(await(pings->getOrUpdateRegionPings()).isRight());
    for (const bool pingsDone : {true, false}) {
        SCOPED_TRACE(pingsDone ? "after the pings" : "while matchmaking");
        mm->startGameClicked();
        if (pingsDone) {
            // The engine alone: the queue's callback and the pings run, the service's answers wait unread.
            stepUntil([&] { return stateIs<MatchmakingCase::PingGathering>(); });
            ASSERT_TRUE(std::get<MatchmakingCase::PingGathering>(state().get().state.v).future.isCompleted());
        } else {
            until([&] { return stateIs<MatchmakingCase::Matchmaking>(); });
        }
        mm->cancelSinglePlayerMatchmakingClicked();
        EXPECT_TRUE(stateIs<MatchmakingCase::Canceling>());
        until([&] { return !state(); });
        // Longer than the server's wait for a match against bots.
        framesFor(600ms);
        EXPECT_FALSE(state());
        EXPECT_THAT(localMatches, testing::IsEmpty());
    }
    EXPECT_THAT(fatalErrors, testing::IsEmpty());
}

TEST_F(SessionMatchmakingTest, TheRelayMustBeTheCurrentClient) {
    corvex::RelayClient other(relaySettings());
    EXPECT_THROW((void)SessionMatchmaking::create(logged, callbacks(), {&other, pings.get(), nullptr}),
                 ArgumentException);
}

} // namespace
} // namespace online
