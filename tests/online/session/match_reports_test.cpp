/*
 * Runs match reports against a fake server, a fake clock and an in-memory store. Each post appends
 * its body to `posted` and an open promise to `replies`, so a test answers post n through
 * `replies[n]`, at once, late or not at all. Time stands still until `at()` moves it and runs one
 * `update()`, in which due reports go out again. Building another session over the same store
 * plays a restart, or a second session beside the first. What a session learns about a report
 * comes back either through the future of `keepAndSend` or, later, through `settled()`.
 */
#include "online/session/match_reports.h"

#include <gmock/gmock.h>

#include "core/json/json.h"
#include "toolkit/support/toolkit_test.h"

namespace online {
namespace {

using Kind = MatchReportOutcome::Kind;
using Reply = Either<ServerAPI::RequestError, MatchFinished::Response>;

const std::string player = "3a000000-0000-4000-8000-000000000001";
const std::string other = "3a000000-0000-4000-8000-000000000002";
const std::string rook = "3c000000-0000-4000-8000-000000000009";
const std::string pistol = "3c000000-0000-4000-8000-00000000000a";

// Both errors below are built as the log-entry alternative and differ only in their message, yet
// the tests expect one to be tried again and the other to end the report.
ServerAPI::RequestError web(std::string message) {
    return {WebRequestError{Url("https://localhost:8080/match-finished"),
                            Either<LogEntry, NoInternetError>::Left(LogEntry::simple(std::move(message), true))}};
}
const ServerAPI::RequestError unreachable = web("TaskFailed(Couldn't connect to server)");
const ServerAPI::RequestError refused =
    web("Error retrieving url: 'https://localhost:8080/match-finished' (409: Conflict)\n\nResponse:\n");

/// A match that `user` won with 250 team points and the pistol's experience.
KeptMatchReport reportOf(const std::string& user, GameMode mode = GameMode::Payload) {
    MatchFinished::Request request;
    MatchResults::PlayerStats stats;
    stats.teamPoints = 250;
    stats.character = CharacterDataLink{rook};
    stats.timeInMatch.frames = 6000;
    stats.weaponXPs.map.add(RangedWeaponDataLink{pistol}, 30);
    request.results.teamA.score = 3;
    request.results.teamB.score = -1;
    // The stats are filed under the user's own id, so that looking that player up in the results
    // finds the 250 points.
    request.results.teamA.map.add(QGuid::fromStringAllocatingThrowing(user), stats);
    request.questProgress = qel::replays::daily_quests::DailyQuestsProgress::createEmpty();
    request.map = MapGuid::fromString("3b000000-0000-4000-8000-000000000003");
    request.inputs = "AAEC";
    // Two calls for the same user must give reports with different ids: one test sends two of them
    // and expects both to be posted.
    return KeptMatchReport::of(UserId{QGuid::fromStringAllocatingThrowing(user)}, request, mode, true,
                               some(CampaignStage{2}));
}

class MatchReportsTest : public ToolkitTest {
protected:
    // The timing is shared by all sessions of the process. `reports` is built by its member
    // initializer before this body runs, so the tests' times hold only if the timing is read when
    // used, not when a session is built.
    MatchReportsTest() { MatchReports::timing() = {.patience = 15, .firstRetry = 5, .longestRetry = 20}; }
    ~MatchReportsTest() override {
        // Both are process-wide, so what one test leaves there would reach the next one.
        MatchReports::timing() = {};
        MatchReportsInFlight::posters().clear();
    }

