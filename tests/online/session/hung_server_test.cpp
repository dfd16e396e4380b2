// A match that ends while the server program hangs (SIGSTOP): its result reaches the server once, when it answers
// again, in the same run of the game or after a restart.
#include <gmock/gmock.h>

#include "online/records/state/game_state.h"
#include "online/session/match_reports.h"
#include "online/session/session_fixture.h"
#include "online/support/server_program.h"

namespace online {
namespace {

using Kind = MatchReportOutcome::Kind;

class HungServerTest : public SessionFixture {
protected:
    HungServerTest() { MatchReports::timing() = {.patience = 1, .firstRetry = 0.2, .longestRetry = 1}; }
    ~HungServerTest() override { MatchReports::timing() = {}; }

    void SetUp() override {
        stopServer();
        gamePort = freePort();
        caFile = (dataDir / "ca.pem").string();
        program = std::make_unique<ServerProcess>(dataDir, gamePort);
    }
    /// The game starts: a session logs in.
    LoggedInSessionPtr start() {
        session = std::make_unique<Session>(makeApi(caFile), GameInit::instance(true, false), tokens);
        return loggedIn(*session);
    }
    /// The game quits: the session and its server client go, with any exchange still out.
    void quit() { session.reset(); }

    std::uint32_t xpOf(LoggedInSession& s, const std::string& guid) {
        return s.gameState()->upgradableState(UpgradableGuid::fromString(guid)).xp.value;
    }

    /// A match that the player won with 250 team points, the starting weapon's experience and `character`.
    KeptMatchReport wonMatch(LoggedInSession& s) {
        character = s.gameState()->user()->characterGuid.asString();
        weapon = s.gameConfig()->weapons.startingWeapons.at(0)->guid.asString();
        MatchFinished::Request request;
        MatchResults::PlayerStats stats;
        stats.teamPoints = 250;
        stats.character = CharacterDataLink{character};
        stats.weaponXPs.map.add(RangedWeaponDataLink{weapon}, 30);
        request.results.teamA.score = 3;
        request.results.teamA.map.add(s.userId().id, stats);
        request.questProgress = qel::replays::daily_quests::DailyQuestsProgress::createEmpty();
        request.map = MapGuid::fromString(s.gameConfig()->playgroundMap->guid.asString());
        return KeptMatchReport::of(s.userId(), request, GameMode::Payload, false, None);
    }

    std::string caFile, character, weapon;
    std::unique_ptr<ServerProcess> program;
    std::unique_ptr<Session> session;
};

TEST_F(HungServerTest, TheMatchWaitsInWordsAndIsCreditedOnceWhenTheServerAnswersAgain) {
    const SilentFriendService silent;
    auto s = start();
    const std::uint32_t before = xpOf(*s, s->gameState()->user()->characterGuid.asString());
    std::vector<MatchReportOutcome> settled;
    DisposableTracker tracker;
    s->matchReports().settled().subscribe(tracker, [&](const MatchReportOutcome& o) { settled.push_back(o); });

    program->hang();
    const auto first = s->matchReports().keepAndSend(wonMatch(*s));
    EXPECT_EQ(await(first).kind, Kind::Waiting) << "the end of the match goes on without the server";
    EXPECT_TRUE(s->matchReports().anyWaiting());
    program->resume();
    stepUntil([&] { return !settled.empty(); });
    ASSERT_EQ(settled[0].kind, Kind::Acknowledged);
    const MatchFinished::Response reply = settled[0].reply.get();
    EXPECT_FALSE(s->matchReports().anyWaiting());
    EXPECT_FALSE(settled[0].inLoginState) << "this session's state lacks it until the reward screens add it";

    step(30);
    s.reset();
    quit();
    EXPECT_EQ(xpOf(*start(), character), before + reply.characterXP * (reply.isDouble ? 2 : 1)) << "credited once";
}

TEST_F(HungServerTest, AMatchKeptWhenTheGameQuitsIsSentByTheNextStartAndCreditedOnce) {
    const SilentFriendService silent;
    auto s = start();
    const std::string played = s->gameState()->user()->characterGuid.asString();
    const std::uint32_t before = xpOf(*s, played);
    program->hang();
    EXPECT_EQ(await(s->matchReports().keepAndSend(wonMatch(*s))).kind, Kind::Waiting);
    s.reset();
    quit();
    program->resume();

    auto next = start();
    const std::uint32_t atLogin = xpOf(*next, played);
    std::vector<MatchReportOutcome> settled;
    DisposableTracker tracker;
    next->matchReports().settled().subscribe(tracker, [&](const MatchReportOutcome& o) { settled.push_back(o); });
    stepUntil([&] { return !settled.empty(); });
    ASSERT_EQ(settled[0].kind, Kind::Acknowledged);
    const MatchFinished::Response reply = settled[0].reply.get();
    EXPECT_GT(reply.characterXP, 0u);
    // The first try may reach the server before this login or after it; only the login's state tells.
    EXPECT_EQ(settled[0].inLoginState, atLogin > before);
    step(30);
    EXPECT_FALSE(next->matchReports().anyWaiting());
    next.reset();
    quit();
    EXPECT_EQ(xpOf(*start(), played), before + reply.characterXP * (reply.isDouble ? 2 : 1)) << "credited once";
}

} // namespace
} // namespace online
