#include <algorithm>
#include <fstream>
#include <iostream>
#include <iterator>
#include <mutex>
#include <optional>

#include <gtest/gtest.h>

#include "core/exts/encodings.h"
#include "core/json/json.h"
#include "core/text/format.h"
#include "platform/lockstep/session/session_config.h"
#include "platform/relay/server/server_thread.h"
#include "platform/relay/server/witness_channel.h"
#include "platform/relay/support/relay_process.h"
#include "platform/relay/support/test_player.h"
#include "server/content/game_content.h"
#include "server/friends/line_client.h"
#include "server/game/match_check.h"
#include "server/playback/match_playback.h"
#include "server/support/played_stage.h"
#include "server/support/relayed_match.h"
#include "server/support/server_fixture.h"
#include "sim/data/match/runtime_player.h"
#include "support/eventually.h"
#include "wall_clock/wall_clock_step.h"

namespace server::testing {
namespace {

constexpr std::int64_t launchedAt = 1'800'000'000;

/// A player who launches the first campaign stage, and a recording of that match as the game makes it.
class MatchChecks : public ::testing::Test {
protected:
    ServerFixture fixture{shortMatches(quiet())};
    GameClient client = fixture.client();
    JsonNode first = client.login();
    JsonNode matched = launch();
    // One in which the player shot something, so that its results hold a weapon's experience.
    RecordedMatch played = recordMatchThat(client.userId, matched, [this](const RecordedMatch& match) {
        return !at(match.results, "teamA.map." + client.userId + ".weaponXps").asObject()->empty();
    });

    JsonNode launch() {
        fixture.server->setNow(launchedAt);
        const Reply reply = client.action("launch-campaign", {{"stage", 0u}});
        EXPECT_EQ(reply.status, 200) << reply.body;
        return reply.json();
    }
    std::string credit() { return creditIn(client.login()); }
    std::int64_t tokens() { return integerAt(client.login(), "state.user.researchTokens"); }
    Reply report(const JsonObject& body) { return client.action("match-finished", body); }
    /// Once the match could have ended.
    void later() { fixture.server->setNow(launchedAt + played.seconds()); }
};

TEST_F(MatchChecks, AMatchIsCreditedOnceAndNoEarlierThanItCouldHaveEnded) {
    const std::string before = credit();
    const std::int64_t tokensBefore = tokens();
    EXPECT_EQ(report(played.report(matched)).body, R"({"error":"too-early"})");
    EXPECT_EQ(credit(), before);

    later();
    const Reply credited = report(played.report(matched));
    ASSERT_EQ(credited.status, 200) << credited.body;
    const std::string after = credit();
    EXPECT_NE(after, before) << "the weapon that the player shot gained";
    EXPECT_EQ(tokens(), tokensBefore + integerAt(credited.json(), "researchTokensAdded"));

    // Again without an id, or under a new one, as the farming client sends it: the match is credited already.
    JsonObject renamed = played.report(matched);
    renamed.set("reportId", "5e000000-0000-4000-8000-000000000009");
    for (const JsonObject& again : {played.report(matched), renamed}) {
        const Reply refused = report(again);
        EXPECT_EQ(refused.status, 409);
        EXPECT_EQ(refused.body, R"({"error":"match-credited"})");
    }
    EXPECT_EQ(credit(), after);
}

TEST_F(MatchChecks, AReportOfAMatchThatTheServerDidNotStartForThePlayerIsRefused) {
    later();
    GameClient other = fixture.client();
    (void)other.login();
    const JsonNode otherMatched = [&] {
        fixture.server->setNow(launchedAt);
        return other.action("launch-campaign", {{"stage", 0u}}).json();
    }();
    later();
    const RecordedMatch theirs = recordMatch(other.userId, otherMatched);
    const std::string before = credit();
    const struct {
        std::string_view what;
        JsonObject body;
        std::string_view code;
    } cases[] = {
        {"no inputs at all", *withMember(played.report(matched), "inputs", "").asObject(), "unreadable-inputs"},
        {"inputs that are no recording", *withMember(played.report(matched), "inputs", "AAAA").asObject(),
         "unreadable-inputs"},
        {"another player's match", theirs.report(otherMatched), "unknown-match"},
    };
    for (const auto& [what, body, code] : cases) {
        const Reply refused = report(body);
        EXPECT_EQ(refused.status, 409) << what;
        EXPECT_EQ(refused.body, format(R"({{"error":"{0}"}})", code)) << what;
    }
    EXPECT_EQ(credit(), before);
}

TEST_F(MatchChecks, AReportWhoseResultsDifferFromTheMatchsIsRefused) {
    later();
    const std::string before = credit();
    const std::string player = "teamA.map." + client.userId, user = "results." + player;
    const JsonNode weapons = at(played.results, player + ".weaponXps");
    ASSERT_FALSE(weapons.asObject()->empty()) << "the player shot nothing: " << Json::Serialize(played.results);
    const JsonMember& weapon = *weapons.asObject()->begin();
    const std::int64_t xp = std::int64_t(weapon.Value.asUnsigned().get());
    const struct {
        std::string_view what;
        std::string path;
        JsonNode value;
    } cases[] = {
        {"one weapon's experience doubled", user + ".weaponXps." + weapon.Key, std::uint32_t(2 * xp)},
        {"team points added", user + ".teamPoints", 100000u},
        {"a won score", "results.teamA.score", 99},
        {"a longer stay", user + ".timeInMatchFrames", 1u},
        {"experience named for the character", user + ".weaponXps." + textAt(played.results, player + ".character"),
         50000u},
    };
    for (const auto& [what, path, value] : cases) {
        const Reply refused = report(*withMember(played.report(matched), path, value).asObject());
        EXPECT_EQ(refused.body, R"({"error":"results-differ"})") << what;
    }
    EXPECT_EQ(credit(), before);
    EXPECT_EQ(report(played.report(matched)).status, 200) << "the match itself is still credited";
}

TEST_F(MatchChecks, AnAccountWhoseReportsAreRefusedOverAndOverIsHeldBackForAWhile) {
    later();
    // Each is played again before it is refused: sent without end, they would keep the server's processors busy.
    const JsonObject forged = *withMember(played.report(matched), "results.teamA.score", 99).asObject();
    for (std::uint32_t i = 0; i < RefusedReports::allowed; ++i)
        ASSERT_EQ(report(forged).body, R"({"error":"results-differ"})") << i;
    const Reply held = report(played.report(matched));
    EXPECT_EQ(held.status, 503) << "sent again later, as a server that cannot answer yet";
    EXPECT_EQ(held.body, R"({"error":"busy"})");

    fixture.server->setNow(launchedAt + played.seconds() + RefusedReports::refillSeconds);
    EXPECT_EQ(report(forged).body, R"({"error":"results-differ"})") << "one more, once one came back";
    EXPECT_EQ(report(played.report(matched)).body, R"({"error":"busy"})");
    fixture.server->setNow(launchedAt + played.seconds() + 2 * RefusedReports::refillSeconds);
    EXPECT_EQ(report(played.report(matched)).status, 200);
}

TEST_F(MatchChecks, OfMatchesThatOneAccountPlayedAtTheSameTimeOnlyOneIsCredited) {
    // A player plays one match at a time; a client that plays many stages launched at once with no window gains one.
    fixture.server->setNow(launchedAt + 1);
    const JsonNode alongside = client.action("launch-campaign", {{"stage", 0u}}).json();
    const RecordedMatch second = recordMatch(client.userId, alongside, 2);
    fixture.server->setNow(launchedAt + 1 + std::max(played.seconds(), second.seconds()));
    ASSERT_EQ(report(played.report(matched)).status, 200);
    const std::string before = credit();
    const Reply refused = report(second.report(alongside));
    EXPECT_EQ(refused.status, 409);
    EXPECT_EQ(refused.body, R"({"error":"overlapping-match"})");
    EXPECT_EQ(credit(), before);

    // One launched once the first was over is another match.
    const std::int64_t next = launchedAt + played.seconds();
    fixture.server->setNow(next);
    const JsonNode after = client.action("launch-campaign", {{"stage", 0u}}).json();
    const RecordedMatch third = recordMatch(client.userId, after, 3);
    fixture.server->setNow(next + third.seconds());
    EXPECT_EQ(report(third.report(after)).status, 200);
}

/// A player who asked the friend service for a match of `mode`, and the matched message it heard.
struct Queued {
    GameClient game;
    std::unique_ptr<LineClient> line;
    std::string userId;