    // Sessions made here share the store, the clock and both post lists, so an index into `posted`
    // counts the posts of all of them together. `creditedAtLogin` names the reports that the login
    // state already includes.
    std::unique_ptr<MatchReports> reportsOf(const std::string& user, std::vector<Guid> creditedAtLogin = {}) {
        return std::make_unique<MatchReports>(
            prefs, MatchReports::prefKey("localhost:8080"), user,
            [this](const JsonObject& body) {
                posted.push_back(Json::Serialize(JsonNode(body)));
                return Future<Reply>::async(replies.emplace_back());
            },
            Log::d(), [this] { return now; }, std::move(creditedAtLogin));
    }
    /// What the device keeps, as the store holds it.
    std::string kept() const { return prefs->getString(MatchReports::prefKey("localhost:8080"), ""); }
    // Updates the session in `reports` alone; any other session a test holds needs its own
    // `update()`.
    void at(double seconds) {
        now = seconds;
        reports->update();
    }
    /// From now on, what `reports` publishes lands in `outcomes`.
    void listen() {
        // The subscription belongs to the session held at this moment. A test that replaces
        // `reports` has to call this again to hear the new one.
        reports->settled().subscribe(tracker, [this](const MatchReportOutcome& o) { outcomes.push_back(o); });
    }

    std::shared_ptr<InMemoryDevicePrefsBackend> prefs = std::make_shared<InMemoryDevicePrefsBackend>();
    double now = 100;
    std::vector<std::string> posted;
    // A deque keeps references to its earlier elements valid as it grows, so a promise handed out
    // for one post survives the next posts.
    std::deque<Promise<Reply>> replies;
    // Declared after the store, the clock and the post lists, since its callbacks use them; it is
    // therefore also destroyed before them.
    std::unique_ptr<MatchReports> reports = reportsOf(player);
    std::vector<MatchReportOutcome> outcomes;
    DisposableTracker tracker;
};

TEST_F(MatchReportsTest, AReportIsKeptBeforeItsFirstAttemptAndForgottenOnceAcknowledged) {
    const KeptMatchReport report = reportOf(player);
    const auto first = reports->keepAndSend(report);
    // The first attempt goes out inside `keepAndSend`, without waiting for an update.
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0], Json::Serialize(JsonNode(report.body))) << "the match-finished body, as the match made it";
    EXPECT_THAT(posted[0], testing::HasSubstr(format(R"("reportId":"{0}")", report.id)))
        << "the server credits it once";
    EXPECT_THAT(kept(), testing::HasSubstr(report.id.ToString())) << "kept while the request is out";
    MatchFinished::Response reply;
    reply.characterXP = 250;
    replies[0].complete(Reply::Right(reply));
    ASSERT_TRUE(first.isCompleted());
    const MatchReportOutcome outcome = first.value().get();
    EXPECT_EQ(outcome.kind, Kind::Acknowledged);
    EXPECT_EQ(outcome.reply.get().characterXP, 250u);
    EXPECT_EQ(kept(), "");
    EXPECT_FALSE(reports->anyWaiting());
    // Far beyond the longest pause of 20 seconds, so a retry still planned would show up here.
    at(1000);
    EXPECT_EQ(posted.size(), 1u) << "never sent again";
}

TEST_F(MatchReportsTest, AHungServerReleasesTheMatchsEndAfterThePatienceAndItsLateReplyIsPublished) {
    listen();
    const auto first = reports->keepAndSend(reportOf(player));
    // Posted at 100 with a patience of 15 seconds, the future is due at 115: still open at 114.9,
    // completed at 115.
    at(114.9);
    EXPECT_FALSE(first.isCompleted());
    at(115);
    ASSERT_TRUE(first.isCompleted());
    EXPECT_EQ(first.value().get().kind, Kind::Waiting);
    EXPECT_TRUE(reports->anyWaiting());
    at(500);
    EXPECT_EQ(posted.size(), 1u) << "the first attempt is still out: it is not sent twice";
    // The future has already completed as waiting, so the real result can only arrive through
    // `settled()`.
    replies[0].complete(Reply::Right(MatchFinished::Response()));
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].kind, Kind::Acknowledged);
    EXPECT_EQ(outcomes[0].report.results().getPlayerStats(QGuid::fromStringAllocatingThrowing(player)).get().teamPoints,
              250u);
    EXPECT_FALSE(reports->anyWaiting());
}

