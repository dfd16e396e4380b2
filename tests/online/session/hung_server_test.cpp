// A match that ends while the server program hangs (SIGSTOP): its result reaches the server once, when it answers
// again, in the same run of the game or after a restart.
#include <gmock/gmock.h>

#include "online/records/state/game_state.h"
#include "online/session/match_reports.h"
#include "online/session/session_fixture.h"
#include "online/support/server_program.h"
#include "server/support/recorded_match.h"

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
        // Short matches, so that one can have ended in real time within the test.
        program = std::make_unique<ServerProcess>(dataDir, gamePort, 0, std::filesystem::path(),
                                                  std::vector<std::string>{"--match-frames", "300"});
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

    std::int32_t tokensOf(LoggedInSession& s) { return s.gameState()->user()->researchTokens; }

    /// The first campaign stage, launched and played as the game plays it, reported once it could have ended.
    KeptMatchReport playedMatch(LoggedInSession& s) {
        const auto launched = std::chrono::steady_clock::now();
        const PreMatchStart::Response::Matched matched =
            await(s.serverApi()->launchCampaign({CampaignStage{0}})).rightOrThrow();
        const auto played = server::testing::recordMatch({{s.userId().asString(), matched.matched}});
        std::this_thread::sleep_until(launched + std::chrono::seconds(played.seconds()));
        MatchFinished::Request request;
        request.results = played.matchResults;
        request.questProgress = qel::replays::daily_quests::DailyQuestsProgress::createEmpty();
        request.map = MapGuid::fromString(matched.matched.map.guid);
        request.inputs = played.inputs;
        return KeptMatchReport::of(s.userId(), request, matched.matched.gameMode(), false, some(CampaignStage{0}));
    }

    std::string caFile;
    std::unique_ptr<ServerProcess> program;
    std::unique_ptr<Session> session;
};

TEST_F(HungServerTest, TheMatchWaitsInWordsAndIsCreditedOnceWhenTheServerAnswersAgain) {
    const SilentFriendService silent;
    auto s = start();
    const std::string character = s->gameState()->user()->characterGuid.asString();
    const std::uint32_t before = xpOf(*s, character);
    const std::int32_t tokensBefore = tokensOf(*s);
    const KeptMatchReport report = playedMatch(*s);
    std::vector<MatchReportOutcome> settled;
    DisposableTracker tracker;
    s->matchReports().settled().subscribe(tracker, [&](const MatchReportOutcome& o) { settled.push_back(o); });

    program->hang();
    const auto first = s->matchReports().keepAndSend(report);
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
    const auto again = start();
    EXPECT_EQ(xpOf(*again, character), before + reply.characterXP * (reply.isDouble ? 2 : 1)) << "credited once";
    EXPECT_EQ(tokensOf(*again), tokensBefore + std::int32_t(reply.researchTokensAdded)) << "credited once";
}

TEST_F(HungServerTest, AMatchKeptWhenTheGameQuitsIsSentByTheNextStartAndCreditedOnce) {
    const SilentFriendService silent;
    auto s = start();
    const std::string played = s->gameState()->user()->characterGuid.asString();
    const std::uint32_t before = xpOf(*s, played);
    const std::int32_t tokensBefore = tokensOf(*s);
    const KeptMatchReport report = playedMatch(*s);
    program->hang();
    EXPECT_EQ(await(s->matchReports().keepAndSend(report)).kind, Kind::Waiting);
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
    EXPECT_TRUE(reply.maybeMmrChange.isSome()) << "the reply of a credit: every credited match is rated";
    // The first try may reach the server before this login or after it; only the login's state tells.
    EXPECT_EQ(settled[0].inLoginState, atLogin > before);
    step(30);
    EXPECT_FALSE(next->matchReports().anyWaiting());
    next.reset();
    quit();
    const auto again = start();
    EXPECT_EQ(xpOf(*again, played), before + reply.characterXP * (reply.isDouble ? 2 : 1)) << "credited once";
    EXPECT_EQ(tokensOf(*again), tokensBefore + std::int32_t(reply.researchTokensAdded)) << "credited once";
}

} // namespace
} // namespace online