    Queued(const ServerFixture& fixture) : game(fixture.client()) {
        (void)game.login();
        userId = game.userId;
        line = std::make_unique<LineClient>("localhost", fixture.server->friendPort(), fixture.server->caFile());
        line->send("auth", JsonObject{{"sessionToken", game.sessionToken},
                                      {"status", "online"},
                                      {"gameVersion", "1.0"},
                                      {"clientPlatform", "devel"}});
        EXPECT_FALSE(line->waitFor("login", std::chrono::seconds(20)).isNull());
    }
    void queue(std::string_view mode) {
        line->send("start-single-matchmaking",
                   JsonObject{{"request", JsonObject{{"regions", JsonObject{{"eu", 25}}},
                                                     {"gameModes", JsonList{std::string(mode)}},
                                                     {"settings", JsonObject{{"pvpMode", false}}}}}});
    }
    JsonNode matched() { return at(line->waitFor("matchmaking-matched", std::chrono::seconds(20)), "data.response"); }
};

TEST(MatchCheck, APlayerWhoJoinedLateIsCreditedWhatTheMatchGaveOnceAPlayerFromItsStartReportedIt) {
    ServerFixture fixture(shortMatches(quiet()));
    fixture.server->setNow(launchedAt);
    Queued first(fixture), late(fixture);
    first.queue("payload");
    late.queue("payload");
    const JsonNode firstMatched = first.matched(), lateMatched = late.matched();
    ASSERT_EQ(textAt(firstMatched, "sessionMode.type"), "online");
    // The second joins two seconds in, from the first one's frame: its recording begins there.
    constexpr std::int32_t joinedAt = 60;
    const RecordedMatch played = recordMatch({{first.userId, firstMatched}, {late.userId, lateMatched, joinedAt}});
    fixture.server->witness(
        witnessOf(played, textAt(firstMatched, "sessionMode.roomId"), {first.userId, late.userId}, {0, joinedAt}));
    fixture.server->setNow(launchedAt + played.seconds());
    JsonObject lateReport = played.report(lateMatched);
    lateReport.set("inputs", played.inputsFrom(joinedAt));
    const auto tokensOf = [](GameClient& client) { return integerAt(client.login(), "state.user.researchTokens"); };
    const std::int64_t before = tokensOf(late.game);

    const Reply waiting = late.game.action("match-finished", lateReport);
    EXPECT_EQ(waiting.status, 503) << "sent again later, as a server that cannot answer yet";
    EXPECT_EQ(waiting.body, R"({"error":"match-not-checked"})");
    ASSERT_EQ(first.game.action("match-finished", played.report(firstMatched)).status, 200);

    const std::string player = "results.teamB.map." + late.userId;
    const JsonNode raised = withMember(lateReport, player + ".teamPoints", 100000u);
    EXPECT_EQ(late.game.action("match-finished", *raised.asObject()).body, R"({"error":"results-differ"})");
    const Reply credited = late.game.action("match-finished", lateReport);
    ASSERT_EQ(credited.status, 200) << credited.body;
    EXPECT_EQ(tokensOf(late.game), before + integerAt(credited.json(), "researchTokensAdded"));
    EXPECT_EQ(late.game.action("match-finished", lateReport).body, R"({"error":"match-credited"})");
}

/// A player there from the start and one who joined at `joinedAt`, whose recording begins there.
struct JoinedLate {
    ServerFixture fixture;
    std::unique_ptr<Queued> first, late;
    JsonNode firstMatched, lateMatched;
    static constexpr std::int32_t joinedAt = 60;
    RecordedMatch played;