TEST_F(MatchReportsTest, AnUnreachableServerGetsTheReportAgainAfterGrowingPausesAndARefusalEndsIt) {
    listen();
    const auto first = reports->keepAndSend(reportOf(player));
    // A failure releases the future at once, at time 100, without using up the patience.
    replies[0].complete(Reply::Left(unreachable));
    ASSERT_TRUE(first.isCompleted());
    EXPECT_EQ(first.value().get().kind, Kind::Waiting);
    // Pauses of 5, 10, 20 and again 20 seconds, each counted from the failure.
    const std::vector<double> due{105, 115, 135, 155};
    for (std::size_t attempt = 0; attempt < due.size(); ++attempt) {
        at(due[attempt] - 0.1);
        EXPECT_EQ(posted.size(), attempt + 1) << "before attempt " << attempt + 2;
        at(due[attempt]);
        ASSERT_EQ(posted.size(), attempt + 2);
        // The last attempt stays unanswered here, so that the refusal below is its reply. That
        // makes five posts: the first and four more.
        if (attempt + 1 < due.size()) replies.back().complete(Reply::Left(unreachable));
    }
    EXPECT_TRUE(outcomes.empty()) << "waiting is not news";
    EXPECT_THAT(posted, testing::Each(posted[0])) << "each time the same report, under the same id";
    replies.back().complete(Reply::Left(refused));
    EXPECT_THAT(takeErrors(), testing::ElementsAre(testing::HasSubstr("Match finished response: ")));
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].kind, Kind::Refused);
    EXPECT_FALSE(reports->anyWaiting()) << "a refusal is not sent again";
    at(10'000);
    EXPECT_EQ(posted.size(), 5u);
}

TEST_F(MatchReportsTest, ACreditThatReachesAClosedSessionIsLeftForTheNextOneToShowAndAdd) {
    const KeptMatchReport credited = reportOf(player), refusedOne = reportOf(player);
    (void)reports->keepAndSend(credited);
    (void)reports->keepAndSend(refusedOne);
    ASSERT_EQ(posted.size(), 2u);
    // The menu starts again within the process while both are out, and logged in before the server credited them.
    reports = reportsOf(player);
    listen();
    MatchFinished::Response reply;
    reply.characterXP = 250;
    replies[0].complete(Reply::Right(reply));
    replies[1].complete(Reply::Left(refused));
    // The refusal removes its report although the session that sent it is gone, while the credited
    // one stays kept, because the new session has not yet shown its credit.
    const std::vector<KeptMatchReport> waiting = reports->waiting();
    ASSERT_EQ(waiting.size(), 1u) << "the refused one is not sent again";
    EXPECT_EQ(waiting[0].id, credited.id);
    EXPECT_TRUE(outcomes.empty()) << "the closed session's replies are nobody's news";
    // The clock does not move; the call is there for its update, which sends the waiting report.
    at(100);
    ASSERT_EQ(posted.size(), 3u);
    EXPECT_EQ(posted[2], posted[0]) << "under the same id, for the reply the server remembers";
    replies[2].complete(Reply::Right(reply));
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].kind, Kind::Acknowledged);
    EXPECT_EQ(outcomes[0].reply.get().characterXP, 250u);
    EXPECT_FALSE(outcomes[0].inLoginState) << "its login state lacks it: the credit is added";
    EXPECT_EQ(kept(), "");

    // A session that logged in after the credit has it in its state already: shown, not added again.
    (void)reportsOf(player)->keepAndSend(credited);
    // The temporary session is gone by now. Failing its request leaves the report kept and no
    // longer in flight, so the next session may send it.
    replies[3].complete(Reply::Left(unreachable));
    reports = reportsOf(player, {credited.id});
    outcomes.clear();
    listen();
    at(200);
    // Two first posts, the second session's one, the temporary session's one and this one.
    ASSERT_EQ(posted.size(), 5u);
    replies[4].complete(Reply::Right(reply));
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_TRUE(outcomes[0].inLoginState);
}