    /// Both log in `loggedInBefore` seconds before a match of `mode` is made, so that their quests were drawn before
    /// it; the late one under `lateNickname` when one is given.
    explicit JoinedLate(std::int64_t loggedInBefore = 0, std::string_view mode = "payload",
                        LocalServerOptions options = shortMatches(quiet()), std::string_view lateNickname = {})
        : fixture(std::move(options)) {
        fixture.server->setNow(launchedAt - loggedInBefore);
        first = std::make_unique<Queued>(fixture);
        late = std::make_unique<Queued>(fixture);
        if (!lateNickname.empty()) {
            EXPECT_EQ(late->game.action("set-nickname", {{"nickname", std::string(lateNickname)}}).status, 200);
        }
        fixture.server->setNow(launchedAt);
        first->queue(mode);
        late->queue(mode);
        firstMatched = first->matched();
        lateMatched = late->matched();
        played = recording(1);
    }
    /// The match with the players' moves chosen by `seed`.
    RecordedMatch recording(std::uint32_t seed) const {
        return recordMatch({{first->userId, firstMatched}, {late->userId, lateMatched, joinedAt}}, seed);
    }
    /// What the relay saw, the late player taking its slot at `seatedAt`.
    corvex::WitnessedMatch witness(std::int32_t seatedAt) const {
        return witnessOf(played, textAt(firstMatched, "sessionMode.roomId"), {first->userId, late->userId},
                         {0, seatedAt});
    }
    JsonObject lateReport() const {
        JsonObject report = played.report(lateMatched);
        report.set("inputs", played.inputsFrom(joinedAt));
        return report;
    }
};

TEST(MatchCheck, ALateJoinerWhoseFrameCameUpToAMinuteBeforeItTookItsSlotIsCheckedAndOneLaterIsRefused) {
    const JoinedLate match;
    const auto content = GameContent::load(defaultContentDir(), defaultContentDir().parent_path());
    const std::int32_t rate = lockstep::DeterministicSessionConfig{}.simulationRate;
    StartedMatch start = startedMatch(match.late->userId, match.lateMatched, launchedAt);
    // What the report of the player there from the start gave.
    start.results = match.played.results;
    start.steps = match.played.steps;
    const JsonNode body = match.lateReport();
    // Its recording begins at the frame that it started from, fixed this long before the relay saw it take its
    // slot: a frame that took as long to come on a slow line.
    const struct {
        std::int32_t stepsBefore;
        std::string_view refusal;
    } cases[] = {
        {0, ""},
        {rate, ""},
        {30 * rate, ""},
        {60 * rate, ""},
        {60 * rate + 1, "not-joined-late"},
        // Inputs that begin after the relay saw the player take its slot.
        {-1, "not-joined-late"},
    };
    for (const auto& c : cases) {
        const corvex::WitnessedMatch seen = [&] {
            corvex::WitnessedMatch record = match.witness(JoinedLate::joinedAt);
            record.slots[1].joinedTick = record.slots[1].rejoinedTick = JoinedLate::joinedAt + c.stepsBefore;
            return record;
        }();
        const MatchCheck check = checkReportedMatch(
            JsonFields(body, "body"), match.late->userId, content->matchRules.limits, 30 * 60,
            launchedAt + match.played.seconds(), [&](const std::string&) { return some(start); },
            [&](const std::string&) {
                return some(WitnessedMatches::Found{seen, false});
            });
        EXPECT_EQ(check.refusal, c.refusal) << c.stepsBefore << " steps: " << check.reason;
        if (c.refusal.empty()) {
            EXPECT_TRUE(check.joinedLate);
        }
    }
}

/// A match of N steps at 60 a second can have ended 98% of N/60 s less 2 s after its start at the soonest: on the clock
/// of the server's boot, to the millisecond, for a match that started on that boot, whatever the wall clock says; on
/// the wall clock, to the second, for one of another boot.
TEST(MatchCheck, AReportIsTooEarlyUntilItsMatchCouldHaveEndedOnTheBootsClockOrOfAnotherBootOnTheWallClock) {
    const JoinedLate match;
    const auto content = GameContent::load(defaultContentDir(), defaultContentDir().parent_path());
    const std::int32_t rate = lockstep::DeterministicSessionConfig{}.simulationRate;
    const std::int64_t steps = match.played.ticks.back().tick;
    ASSERT_GT(steps, 10 * rate) << "a match of more than the slack";
    constexpr std::int64_t startMs = 5'000'000;
    const std::int64_t soonestMs = startMs + steps * 98 * 1000 / (100 * rate) - 2000;
    const std::int64_t soonestWall = launchedAt + steps * 98 / (100 * rate) - 2;
    const StartedMatch start =
        startedMatch(match.first->userId, match.firstMatched, launchedAt, some(SteadyMoment{"this boot", startMs}));
    const JsonNode body = match.played.report(match.firstMatched);
    const struct {
        std::int64_t wallNow;
        SteadyMoment steadyNow;
        bool tooEarly;
    } cases[] = {
        {soonestWall, {"this boot", soonestMs - 1}, true},
        {soonestWall, {"this boot", soonestMs}, false},
        // The wall clock stepped on past the end, or back to before the start.
        {launchedAt + 600, {"this boot", soonestMs - 1}, true},
        {launchedAt - 600, {"this boot", soonestMs}, false},
        // Restarted on another boot: only the wall clock's seconds are left.
        {soonestWall - 1, {"another boot", soonestMs + 600'000}, true},
        {soonestWall, {"another boot", 0}, false},
    };
    for (const auto& c : cases) {
        const MatchCheck check = checkReportedMatch(
            JsonFields(body, "body"), match.first->userId, content->matchRules.limits, 30 * 60, c.wallNow,
            [&](const std::string&) { return some(start); },
            [&](const std::string&) {
                return some(WitnessedMatches::Found{match.witness(JoinedLate::joinedAt), false});
            },
            some(c.steadyNow));
        EXPECT_EQ(check.refusal == "too-early", c.tooEarly)
            << c.steadyNow.boot << " at " << c.steadyNow.ms - startMs << " ms, the wall clock at "
            << c.wallNow - launchedAt << " s: " << check.refusal << " " << check.reason;
    }
}

TEST(MatchCheck, ALateJoinersQuestClaimsBeyondItsMinutesAreRefusedAndItsHonestOnesCredited) {
    // Logged in before the match, so that its quests were not drawn anew while it was played.
    JoinedLate match(60);
    match.fixture.server->witness(match.witness(JoinedLate::joinedAt));
    match.fixture.server->setNow(launchedAt + match.played.seconds());
    ASSERT_EQ(match.first->game.action("match-finished", match.played.report(match.firstMatched)).status, 200);

    const JsonObject honest = match.lateReport();
    // Far more than any quest's count can grow in the minutes of a late join.
    JsonObject claimed = honest;
    claimed.set("questProgress", JsonObject{{"easy", 1000000u}, {"medium", 0u}, {"hard", 0u}});
    const Reply refused = match.late->game.action("match-finished", claimed);
    EXPECT_EQ(refused.status, 409);
    EXPECT_EQ(refused.body, R"({"error":"implausible-result"})");
    const Reply credited = match.late->game.action("match-finished", honest);
    EXPECT_EQ(credited.status, 200) << credited.body;
}

/// Whether `userId` won `played`, as its client counts a win: its team's, or without teams the first of the standings.
bool wins(const RecordedMatch& played, const JsonNode& matched, const std::string& userId) {
    const ReportedInputs inputs = readReportedInputs(played.inputs, played.ticks.size());
    return playMatch(describeMatch(matched), inputs, detrix::QGuid::fromStringAllocatingThrowing(userId)).deeds.won;
}

TEST(MatchCheck, AWinOfAPlayerFromTheStartOrOfALateJoinerIsCreditedAsWonAndGainsOneWinWithOrWithoutTeams) {
    // Quests known in advance, "win three games" the easy one, and a mode without teams that the matchmaker makes.
    DataDir content;
    const LocalServerOptions options = servedContent(shortMatches(quiet()), content.path(), {});
    std::ofstream(content.path() / "quests.yaml")
        << "refreshHours: 24\nrewardKeys: {e: 5, m: 5, h: 5}\neasy: [[3, 6]]\nmedium: [[2000, 2]]\nhard: [[25, 0]]\n";
    {
        std::ifstream in(content.path() / "progress.yaml");
        std::string text((std::istreambuf_iterator<char>(in)), {});
        const std::string stages = "\ncampaign:\n";
        text.insert(text.find(stages) + stages.size(),
                    "  - {map: $maps/foundry, mode: deathmatch, allies: [rookie], enemies: [rookie]}\n");
        std::ofstream(content.path() / "progress.yaml") << text;
    }
    // Without teams, one seat each so that no bot takes the first place: without kills that place goes by name, and
    // the late joiner's comes first.
    const struct {
        std::string_view mode;
        std::size_t seats;
        bool lateJoinerWins;
    } cases[] = {{"deathmatch", 1, true}, {"deathmatch", 1, false}, {"payload", 3, true}, {"payload", 3, false}};
    for (const auto& [mode, seats, lateJoinerWins] : cases) {
        LocalServerOptions seated = options;
        seated.matchmaking.teamSize = seats;
        // Another match, of another random seed, where none of the players' moves give the outcome.
        std::unique_ptr<JoinedLate> found;
        for (int made = 0; !found && made < 5; ++made) {
            // Logged in before the match, so that their quests were not drawn anew while it was played.
            auto match = std::make_unique<JoinedLate>(60, mode, seated, "Ace");
            for (std::uint32_t seed = 1; !found && seed <= 20; ++seed) {
                match->played = match->recording(seed);
                if (wins(match->played, match->lateMatched, match->late->userId) == lateJoinerWins)
                    found = std::move(match);
            }
        }
        ASSERT_TRUE(found) << mode << ": no match in which the late joiner "
                           << (lateJoinerWins ? "wins" : "does not win");
        JoinedLate& match = *found;
        match.fixture.server->witness(match.witness(JoinedLate::joinedAt));
        match.fixture.server->setNow(launchedAt + match.played.seconds());
        // Each claims one win; a player there from the start is held to what the match gave it when played again, a
        // late joiner to what the checked results tell.
        for (const bool late : {false, true}) {
            Queued& player = late ? *match.late : *match.first;
            const JsonNode& matched = late ? match.lateMatched : match.firstMatched;
            const bool won = wins(match.played, matched, player.userId);
            JsonObject claimed = late ? match.lateReport() : match.played.report(matched);
            claimed.set("questProgress", JsonObject{{"easy", 1u}, {"medium", 0u}, {"hard", 0u}});
            const Reply reply = player.game.action("match-finished", claimed);
            const std::string what = format("{0}, {1} that {2}", mode, late ? "the late joiner" : "the first player",
                                            won ? "won" : "did not win");
            if (won) {
                ASSERT_EQ(reply.status, 200) << what << ": " << reply.body;
                EXPECT_EQ(textAt(reply.json(), "winStatus"), "won") << what;
                EXPECT_GT(integerAt(reply.json(), "mmrChange.current"), integerAt(reply.json(), "mmrChange.previous"))
                    << what;
                EXPECT_EQ(Json::Serialize(at(player.game.login(), "state.user.dailyQuests.e")), "[1,3,6]") << what;
                continue;
            }
            EXPECT_EQ(reply.body, late ? R"({"error":"implausible-result"})" : R"({"error":"quests-differ"})") << what;
            // Credited without the claim, so that the late joiner's report has results to be held to.
            const Reply credited =
                player.game.action("match-finished", late ? match.lateReport() : match.played.report(matched));
            ASSERT_EQ(credited.status, 200) << what << ": " << credited.body;
            EXPECT_NE(textAt(credited.json(), "winStatus"), "won") << what;
        }
    }
}

/// Two players matched from its start: each one's report holds both players' inputs.
struct TwoPlayersMatched {
    ServerFixture fixture;
    Queued alpha{fixture}, bravo{fixture};
    JsonNode alphaMatched, bravoMatched;
    /// When the players were matched.
    std::int64_t matchedAt = launchedAt;

    explicit TwoPlayersMatched(LocalServerOptions options = shortMatches(quiet())) : fixture(std::move(options)) {
        fixture.server->setNow(launchedAt);
        alpha.queue("payload");
        bravo.queue("payload");
        alphaMatched = alpha.matched();
        bravoMatched = bravo.matched();
    }
    /// The match with each player's moves chosen by its number.
    RecordedMatch play(std::uint32_t alphaMoves, std::uint32_t bravoMoves = 7) {
        return recordMatch(std::vector<Joined>{{alpha.userId, alphaMatched, 0, alphaMoves},
                                               {bravo.userId, bravoMatched, 0, bravoMoves}});
    }
    /// The relay tells the server what it saw of `played`, and the time goes on to when it could have ended.
    void witness(const RecordedMatch& played, std::int64_t seconds = 0) {
        fixture.server->witness(
            witnessOf(played, textAt(alphaMatched, "sessionMode.roomId"), {alpha.userId, bravo.userId}));
        fixture.server->setNow(matchedAt + std::max(seconds, played.seconds()));
    }
    Reply reportOfAlpha(const RecordedMatch& match) {
        return alpha.game.action("match-finished", match.report(alphaMatched));
    }
    Reply reportOfBravo(const RecordedMatch& match) {
        return bravo.game.action("match-finished", match.report(bravoMatched));
    }
    std::int64_t tokensOf(GameClient& client) { return integerAt(client.login(), "state.user.researchTokens"); }
    /// Alpha's report of `played` with its inputs cut to begin at `step` and its join moved there, as the recording of
    /// a client that took its slot there holds them.
    JsonObject alphaReportFrom(const RecordedMatch& played, std::int32_t step) const {
        RecordedMatch cut = played;
        std::erase_if(cut.ticks, [&](const auto& set) { return set.tick < step; });
        for (const auto& set : played.ticks) {
            const auto& input = set.inputs[0];
            if (!input.message || hasFlag(input.flags, lockstep::InputFlags::Command)) continue;
            cut.ticks.front().inputs[0].message = input.message;
            break;
        }
        JsonObject report = played.report(alphaMatched);
        report.set("inputs", cut.inputsFrom(0));
        return report;
    }
    /// Alpha's made-up first report `madeUp` of `played` is refused as inputs that differ from the relay's, and then
    /// each player's honest report is credited.
    void expectOnlyTheHonestCredited(std::string_view attack, const RecordedMatch& madeUp,
                                     const RecordedMatch& played) {
        const Reply refused = reportOfAlpha(madeUp);
        EXPECT_EQ(refused.body, R"({"error":"inputs-differ"})") << attack;
        const Reply honest = reportOfBravo(played), own = reportOfAlpha(played);
        EXPECT_EQ(honest.status, 200) << attack << ": " << honest.body;
        EXPECT_EQ(own.status, 200) << attack << ": " << own.body;
        tell(attack, refused, {honest, own});
    }
    /// One line that the server's attack script reads: what came of a made-up report and of the honest ones.
    static void tell(std::string_view attack, const Reply& madeUp, const std::vector<Reply>& honest) {
        const auto outcome = [](const Reply& reply) {
            return reply.status == 200 ? std::string("credited") : format("{0} {1}", reply.status, reply.body);
        };
        std::string honestOnes;
        for (const Reply& reply : honest) honestOnes += (honestOnes.empty() ? "" : ", ") + outcome(reply);
        std::cout << format("Witnessed | {0} | {1} | {2}\n", attack, outcome(madeUp), honestOnes);
    }
};

TEST(MatchCheck, AReportWhoseOpponentsMovesDifferFromTheirOwnReportIsRefused) {
    TwoPlayersMatched match;
    const RecordedMatch played = match.play(1);
    // Bravo's report of the same match with Alpha's moves made up: its results are what those moves give.
    const RecordedMatch edited = match.play(2);
    ASSERT_NE(edited.inputs, played.inputs);
    match.witness(played, edited.seconds());

    ASSERT_EQ(match.reportOfAlpha(played).status, 200);
    const Reply refused = match.reportOfBravo(edited);
    EXPECT_EQ(refused.status, 409);
    EXPECT_EQ(refused.body, R"({"error":"inputs-differ"})");
    const Reply credited = match.reportOfBravo(played);
    EXPECT_EQ(credited.status, 200) << credited.body;
}

// Each of the reports below was credited before the server held online matches to what their relay saw.

TEST(MatchCheck, AFirstReportThatRewritesBothSlotsIsRefusedAndCreditsNobodyElsesMatch) {
    TwoPlayersMatched match;
    const RecordedMatch played = match.play(1);
    // Alpha's own moves made up and Bravo's too, as a client that aims for its player and leaves Bravo standing.
    const RecordedMatch forged = match.play(2, 9);
    match.witness(played, forged.seconds());
    const std::int64_t before = match.tokensOf(match.bravo.game);

    const Reply refused = match.reportOfAlpha(forged);
    EXPECT_EQ(refused.status, 409);
    EXPECT_EQ(refused.body, R"({"error":"inputs-differ"})");
    const Reply honest = match.reportOfBravo(played);
    ASSERT_EQ(honest.status, 200) << "never refused because a forged report came first: " << honest.body;
    EXPECT_EQ(match.tokensOf(match.bravo.game), before + integerAt(honest.json(), "researchTokensAdded"));
    const Reply own = match.reportOfAlpha(played);
    EXPECT_EQ(own.status, 200);
    EXPECT_EQ(match.reportOfAlpha(played).body, R"({"error":"match-credited"})");
    TwoPlayersMatched::tell("a forged first report of both slots", refused, {honest, own});
}

TEST(MatchCheck, AFirstReportThatRewritesOnlyTheOpponentsSlotIsRefused) {
    // With Bravo's slot idle a match that Bravo's deeds ended can go on past its recorded end, as the players' ids
    // draw it: such a match is played again by new players.
    for (int attempt = 1;; ++attempt) {
        TwoPlayersMatched match;
        const RecordedMatch played = match.play(1);
        // Alpha's moves as played; Bravo's slot idle, so that Alpha wins too.
        std::optional<RecordedMatch> idle;
        try {
            idle = editedMatch(played, match.alphaMatched, match.alpha.userId, [](auto& set) {
                auto& input = set.inputs[1];
                if (!hasFlag(input.flags, lockstep::InputFlags::PlayerNotPresent))
                    input.data = lockstep::InputData::zeros(input.data.bytes().size());
            });
        } catch (const std::runtime_error&) {
            if (attempt < 10) continue;
            throw;
        }
        ASSERT_NE(idle->inputs, played.inputs);
        match.witness(played, idle->seconds());
        match.expectOnlyTheHonestCredited("a first report with the opponent idle", *idle, played);
        return;
    }
}

TEST(MatchCheck, AReportWithoutTheOpponentsJoinIsRefused) {
    TwoPlayersMatched match;
    // Without Bravo the match starts only once its wait for every player's frame rate is over (600 steps), and then
    // runs on to its time limit (30 s) however early the match played ended by its score: the relay saw the players
    // stay on as long.
    RecordedMatch played = match.play(1);
    for (std::int32_t added = 0; added < 1200 || played.ticks.back().tick < 600 + 30 * 60 + 2 * 60; ++added) {
        lockstep::DeterministicTickInputSet next = played.ticks.back();
        ++next.tick;
        for (auto& input : next.inputs) input.message = nullptr;
        played.ticks.push_back(next);
    }
    played.inputs = played.inputsFrom(0);
    // Bravo's join data taken out: no slot of the report holds Bravo's inputs to compare.
    const RecordedMatch stripped = editedMatch(played, match.alphaMatched, match.alpha.userId, [](auto& set) {
        auto& input = set.inputs[1];
        if (input.message && !hasFlag(input.flags, lockstep::InputFlags::Command)) input.message = nullptr;
    });
    match.witness(played, played.ticks.back().tick / 30 + 1);
    match.expectOnlyTheHonestCredited("a report without the opponent's join", stripped, played);
}

/// The join data of slot `slot` in `played`, as the step that it joined at holds it, with the nonce `nonce` where that
/// is not empty.
std::shared_ptr<const lockstep::Bytes> joinIn(const RecordedMatch& played, std::size_t slot, std::string_view nonce) {
    for (const auto& set : played.ticks) {
        const auto& input = set.inputs[slot];
        if (!input.message || hasFlag(input.flags, lockstep::InputFlags::Command)) continue;
        if (nonce.empty()) return input.message;
        // The actor number that follows the data stays.
        const lockstep::ByteView bytes = input.messageBytes();
        constexpr std::size_t actor = sizeof(std::int32_t);
        detrix::RuntimePlayer player = detrix::RuntimePlayer::FromByteArray(bytes.first(bytes.size() - actor));
        player.nonce = detrix::Nonce{Base64::decode(nonce)};
        lockstep::Bytes changed = detrix::RuntimePlayer::ToByteArray(player);
        changed.insert(changed.end(), bytes.end() - actor, bytes.end());
        return std::make_shared<const lockstep::Bytes>(std::move(changed));
    }
    throw std::runtime_error("the match holds no join of the slot");
}

/// The win status that a report of `userId` of `played`, which has teams, is answered with.
std::string outcomeOf(const RecordedMatch& played, const std::string& userId) {
    const detrix::QGuid user = detrix::QGuid::fromStringAllocatingThrowing(userId);
    return played.matchResults.isDraw() ? "draw" : played.matchResults.isWinner(user) ? "won" : "lost";
}

/// The report of `userId`, `credited`, is credited with its outcome in `sent`, and the other's, `refused`, is refused
/// for the join that it sent.
void expectOnlyTheSenderRefused(const RecordedMatch& sent, const std::string& userId, const Reply& credited,
                                const Reply& refused, std::string_view what) {
    EXPECT_EQ(credited.status, 200) << what << ": " << credited.body;
    EXPECT_EQ(refused.body, R"({"error":"join-refused"})") << what;
    if (credited.status == 200) {
        EXPECT_EQ(textAt(credited.json(), "winStatus"), outcomeOf(sent, userId)) << what;
    }
    TwoPlayersMatched::tell(format("the opponent's {0}", what), refused, {credited});
}

/// `played` with `join` sent in slot `slot` at step `at`, the first from there in which the slot sends nothing, or at
/// step 0 in the step of the slot's own join, which it puts off a step with what follows it until a step of none, as
/// the relay fixes the messages of a slot one a step.
/// `matched` is that of `userId`, whose quests count.
RecordedMatch withJoinSent(const RecordedMatch& played, const JsonNode& matched, const std::string& userId,
                           std::size_t slot, const std::shared_ptr<const lockstep::Bytes>& join, std::int32_t at) {
    bool sent = false;
    lockstep::DeterministicTickInput putOff;
    RecordedMatch longer = played;
    if (at == 0) {
        // 100 s more, as the join put off starts the match a step later and so plays it otherwise.
        lockstep::DeterministicTickInputSet next = longer.ticks.back();
        for (auto& input : next.inputs) input = input.repeated();
        for (int more = 0; more < 3000; ++more) {
            ++next.tick;
            longer.ticks.push_back(next);
        }
    }
    RecordedMatch sentIn = editedMatch(longer, matched, userId, [&](auto& set) {
        auto& input = set.inputs[slot];
        if (putOff.message) {
            std::swap(input.message, putOff.message);
            std::swap(input.flags, putOff.flags);
            return;
        }
        if (sent || set.tick < at) return;
        if (at == 0 && input.message)
            putOff = input;
        else if (input.message)
            return;
        input.message = join;
        input.flags = lockstep::InputFlags(std::uint8_t(input.flags) & ~std::uint8_t(lockstep::InputFlags::Command));
        sent = true;
    });
    if (!sent) throw std::runtime_error("the join found no step to go in");
    return sentIn;
}

TEST(MatchCheck, AJoinThatTheMatchRefusedCostsOnlyItsOwnPlayer) {
    // Bravo sends join data again, as the loser may once the result is known: its own with its nonce or a made-up
    // one, or Alpha's. The match leaves Bravo's slot unvalidated and goes on. Steps past the end are those that show
    // it.
    const std::string madeUp = "AAAAAAAAAAAAAAAAAAAAAA==";
    const struct {
        std::string_view what;
        std::int32_t step;
        bool afterTheEnd;
        std::size_t joinOf;
        std::string_view nonce;
    } cases[] = {
        {"its join sent again at step 600", 600, false, 1, ""},
        {"a made-up join at step 600", 600, false, 1, madeUp},
        {"join of its opponent at step 600", 600, false, 0, ""},
        {"its join sent again 5 steps after the end", 5, true, 1, ""},
        // Step 0: in the step of its own join, which it and what follows it send a step later.
        {"join of its opponent before its own", 0, false, 0, ""},
        {"made-up join of its opponent before its own", 0, false, 0, madeUp},
    };
    for (const auto& [what, step, afterTheEnd, joinOf, nonce] : cases) {
        TwoPlayersMatched match;
        const RecordedMatch played = match.play(1);
        const RecordedMatch resent =
            withJoinSent(played, match.alphaMatched, match.alpha.userId, 1, joinIn(played, joinOf, nonce),
                         afterTheEnd ? played.steps + step : step);
        // Until its last step, which a join put off may move on.
        match.witness(resent, resent.ticks.back().tick / 30 + 1);
        const Reply alphas = match.reportOfAlpha(resent), bravos = match.reportOfBravo(resent);
        expectOnlyTheSenderRefused(resent, match.alpha.userId, alphas, bravos, what);
    }
}

/// The two play a match, Alpha in the first slot or Bravo, which both report and are credited for, and are matched
/// again; gives Bravo's nonce of the match before, which Alpha's client was sent then.
std::string playTheMatchBefore(TwoPlayersMatched& match, bool alphaFirst) {
    const Joined alpha{match.alpha.userId, match.alphaMatched, 0, 1};
    const Joined bravo{match.bravo.userId, match.bravoMatched, 0, 7};
    const RecordedMatch played =
        recordMatch(alphaFirst ? std::vector<Joined>{alpha, bravo} : std::vector<Joined>{bravo, alpha});
    match.fixture.server->witness(witnessOf(played, textAt(match.alphaMatched, "sessionMode.roomId"),
                                            alphaFirst
                                                ? std::vector<std::string>{match.alpha.userId, match.bravo.userId}
                                                : std::vector<std::string>{match.bravo.userId, match.alpha.userId}));
    match.fixture.server->setNow(launchedAt + played.seconds());
    EXPECT_EQ(match.reportOfAlpha(played).status, 200);
    EXPECT_EQ(match.reportOfBravo(played).status, 200);
    const std::string nonce = textAt(match.bravoMatched, "nonce");
    match.matchedAt = launchedAt + played.seconds() + 1;
    match.fixture.server->setNow(match.matchedAt);
    match.alpha.queue("payload");
    match.bravo.queue("payload");
    match.alphaMatched = match.alpha.matched();
    match.bravoMatched = match.bravo.matched();
    return nonce;
}

TEST(MatchCheck, AJoinInTheOpponentsNameBeforeTheOpponentsOwnCostsOnlyItsSender) {
    // Alpha's first join, in its own slot and in the step of Bravo's, which it comes before, names Bravo: with a
    // nonce made up, or with Bravo's of their match before, which Alpha's client was sent then. In that match Bravo
    // may have held the slot that Alpha holds now, as one who took its seat first does.
    enum class Before { none, alphaFirst, bravoFirst };
    const struct {
        std::string_view what;
        Before before;
    } cases[] = {
        {"first join made up in its opponent's name", Before::none},
        {"first join in its opponent's name with the nonce of their match before", Before::alphaFirst},
        {"first join in its opponent's name with the nonce of their match before, in the slot that the opponent held "
         "then",
         Before::bravoFirst},
    };
    for (const auto& [what, before] : cases) {
        TwoPlayersMatched match;
        const std::string nonce = before == Before::none ? std::string("AAAAAAAAAAAAAAAAAAAAAA==")
                                                         : playTheMatchBefore(match, before == Before::alphaFirst);
        const RecordedMatch played = match.play(1);
        const RecordedMatch sent =
            withJoinSent(played, match.alphaMatched, match.alpha.userId, 0, joinIn(played, 1, nonce), 0);
        match.witness(sent, sent.ticks.back().tick / 30 + 1);
        const Reply alphas = match.reportOfAlpha(sent), bravos = match.reportOfBravo(sent);
        expectOnlyTheSenderRefused(sent, match.bravo.userId, bravos, alphas, what);
    }
}

TEST(MatchCheck, AJoinWithTheNonceOfAMatchWhoseRecordIsForgottenWaitsForTheRecordOfTheMatchPlayed) {
    // As above, but the record of the match before was pushed out of memory by newer ones, and the relay has not yet
    // told of this match when Bravo reports: no record tells which of Bravo's joins is its own.
    for (const bool alphaFirst : {true, false}) {
        const std::string what = alphaFirst ? "Alpha first the match before" : "Bravo first the match before";
        TwoPlayersMatched match;
        const std::string nonce = playTheMatchBefore(match, alphaFirst);
        corvex::WitnessedMatch newer;
        newer.room = "a room of more seconds than the server keeps";
        newer.slots.resize(1);
        newer.slots[0].digests.resize(WitnessedMatches::keptBytes / sizeof(std::uint64_t) + 1);
        match.fixture.server->witness(newer);
        const RecordedMatch played = match.play(1);
        const RecordedMatch sent =
            withJoinSent(played, match.alphaMatched, match.alpha.userId, 0, joinIn(played, 1, nonce), 0);
        match.fixture.server->setNow(match.matchedAt + sent.ticks.back().tick / 30 + 1);
        const Reply waiting = match.reportOfBravo(sent);
        EXPECT_EQ(waiting.status, 503) << what << ": " << waiting.body;
        EXPECT_EQ(waiting.body, R"({"error":"match-not-witnessed"})") << what;

        match.witness(sent, sent.ticks.back().tick / 30 + 1);
        const Reply alphas = match.reportOfAlpha(sent), bravos = match.reportOfBravo(sent);
        expectOnlyTheSenderRefused(sent, match.bravo.userId, bravos, alphas, what);
    }
}

TEST(MatchCheck, AJoinInAnotherPlayersNameFirstInItsSlotCostsNoOtherPlayerOfTheMatch) {
    // Three players, Alpha's first join in its slot made up in Bravo's name: Charlie's report, which holds the same
    // slots as Bravo's, is held to what Bravo's own credited report holds of Bravo's slot alone.
    LocalServerOptions options = shortMatches(quiet());
    options.matchmaking.playersForOnlineMatch = 3;
    ServerFixture fixture(std::move(options));
    fixture.server->setNow(launchedAt);
    Queued alpha(fixture), bravo(fixture), charlie(fixture);
    for (Queued* player : {&alpha, &bravo, &charlie}) player->queue("payload");
    const JsonNode alphaMatched = alpha.matched(), bravoMatched = bravo.matched(), charlieMatched = charlie.matched();
    const RecordedMatch played = recordMatch(std::vector<Joined>{{alpha.userId, alphaMatched, 0, 1},
                                                                 {bravo.userId, bravoMatched, 0, 7},
                                                                 {charlie.userId, charlieMatched, 0, 3}});
    const RecordedMatch sent =
        withJoinSent(played, alphaMatched, alpha.userId, 0, joinIn(played, 1, "AAAAAAAAAAAAAAAAAAAAAA=="), 0);
    fixture.server->witness(
        witnessOf(sent, textAt(alphaMatched, "sessionMode.roomId"), {alpha.userId, bravo.userId, charlie.userId}));
    fixture.server->setNow(launchedAt + sent.ticks.back().tick / 30 + 1);

    const Reply bravos = bravo.game.action("match-finished", sent.report(bravoMatched));
    EXPECT_EQ(bravos.status, 200) << bravos.body;
    const Reply charlies = charlie.game.action("match-finished", sent.report(charlieMatched));
    EXPECT_EQ(charlies.status, 200) << charlies.body;
    EXPECT_EQ(alpha.game.action("match-finished", sent.report(alphaMatched)).body, R"({"error":"join-refused"})");
}

TEST(MatchCheck, ASeatThatAnotherTookWithoutItsPlayersNonceCostsOnlyThatSeat) {
    TwoPlayersMatched match;
    // Bravo's seat taken by one who named Bravo but had no nonce of Bravo's: the match refuses that join and Bravo's
    // character stands idle, while the relay saw Bravo's id in the slot.
    const JsonNode madeUp = withMember(match.bravoMatched, "nonce", "AAAAAAAAAAAAAAAAAAAAAA==");
    const RecordedMatch stolen = recordMatch(
        std::vector<Joined>{{match.alpha.userId, match.alphaMatched, 0, 1}, {match.bravo.userId, madeUp, 0, 7}});
    match.witness(stolen);

    // Alpha played against an idle opponent, as the match gave.
    const Reply alphas = match.reportOfAlpha(stolen);
    EXPECT_EQ(alphas.status, 200) << alphas.body;
    // Bravo's own report holds no join of its nonce: nothing of the match is Bravo's.
    EXPECT_EQ(match.reportOfBravo(stolen).body, R"({"error":"unknown-match"})");
}

TEST(MatchCheck, APlayerThereFromTheStartWhoseReportBeginsLateIsRefusedAsALateJoiner) {
    TwoPlayersMatched match;
    const RecordedMatch played = match.play(1);
    match.witness(played);
    const Reply honest = match.reportOfBravo(played);
    ASSERT_EQ(honest.status, 200);

    // Alpha's inputs cut and its join moved to step 61, as though it joined there: its quests would be held only to
    // the bounds of its minutes.
    const Reply refused = match.alpha.game.action("match-finished", match.alphaReportFrom(played, 61));
    EXPECT_EQ(refused.status, 409);
    EXPECT_EQ(refused.body, R"({"error":"not-joined-late"})");
    const Reply own = match.reportOfAlpha(played);
    EXPECT_EQ(own.status, 200);
    TwoPlayersMatched::tell("a report from the start posing as a late joiner", refused, {honest, own});
}

TEST(MatchCheck, AReportThatTheRelayHasNotToldOfWaitsForItAndIsThenCredited) {
    TwoPlayersMatched match;
    const RecordedMatch played = match.play(1);
    match.fixture.server->setNow(launchedAt + played.seconds());
    const Reply waiting = match.reportOfAlpha(played);
    EXPECT_EQ(waiting.status, 503) << "sent again later, as a server that cannot answer yet";
    EXPECT_EQ(waiting.body, R"({"error":"match-not-witnessed"})");

    // What the relay told of the match so far ends before the report's inputs: the report still waits.
    corvex::WitnessedMatch early =
        witnessOf(played, textAt(match.alphaMatched, "sessionMode.roomId"), {match.alpha.userId, match.bravo.userId});
    corvex::WitnessedMatch partial = early;
    partial.ended = false;
    for (auto& slot : partial.slots) slot.digests.resize(slot.digests.size() / 2);
    match.fixture.server->witness(partial);
    EXPECT_EQ(match.reportOfAlpha(played).body, R"({"error":"match-not-witnessed"})");

    match.fixture.server->witness(early);
    EXPECT_EQ(match.reportOfAlpha(played).status, 200);
    EXPECT_EQ(match.reportOfBravo(played).status, 200);
}

TEST(MatchCheck, AMatchWhoseRoomNameAnotherRoomTookIsCreditedToNobody) {
    TwoPlayersMatched match;
    const RecordedMatch played = match.play(1), forged = match.play(2, 9);
    const std::string room = textAt(match.alphaMatched, "sessionMode.roomId");
    corvex::WitnessedMatch other = witnessOf(forged, room, {match.alpha.userId, match.bravo.userId});
    other.instance = 2;
    // A room of another version under the same name, opened by a player who was sent it.
    match.fixture.server->witness(other);
    match.witness(played, forged.seconds());
    EXPECT_EQ(match.reportOfAlpha(forged).body, R"({"error":"unwitnessed-match"})");
    EXPECT_EQ(match.reportOfBravo(played).body, R"({"error":"unwitnessed-match"})");
}

/// A relay whose records go to the server as those of the server's own relay do, and are kept.
class WitnessingRelay {
public:
    explicit WitnessingRelay(ServerFixture& fixture)
        : relay_({.bind = {"127.0.0.1", 0}, .witness = [this, &fixture](const corvex::WitnessedMatch& seen) {
                      {
                          const std::lock_guard lock(mutex_);
                          told_.push_back(seen);
                      }
                      fixture.server->witness(seen);
                  }}) {}

    corvex::Endpoint endpoint() const { return relay_.endpoint(); }
    /// The instance of the first record told so far that is `wanted`.
    Option<std::uint64_t> toldOf(const std::function<bool(const corvex::WitnessedMatch&)>& wanted) {
        const std::lock_guard lock(mutex_);
        const auto found = std::ranges::find_if(told_, wanted);
        return found == told_.end() ? None : some(found->instance);
    }

private:
    std::mutex mutex_;
    std::vector<corvex::WitnessedMatch> told_;
    const corvex::RelayServerThread relay_;
};

TEST(MatchCheck, AMatchInTheRoomThatItsRelayOpenedAgainAfterTheFirstPlayerLeftItAloneIsCreditedToBoth) {
    TwoPlayersMatched match;
    WitnessingRelay relay(match.fixture);
    const auto seated = [](const corvex::WitnessedMatch& seen, const std::string& client) {
        return std::ranges::any_of(seen.slots,
                                   [&](const corvex::WitnessedSlot& slot) { return slot.clientId == client; });
    };
    const Joined alpha{match.alpha.userId, match.alphaMatched}, bravo{match.bravo.userId, match.bravoMatched};

    // Alpha takes its seat and leaves before Bravo comes, as after a crash: the relay closes the room, and opens it
    // again for the next who comes.
    {
        RelayedPlayer alone(alpha, relay.endpoint(), 1);
        alone.play();
        updateUntil({&alone}, [&] {
            return relay.toldOf([&](const auto& seen) { return seated(seen, alpha.userId); }).isSome();
        });
        alone.leave();
    }
    const auto first = relay.toldOf([](const corvex::WitnessedMatch& seen) { return seen.ended; });
    ASSERT_TRUE(first);
    RelayedPlayer back(alpha, relay.endpoint(), 1), other(bravo, relay.endpoint(), 7);
    back.play();
    other.play();
    updateUntil({&back, &other}, [&] { return back.ended() && other.ended(); });
    const RecordedMatch ofAlpha = back.recording(), ofBravo = other.recording();
    back.leave();
    other.leave();
    const auto second = relay.toldOf([&](const corvex::WitnessedMatch& seen) {
        return seen.ended && seen.instance != first.get() && seated(seen, alpha.userId) && seated(seen, bravo.userId);
    });
    ASSERT_TRUE(second) << "the relay opened the room again";

    match.fixture.server->setNow(launchedAt + std::max(ofAlpha.seconds(), ofBravo.seconds()));
    const Reply alphas = match.reportOfAlpha(ofAlpha), bravos = match.reportOfBravo(ofBravo);
    EXPECT_EQ(alphas.status, 200) << alphas.body;
    EXPECT_EQ(bravos.status, 200) << bravos.body;
    const auto outcome = [&](const Reply& reply, const RecordedMatch& played, const std::string& userId) {
        const detrix::QGuid user = detrix::QGuid::fromStringAllocatingThrowing(userId);
        return format("{0} {1}", reply.status,
                      played.matchResults.isDraw()         ? "drawn"
                      : played.matchResults.isWinner(user) ? "won"
                                                           : "lost");
    };
    std::cout << format("The match in the reopened room: Alpha {0}, Bravo {1}\n",
                        outcome(alphas, ofAlpha, alpha.userId), outcome(bravos, ofBravo, bravo.userId));
}

/// Two players matched by a server with a witness channel, for relays of their own in processes of their own, which
/// hand it their records over the channel under its secret; each names itself by the match's region.
struct MatchedOnOwnRelays {
    static constexpr std::string_view secret = "the witness secret of the relays and their server";
    ServerFixture fixture;
    std::vector<std::unique_ptr<corvex::test::RelayProcess>> relays;
    std::optional<Queued> alpha, bravo;
    JsonNode alphaMatched, bravoMatched;

    /// Added to each relay's environment.
    std::vector<std::string> relayEnvironment;

    /// With `relayCount` relays, started before the players are matched; `ticketClock` is the server's clock of the
    /// tickets, none the system's.
    explicit MatchedOnOwnRelays(std::size_t relayCount, std::function<std::int64_t()> ticketClock = {},
                                std::vector<std::string> environment = {})
        : fixture(options(std::move(ticketClock))), relayEnvironment(std::move(environment)) {
        for (std::size_t i = 0; i < relayCount; ++i) relays.push_back(startRelay());
        alpha.emplace(fixture);
        bravo.emplace(fixture);
        alpha->queue("payload");
        bravo->queue("payload");
        alphaMatched = alpha->matched();
        bravoMatched = bravo->matched();
    }
    static LocalServerOptions options(std::function<std::int64_t()> ticketClock) {
        LocalServerOptions options = shortMatches(quiet());
        options.witnessPort = some(0);
        options.witnessSecret = secret;
        options.ticketClock = std::move(ticketClock);
        return options;
    }
    std::unique_ptr<corvex::test::RelayProcess> startRelay() const {
        auto relay = std::make_unique<corvex::test::RelayProcess>(
            0,
            std::vector<std::string>{"--quiet", "--name", "eu", "--witness",
                                     format("127.0.0.1:{0}", fixture.server->witnessPort())},
            [&] {
                std::vector<std::string> environment = relayEnvironment;
                environment.push_back(format("{0}={1}", corvex::witness_channel::secretVariable, secret));
                return environment;
            }());
        awaitServerClock(*relay);
        return relay;
    }
    /// Until the relay has heard the server's clock, before which it seats nobody.
    static void awaitServerClock(const corvex::test::RelayProcess& relay) {
        EXPECT_TRUE(relay.waitForCount("server_clock", 1)) << relay.log();
    }
    /// Until the relay has closed every room and handed the server the last record of each.
    static void awaitRecordsTaken(const corvex::test::RelayProcess& relay) {
        EXPECT_TRUE(support::eventually(
            [&] {
                const auto status = relay.status();
                return status.contains("records_waiting") && status.at("rooms") == 0 &&
                       status.at("records_waiting") == 0;
            },
            std::chrono::minutes(1), std::chrono::milliseconds(10)))
            << relay.log();
    }
    /// Both play their match through `relay` to its end, and leave; gives Alpha's recording and Bravo's.
    std::pair<RecordedMatch, RecordedMatch> play(const corvex::Endpoint& relay) {
        RelayedPlayer first({alpha->userId, alphaMatched}, relay, 1), second({bravo->userId, bravoMatched}, relay, 7);
        first.play();
        second.play();
        updateUntil({&first, &second}, [&] { return first.ended() && second.ended(); });
        std::pair<RecordedMatch, RecordedMatch> played{first.recording(), second.recording()};
        first.leave();
        second.leave();
        return played;
    }
    /// The reply to the report of `player` of `played` once the relay has told the server of all of it.
    static Reply report(Queued& player, const JsonNode& matched, const RecordedMatch& played) {
        return reportOnceWitnessed(player.game, matched, played);
    }
    /// Alpha's connection to `relay`, which asks for the room of the match with Alpha's ticket.
    corvex::test::TestPlayer& alphaEnters(corvex::test::Crowd& crowd, const corvex::Endpoint& relay) const {
        return crowd.enter(crowd.connect({relay}, alpha->userId), textAt(alphaMatched, "sessionMode.roomId"),
                           {.maxPlayers = 2}, textAt(alphaMatched, "sessionMode.seatTicket"));
    }
};

/// Whether the join of slot `slot` is in what `played` holds so far.
bool joinedIn(const RecordedMatch& played, std::size_t slot) {
    return std::ranges::any_of(played.ticks, [&](const auto& set) {
        return set.inputs[slot].message && !hasFlag(set.inputs[slot].flags, lockstep::InputFlags::Command);
    });
}

TEST(MatchCheck, ARoomOfTheMatchsNameOnAnotherRelayOfTheSameNameCostsOnlyThePlayersSeenThere) {
    // Two relays of one region, and so of one name, with the server's secret: a ticket holds on both. Once the match
    // is played on the first, Alpha opens a room of the match's name on the second with its ticket, and takes no
    // seat there, or plays there alone.
    for (const bool playsThere : {false, true}) {
        const std::string what = playsThere ? "Alpha plays alone on the other relay" : "Alpha takes no seat there";
        MatchedOnOwnRelays match(2);
        const auto [ofAlpha, ofBravo] = match.play(match.relays[0]->endpoint());
        const corvex::Endpoint other = match.relays[1]->endpoint();
        if (playsThere) {
            RelayedPlayer alone({match.alpha->userId, match.alphaMatched}, other, 1);
            alone.play();
            updateUntil({&alone}, [&] { return joinedIn(alone.recording(), 0); });
            alone.leave();
        } else {
            corvex::test::Crowd crowd;
            corvex::test::TestPlayer& entered = match.alphaEnters(crowd, other);
            ASSERT_TRUE(entered.client.inRoom()) << what << ": " << entered.refusal;
            entered.client.disconnect();
        }
        MatchedOnOwnRelays::awaitRecordsTaken(*match.relays[1]);

        const Reply bravos = MatchedOnOwnRelays::report(*match.bravo, match.bravoMatched, ofBravo);
        EXPECT_EQ(bravos.status, 200) << what << ": " << bravos.body;
        const Reply alphas = MatchedOnOwnRelays::report(*match.alpha, match.alphaMatched, ofAlpha);
        if (playsThere)
            EXPECT_EQ(alphas.body, R"({"error":"unwitnessed-match"})") << what;
        else
            EXPECT_EQ(alphas.status, 200) << what << ": " << alphas.body;
        std::cout << format("A room of the match's name on a relay of the same name, {0}: Bravo {1}, Alpha {2}\n", what,
                            bravos.status == 200 ? "credited" : bravos.body,
                            alphas.status == 200 ? "credited" : alphas.body);
    }
}

TEST(MatchCheck, ARelayWhoseClockLagsTheServersOpensNoPlayedRoomAgainOnceRestarted) {
    // The server's clock runs 180 s ahead of the relay's: the relay starts again after the match, and Alpha asks for
    // the played room with its ticket from before.
    MatchedOnOwnRelays match(1, [] {
        return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
                   .count() +
               180;
    });
    corvex::test::RelayProcess& relay = *match.relays[0];
    const auto [ofAlpha, ofBravo] = match.play(relay.endpoint());
    MatchedOnOwnRelays::awaitRecordsTaken(relay);
    relay.restart();
    MatchedOnOwnRelays::awaitServerClock(relay);
    {
        corvex::test::Crowd crowd;
        corvex::test::TestPlayer& again = match.alphaEnters(crowd, relay.endpoint());
        EXPECT_FALSE(again.client.inRoom());
        EXPECT_EQ(again.refusal, corvex::staleTicketRefusal);
        again.client.disconnect();
    }
    MatchedOnOwnRelays::awaitRecordsTaken(relay);

    const Reply bravos = MatchedOnOwnRelays::report(*match.bravo, match.bravoMatched, ofBravo);
    EXPECT_EQ(bravos.status, 200) << bravos.body;
    const Reply alphas = MatchedOnOwnRelays::report(*match.alpha, match.alphaMatched, ofAlpha);
    EXPECT_EQ(alphas.status, 200) << alphas.body;
}

/// Alpha takes its seat and goes before its join, which the game sends as the match starts: by a goodbye, after which
/// the relay closes the room and opens it again for Bravo, or silently, as a client that hangs or is killed, while
/// Bravo comes and the match starts. Alpha is absent from the match that Bravo plays, and Bravo is credited.
TEST(MatchCheck, APlayerWhoTookItsSeatAndWentBeforeItsJoinIsAbsentAndItsOpponentIsCredited) {
    for (const bool leaves : {true, false}) {
        TwoPlayersMatched match;
        WitnessingRelay relay(match.fixture);
        const auto toldOf = [&](const std::function<bool(const corvex::WitnessedMatch&)>& wanted) {
            return relay.toldOf(wanted).isSome();
        };
        const Joined alpha{match.alpha.userId, match.alphaMatched}, bravo{match.bravo.userId, match.bravoMatched};

        auto gone = std::make_unique<RelayedPlayer>(alpha, relay.endpoint(), 1);
        gone->play();
        // The relay tells of the room's slots once Alpha has taken its seat.
        updateUntil({gone.get()}, [&] { return toldOf([](const auto& seen) { return !seen.slots.empty(); }); });
        if (leaves) gone->leave();
        // From now on it is not updated: a silent one's connection stays until the relay hears nothing of it.
        RelayedPlayer other(bravo, relay.endpoint(), 7);
        other.play();
        updateUntil({&other}, [&] { return other.ended(); });
        const RecordedMatch ofBravo = other.recording();
        updateUntil({&other}, [&] {
            return toldOf([&](const auto& seen) { return seen.lastTick >= ofBravo.ticks.back().tick; });
        });

        match.fixture.server->setNow(launchedAt + ofBravo.seconds());
        const Reply reply = match.reportOfBravo(ofBravo);
        EXPECT_EQ(reply.status, 200) << (leaves ? "left: " : "silent: ") << reply.body;
        std::cout << format("Witnessed | a player gone before its join, {0} | the opponent's report: {1} {2}\n",
                            leaves ? "by a goodbye" : "silently", reply.status, reply.body);
    }
}

TEST(MatchCheck, AMatchWhoseFirstPlayerAskedForARoomOfOneIsPlayedByBothAndCreditedToBoth) {
    // On the server's own relay, which holds a matched room to its tickets: Alpha comes first and asks for a room of
    // one, in which Bravo would find no place and the match would be Alpha's alone.
    TwoPlayersMatched match;
    const corvex::Endpoint relay{"127.0.0.1", std::uint16_t(match.fixture.server->relayPort())};
    RelayedPlayer alpha({match.alpha.userId, match.alphaMatched}, relay, 1, 1);
    alpha.play();
    RelayedPlayer bravo({match.bravo.userId, match.bravoMatched}, relay, 7);
    bravo.play();
    updateUntil({&alpha, &bravo}, [&] { return alpha.ended() && bravo.ended(); });
    const RecordedMatch ofAlpha = alpha.recording(), ofBravo = bravo.recording();
    alpha.leave();
    bravo.leave();

    match.fixture.server->setNow(launchedAt + std::max(ofAlpha.seconds(), ofBravo.seconds()));
    // The relay tells of a match at most once a second: a report waits for it, as a client sends it again.
    Reply alphas;
    support::eventually(
        [&] {
            alphas = match.reportOfAlpha(ofAlpha);
            return alphas.status != 503;
        },
        std::chrono::minutes(1), std::chrono::milliseconds(200));
    EXPECT_EQ(alphas.status, 200) << alphas.body;
    const Reply bravos = match.reportOfBravo(ofBravo);
    EXPECT_EQ(bravos.status, 200) << bravos.body;
}

TEST(MatchCheck, APlayerThereFromTheStartWhoLeavesAndComesBackIsNoLateJoinerForItsOwnClaims) {
    // A quest of kills, which the bounds of a late joiner's minutes let it claim one of.
    DataDir content;
    LocalServerOptions options = servedContent(shortMatches(quiet()), content.path(), {});
    std::ofstream(content.path() / "quests.yaml")
        << "refreshHours: 24\nrewardKeys: {e: 5, m: 5, h: 5}\neasy: [[3, 6]]\nmedium: [[2000, 2]]\nhard: [[25, 0]]\n";
    TwoPlayersMatched match(std::move(options));
    const RecordedMatch played = match.play(1);
    // Alpha leaves at step 60 and comes straight back, as a client that closes its line on purpose does.
    const std::int32_t cutAt = 61;
    corvex::MatchRecorder recorder(textAt(match.alphaMatched, "sessionMode.roomId"), 1);
    for (const auto& set : played.ticks) {
        if (set.tick < 1) continue;
        if (set.tick == 1) {
            recorder.seated(match.alpha.userId, 0, 1, 1);
            recorder.seated(match.bravo.userId, 1, 1, 1);
        }
        if (set.tick == cutAt) {
            recorder.unseated(0, 1, cutAt - 1);
            recorder.seated(match.alpha.userId, 0, 1, cutAt);
        }
        recorder.fixed(set);
    }
    recorder.end();
    match.fixture.server->witness(recorder.record());
    match.fixture.server->setNow(launchedAt + played.seconds());
    ASSERT_EQ(match.reportOfBravo(played).status, 200);

    // Its report begins where it came back and claims a kill. What it did before is in no report that the server
    // kept, so that its quests take none of the claim; a late joiner's would be held only to its minutes.
    const JsonNode before = match.alpha.game.login();
    ASSERT_EQ(Json::Serialize(at(before, "state.user.dailyQuests")), R"({"e":[0,3,6],"m":[0,2000,2],"h":[0,25,0]})");
    JsonObject late = match.alphaReportFrom(played, cutAt);
    late.set("questProgress", JsonObject{{"easy", 0u}, {"medium", 0u}, {"hard", 1u}});
    const Reply reply = match.alpha.game.action("match-finished", late);
    ASSERT_EQ(reply.status, 200) << reply.body << ": what the match gave is credited, as Bravo's report holds it";
    EXPECT_EQ(Json::Serialize(at(match.alpha.game.login(), "state.user.dailyQuests")),
              Json::Serialize(at(before, "state.user.dailyQuests")));
}

TEST(MatchCheck, AFirstReportThatRewritesTheOpponentsFirstSecondIsRefused) {
    TwoPlayersMatched match;
    const RecordedMatch played = match.play(1);
    // Bravo's input of step 1, in the match's first second, changed: a step that no whole second from 30 on holds.
    const RecordedMatch rewritten = editedMatch(played, match.alphaMatched, match.alpha.userId, [&](auto& set) {
        auto& input = set.inputs[1];
        if (set.tick != 1 || hasFlag(input.flags, lockstep::InputFlags::PlayerNotPresent)) return;
        lockstep::Bytes bytes(input.data.bytes().begin(), input.data.bytes().end());
        if (!bytes.empty()) bytes[0] ^= 1;
        input.data = lockstep::InputData(bytes);
    });
    ASSERT_NE(rewritten.inputs, played.inputs);
    match.witness(played, rewritten.seconds());
    match.expectOnlyTheHonestCredited("a first report that rewrites the opponent's first second", rewritten, played);
}

/// Steps of the time of day, each way, and each farther than the relay's silence limit and its transport's timeouts.
constexpr std::array clockSteps{std::chrono::seconds(2),   std::chrono::seconds(-2),  std::chrono::seconds(30),
                                std::chrono::seconds(-30), std::chrono::seconds(600), std::chrono::seconds(-600)};

/// Something done to a clock, a number of seconds after both players began to play.
struct ClockChange {
    double after = 0;
    std::function<void()> change;
};

/// Each of `clockSteps` taken by `step`, once both play and then every second and a half, and `lag` seconds later by
/// `follow` when there is one.
std::vector<ClockChange> stepsBy(const std::function<void(std::chrono::milliseconds)>& step,
                                 const std::function<void(std::chrono::milliseconds)>& follow = {}, double lag = 0) {
    std::vector<ClockChange> changes;
    for (std::size_t index = 0; index < clockSteps.size(); ++index) {
        const std::chrono::milliseconds by = clockSteps[index];
        changes.push_back({3 + 1.5 * static_cast<double>(index), [=] { step(by); }});
        if (follow) changes.push_back({changes.back().after + lag, [=] { follow(by); }});
    }
    return changes;
}

/// Plays the match of `first` and `second` to its end while the changes are made; false when one lost its room.
bool playThroughClockChanges(RelayedPlayer& first, RelayedPlayer& second, const std::vector<ClockChange>& changes) {
    first.play();
    second.play();
    const double began = lockstep::realSeconds();
    std::size_t made = 0;
    updateUntil({&first, &second}, [&] {
        for (; made < changes.size() && lockstep::realSeconds() - began >= changes[made].after; ++made)
            changes[made].change();
        return (first.ended() && second.ended()) || !first.inRoom() || !second.inRoom();
    });
    EXPECT_EQ(made, changes.size()) << "the match ended before every step";
    return first.inRoom() && second.inRoom();
}

TEST(MatchCheck, AMatchOnTheServersOwnRelayIsPlayedAndCreditedToBothThoughTheTimeOfDayStepsEitherWay) {
    // The server, its relay and both games are of this process, and read one time of day.
    TwoPlayersMatched match;
    const corvex::Endpoint relay{"127.0.0.1", std::uint16_t(match.fixture.server->relayPort())};
    RelayedPlayer alpha({match.alpha.userId, match.alphaMatched}, relay, 1);
    RelayedPlayer bravo({match.bravo.userId, match.bravoMatched}, relay, 7);
    ASSERT_TRUE(playThroughClockChanges(alpha, bravo, stepsBy(support::stepWallClock))) << "a player lost its room";
    const RecordedMatch ofAlpha = alpha.recording(), ofBravo = bravo.recording();
    alpha.leave();
    bravo.leave();

    match.fixture.server->setNow(launchedAt + std::max(ofAlpha.seconds(), ofBravo.seconds()));
    Reply alphas;
    support::eventually(
        [&] {
            alphas = match.reportOfAlpha(ofAlpha);
            return alphas.status != 503;
        },
        std::chrono::minutes(1), std::chrono::milliseconds(200));
    EXPECT_EQ(alphas.status, 200) << alphas.body;
    const Reply bravos = match.reportOfBravo(ofBravo);
    EXPECT_EQ(bravos.status, 200) << bravos.body;
}

TEST(MatchCheck, AMatchOnAWitnessingRelayIsPlayedAndCreditedToBothThoughItsTimeOfDayAndThePlayersStepApart) {
    // The relay is a process of its own, whose time of day steps first; the players' and the server's, of this
    // process, follow it three quarters of a second later.
    support::ChildWallClock relayClock;
    MatchedOnOwnRelays match(1, {}, relayClock.environment());
    const corvex::Endpoint relay = match.relays[0]->endpoint();
    RelayedPlayer alpha({match.alpha->userId, match.alphaMatched}, relay, 1);
    RelayedPlayer bravo({match.bravo->userId, match.bravoMatched}, relay, 7);
    const bool played = playThroughClockChanges(
        alpha, bravo,
        stepsBy([&](std::chrono::milliseconds by) { relayClock.step(by); }, support::stepWallClock, 0.75));
    ASSERT_TRUE(played) << "a player lost its room:\n" << match.relays[0]->log();
    const RecordedMatch ofAlpha = alpha.recording(), ofBravo = bravo.recording();
    alpha.leave();
    bravo.leave();
    MatchedOnOwnRelays::awaitRecordsTaken(*match.relays[0]);

    const Reply alphas = MatchedOnOwnRelays::report(*match.alpha, match.alphaMatched, ofAlpha);
    EXPECT_EQ(alphas.status, 200) << alphas.body;
    const Reply bravos = MatchedOnOwnRelays::report(*match.bravo, match.bravoMatched, ofBravo);
    EXPECT_EQ(bravos.status, 200) << bravos.body;
}

} // namespace
} // namespace server::testing