TEST_F(MatchReportsTest, AKeptReportWhoseBodyCarriesAnotherIdIsDroppedAndNeverSent) {
    const KeptMatchReport report = reportOf(player);
    (void)reports->keepAndSend(report);
    // The failure keeps the report and ends its request, so that only the mismatch in the body can
    // stop the next session from sending it.
    replies[0].complete(Reply::Left(unreachable));
    JsonObject stored = report.toJson();
    JsonObject body = report.body;
    body.set("reportId", "5e000000-0000-4000-8000-0000000000ff");
    stored.set("body", std::move(body));
    JsonObject unnamed = report.toJson();
    JsonObject bare;
    for (const JsonMember& member : report.body)
        if (member.Key != "reportId") bare.set(member.Key, member.Value);
    unnamed.set("body", std::move(bare));
    // One entry names another id in its body and the other names none; the two errors below are
    // expected in this order.
    prefs->setString(MatchReports::prefKey("localhost:8080"),
                     Json::Serialize(JsonNode(JsonList{JsonNode(stored), JsonNode(unnamed)})));
    reports = reportsOf(player);
    EXPECT_TRUE(reports->waiting().empty());
    EXPECT_THAT(takeErrors(),
                testing::ElementsAre(testing::HasSubstr("is not its id"), testing::HasSubstr("no text \"reportId\"")));
    EXPECT_EQ(kept(), "");
    at(1000);
    EXPECT_EQ(posted.size(), 1u);
}

TEST_F(MatchReportsTest, TheNextStartSendsTheKeptReportsOfItsPlayerOnlyAndNeverOneTwiceAtOnce) {
    const KeptMatchReport mine = reportOf(player, GameMode::Harvest), theirs = reportOf(other);
    (void)reportsOf(other)->keepAndSend(theirs);
    (void)reports->keepAndSend(mine);
    ASSERT_EQ(posted.size(), 2u);
    // The other player's session posted first, so reply 0 is theirs and reply 1 is this player's.
    // Both fail, which leaves both reports kept and neither in flight.
    replies[0].complete(Reply::Left(unreachable));
    replies[1].complete(Reply::Left(unreachable));
    // The game starts again: a new session over the same store. A stored entry that can't be read is dropped.
    const std::string stored = kept();
    // Cuts the closing bracket off the stored list, appends an entry with a malformed id and
    // closes the list again.
    prefs->setString(MatchReports::prefKey("localhost:8080"),
                     stored.substr(0, stored.size() - 1) + R"(,{"id":"not an id"}])");
    reports = reportsOf(player);
    auto twin = reportsOf(player);
    const std::vector<KeptMatchReport> waiting = reports->waiting();
    ASSERT_EQ(waiting.size(), 1u);
    EXPECT_EQ(twin->waiting().size(), 1u);
    EXPECT_THAT(takeErrors(), testing::ElementsAre(testing::HasSubstr("Dropping a kept match report")))
        << "once: the store no longer holds it";
    const KeptMatchReport& read = waiting[0];
    EXPECT_EQ(read.id, mine.id);
    EXPECT_EQ(read.gameMode, GameMode::Harvest);
    EXPECT_TRUE(read.online);
    EXPECT_EQ(read.campaignStage, some(CampaignStage{2}));
    EXPECT_EQ(read.map.asString(), mine.map.asString());
    EXPECT_EQ(Json::Serialize(JsonNode(read.body)), Json::Serialize(JsonNode(mine.body)));
    EXPECT_EQ(Json::Serialize(JsonNode(read.results().toJsonObj())), Json::Serialize(*mine.body.find("results")))
        << "the results read back whole";
    // Both sessions hold the same report and both update at the same time. The first one's request
    // is still out when the twin looks, so the twin must not post.
    at(100);
    twin->update();
    ASSERT_EQ(posted.size(), 3u) << "one post of the player's report, by one of the two";
    EXPECT_EQ(posted[2], Json::Serialize(JsonNode(mine.body)));
    replies[2].complete(Reply::Right(MatchFinished::Response()));
    EXPECT_EQ(reportsOf(other)->waiting().size(), 1u) << "another player's report stays for them";
    EXPECT_TRUE(reports->waiting().empty());
}

} // namespace
} // namespace online
