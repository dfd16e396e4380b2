/*
 * Posts reports of finished matches to a running server and checks what they credit: tokens,
 * rating, chest keys, experience, quest progress and campaign stage. finishedMatch builds a report
 * from a Played, whose defaults describe a plausible win, so a test states just what differs.
 * Effects are mostly read back through a new login, which shows the stored state and not merely
 * the reply. The tests also cover refused reports, reports sent again and the daily limit on
 * watched videos.
 */
#include <cmath>
#include <fstream>

#include <gtest/gtest.h>

#include "core/json/json.h"
#include "server/content/game_content.h"
#include "server/store/database.h"
#include "server_fixture.h"
#include "sim/values/byte_tools.h"

namespace server::testing {
namespace {

// These two must stay above Played, whose default weapon is a copy of pistol.
const std::string rook = assetGuid("characters/rook");
const std::string pistol = assetGuid("weapons/pistol");

// Loads the default content on first use and keeps it for the rest of the process, so the
// reference stays valid. It is not what the MatchRewards fixture serves: that content has some
// texts replaced. A test may take an expected figure from here only while the replacements leave
// that figure alone.
const GameContent& content() {
    static const auto loaded = GameContent::load(defaultContentDir(), defaultContentDir().parent_path());
    return *loaded;
}

/// Quests of three kinds of counting: one a win, an amount, a count of kills.
constexpr std::string_view knownQuests = R"(refreshHours: 24
rewardKeys: {e: 5, m: 5, h: 5}
easy:
  - [3, 6]
medium:
  - [2000, 2]
hard:
  - [25, 0]
)";

/// One player's figures in a finished match of 100 s, won 3 to 1 unless the scores say otherwise.
struct Played {
    std::int64_t ownScore = 3;
    std::int64_t otherScore = 1;
    std::int64_t teamPoints = 250;
    // Counted at 60 frames a second: 6000 frames are the 100 s. The server's bounds on points,
    // experience, damage and kills are checked against this length.
    std::uint32_t frames = 6000;
    std::uint32_t pistolXp = 30;
    // Progress towards knownQuests, as totals and not as gains: 1 of 3 wins, 1500 of 2000, 20 of
    // 25. A match that is not won needs easy = 0, or it is refused.
    std::uint32_t easy = 1, medium = 1500, hard = 20;
    // Players besides the reporting one, so 3 fill a team of four and 4 are too many.
    std::size_t teammates = 0;
    /// The asset that the experience is claimed for.
    std::string weapon = pistol;
};

// Puts the reporting player in team A, so ownScore is that team's score; team B has a score but no
// players. The id must be the account's own, which means that the client has to log in before this
// is called.
JsonObject finishedMatch(const std::string& userId, const Played& played) {
    JsonObject players{{userId, JsonObject{{"teamPoints", played.teamPoints},
                                           {"character", rook},
                                           {"timeInMatchFrames", played.frames},
                                           {"weaponXps", JsonObject{{played.weapon, played.pistolXp}}}}}};
    // The index becomes the last digit of the id, so the ids are distinct and well formed for up
    // to ten teammates. Their points and frames are zero, which leaves the reporting player as the
    // one who earned anything.
    for (std::size_t i = 0; i < played.teammates; ++i)
        players.set(
            format("00000000-0000-4000-8000-00000000000{0}", i),
            JsonObject{{"teamPoints", 0}, {"character", rook}, {"timeInMatchFrames", 0u}, {"weaponXps", JsonObject{}}});
    // Moves the players out, so the object must not be used after this.
    const JsonObject results{{"teamA", JsonObject{{"score", played.ownScore}, {"map", std::move(players)}}},
                             {"teamB", JsonObject{{"score", played.otherScore}, {"map", JsonObject{}}}}};
    const JsonObject progress{{"easy", played.easy}, {"medium", played.medium}, {"hard", played.hard}};
    return {{"results", results}, {"questProgress", progress}, {"map", assetGuid("maps/foundry")}, {"inputs", ""}};
}

class MatchRewards : public ::testing::Test {
protected:
    // Declared before the fixture because the fixture's options are made from its path; members
    // are destroyed in reverse, so the folder also outlives the server.
    DataDir contentFolder;
    ServerFixture fixture{withKnownQuests(contentFolder.path())};
    GameClient client = fixture.client();
    // The login reply from before any match, which tests use as the baseline for what changed.
    JsonNode first = client.login();

    /// Level-ups grant no tokens here, so that every match's tokens are its outcome's.
    static LocalServerOptions withKnownQuests(const std::filesystem::path& folder) {
        // Each pair is a text of the configuration and its replacement. Without a doubler, team
        // points turn into the same amount of character experience, and the zeroed multiplier and
        // addition take the level-up tokens away.
        LocalServerOptions options =
            servedContent(quiet(), folder, {{"doublers: 1", "doublers: 0"}, {"poolKeys: 5", "poolKeys: 20"}},
                          {adsOn, {R"(multiplier: "1.5", addition: 2)", R"(multiplier: "0", addition: 0)"}});
        // Written after servedContent has filled the folder, so that these quests are the ones
        // served. The temporary stream is closed at the end of the statement, so the file is
        // complete before the server loads it.
        std::ofstream(folder / "quests.yaml") << knownQuests;
        return options;
    }

    // For requests that should succeed. A status other than 200 is reported but does not stop the
    // test, and an error that travels with status 200 passes unnoticed, so tests of refusals call
    // client.action themselves.
    JsonNode json(std::string_view route, JsonObject body = {}) {
        const Reply reply = client.action(route, std::move(body));
        EXPECT_EQ(reply.status, 200) << route << ": " << reply.body;
        return reply.json();
    }
};

/// The keys that a match gives for its team points and the outcome's multiplier, as the configuration states them.
std::int64_t keysFor(std::int64_t teamPoints, double multiplier) {
    // Rounds the multiplied points to a whole number, with halves going to the even neighbour in
    // the default rounding mode. The thresholds add up: 250 points at a multiplier of 0.5 total
    // 125, which earns the keys of thresholds 100 and 125 but not of 126.
    const auto total = std::uint64_t(std::nearbyint(double(teamPoints) * multiplier));
    std::int64_t keys = content().matchDefaultKeys;
    for (const auto& [threshold, given] : content().matchKeyThresholds) keys += threshold <= total ? given : 0;
    return keys;
}

TEST_F(MatchRewards, ADrawAndALossGiveTheirOwnStatusTokensRatingKeysAndNoCampaignStage) {
    const MatchRules& rules = content().matchRules;
    // The outcome is the index into the rules' arrays: 0 for a win, 1 for a draw, 2 for a loss.
    // The win comes last so that the draw and the loss are checked while the campaign stage is
    // still 0.
    const struct {
        std::int64_t own, other;
        std::string_view status;
        std::size_t outcome;
    } cases[] = {{2, 2, "draw", 1}, {1, 3, "lost", 2}, {3, 1, "won", 0}};
    std::int64_t stage = 0;
    for (const auto& [own, other, status, outcome] : cases) {
        // Taken anew for each case, because all three matches are credited to one account and the
        // checks compare differences.
        const JsonNode before = client.login();
        (void)json("launch-campaign", {{"stage", 0u}});
        const JsonNode finished = json(
            "match-finished",
            finishedMatch(client.userId, {.ownScore = own, .otherScore = other, .easy = 0, .medium = 0, .hard = 0}));
        EXPECT_EQ(textAt(finished, "winStatus"), status);
        EXPECT_EQ(integerAt(finished, "researchTokensAdded"), rules.researchTokens[outcome]) << status;
        // A reply may leave the multiplier out, which counts as 1. Both sides are narrowed to
        // float, so the comparison does not hang on the digits a double would keep.
        EXPECT_FLOAT_EQ(float(at(finished, "teamPointsMultiplier").asReal().getOrElse(1.0)),
                        float(rules.teamPointsMultiplier[outcome]))
            << status;
        EXPECT_EQ(integerAt(finished, "mmrChange.current") - integerAt(finished, "mmrChange.previous"),
                  rules.mmrChange[outcome])
            << status;
        // Only a win takes the campaign on from the stage that was launched.
        if (outcome == 0) stage = 1;
        EXPECT_EQ(integerAt(finished, "unlockedCampaignStage"), stage) << status;
        const JsonNode after = client.login();
        EXPECT_EQ(integerAt(after, "state.user.campaignStage"), stage) << status;
        EXPECT_EQ(integerAt(after, "state.user.researchTokens"),
                  integerAt(before, "state.user.researchTokens") + rules.researchTokens[outcome])
            << status;
        EXPECT_EQ(integerAt(after, "mmr"), integerAt(before, "mmr") + rules.mmrChange[outcome]) << status;
        // The reply carries the balance after the match and not the gain, so the balance from
        // before is subtracted.
        EXPECT_EQ(integerAt(finished, "chestKeys.spinKeys") - integerAt(before, "state.user.chestKeys.spinKeys"),
                  keysFor(250, rules.teamPointsMultiplier[outcome]))
            << status;
    }
}

/// Rook's levels cost 40, 60 and 80 XP, then 100 more at each level; a level-up to level n (counted from 1) grants
/// floor(1.5 n) + 2 tokens, on top of the 3 of a win.
TEST(MatchResearchTokens, EachCharacterLevelReachedGrantsItsTokensOnTopOfTheOutcomes) {
    DataDir folder;
    // Served without replacements, unlike in MatchRewards, so the new player's doubler and the
    // tokens for level-ups are in force.
    ServerFixture fixture{servedContent(quiet(), folder.path(), {})};
    GameClient client = fixture.client();
    std::int64_t tokens = integerAt(client.login(), "state.user.researchTokens");
    // The rows build on one another, since experience stays with the account; their order matters.
    // In the last row level 5 grants floor(7.5) + 2 = 9 and level 6 grants 9 + 2 = 11, so with the
    // win's 3 the match adds 23.
    const struct {
        std::int64_t teamPoints;
        std::int64_t added;
        std::string_view what;
    } matches[] = {
        {20, 3 + 5, "doubled by the new player's doubler to 40 XP: level 2"},
        {140, 3 + 6 + 8, "180 XP: levels 3 and 4"},
        {10, 3, "190 XP: no level"},
        {600, 3 + 9 + 11, "at most 400 XP, 590: levels 5 and 6"},
    };
    for (const auto& [teamPoints, added, what] : matches) {
        const JsonNode finished =
            client
                .action("match-finished",
                        finishedMatch(client.userId, {.teamPoints = teamPoints, .easy = 0, .medium = 0, .hard = 0}))
                .json();
        EXPECT_EQ(integerAt(finished, "researchTokensAdded"), added) << what;
        // A running total, so that the stored balance is checked against the sum of all replies so
        // far.
        tokens += added;
        EXPECT_EQ(integerAt(client.login(), "state.user.researchTokens"), tokens) << what;
    }
}

TEST_F(MatchRewards, AQuestOfWinningMovesOnlyWithAWin) {
    // Claims one win in a 2 to 2 draw, which must refuse the whole report. It leaves no progress
    // behind: the win after it brings the quest to 1, not 2.
    const JsonNode drawn =
        client.action("match-finished", finishedMatch(client.userId, {.ownScore = 2, .otherScore = 2, .easy = 1}))
            .json();
    EXPECT_EQ(Json::Serialize(drawn), R"({"error":"implausible-result"})");
    const JsonNode won = json("match-finished", finishedMatch(client.userId, {}));
    // Progress comes first, then the two numbers of the quest's entry in knownQuests, here [3, 6].
    EXPECT_EQ(Json::Serialize(at(won, "dailyQuests.e")), "[1,3,6]");
    EXPECT_EQ(Json::Serialize(at(won, "dailyQuests.m")), "[1500,2000,2]");
    // The client counts on from the stored progress: a second match sends the sum.
    const JsonNode again = json("match-finished", finishedMatch(client.userId, {.medium = 1900, .hard = 24}));
    EXPECT_EQ(Json::Serialize(at(again, "dailyQuests.e")), "[1,3,6]");
    EXPECT_EQ(Json::Serialize(at(again, "dailyQuests.m")), "[1900,2000,2]");
    EXPECT_EQ(Json::Serialize(at(again, "dailyQuests.h")), "[24,25,0]");
}

TEST_F(MatchRewards, ResultsBeyondWhatTheMatchCouldGiveAreRefusedAndChangeNothing) {
    // Each row breaks a bound that the default match keeps. The longest is 216000 frames, one
    // hour; the kills are claimed for 600 frames, ten seconds.
    const struct {
        std::string_view what;
        Played played;
    } refused[] = {
        {"the most weapon experience", {.pistolXp = 4294967295u}},
        {"more weapon experience than its minutes", {.pistolXp = 70000}},
        {"points beyond the match's minutes", {.teamPoints = 7000}},
        {"longer than any mode", {.frames = 60 * 60 * 60}},
        {"a team above its seats", {.teammates = 4}},
        {"three wins in one match", {.easy = 3}},
        {"damage beyond the match's minutes", {.medium = 70000, .hard = 0}},
        {"kills beyond what four enemies allow", {.frames = 600, .hard = 100}},
    };
    for (const auto& [what, played] : refused) {
        const Reply reply = client.action("match-finished", finishedMatch(client.userId, played));
        EXPECT_EQ(reply.status, 409) << what;
        EXPECT_EQ(reply.body, R"({"error":"implausible-result"})") << what;
    }
    const JsonNode unchanged = client.login();
    // Compares just the "state" member of the two logins, serialized, so that any credit left by a
    // refused report shows up.
    EXPECT_EQ(Json::Serialize(at(unchanged, "state")), Json::Serialize(at(first, "state")));

    // The same match within the bounds pays.
    const JsonNode paid = json("match-finished", finishedMatch(client.userId, {.pistolXp = 50000, .teammates = 3}));
    EXPECT_EQ(integerAt(paid, "characterXP"), 250);
}

TEST_F(MatchRewards, WeaponExperienceNamedForACharacterGivesItNothing) {
    // Looks the item up by its guid in the login's list and gives 0 if the account does not have
    // it.
    const auto xpOf = [](const JsonNode& login, const std::string& guid) {
        for (const JsonNode& item : *at(at(login, "state"), "upgradables").asList()) {
            if (textAt(item, "guid") == guid) return integerAt(item, "xp");
        }
        return std::int64_t(0);
    };
    const std::int64_t before = xpOf(first, rook);
    // Claims the 50000 weapon experience under the character's guid. The character may gain its
    // characterXP and nothing more; had the claim counted, the difference would be 50000 larger.
    const JsonNode paid = json("match-finished", finishedMatch(client.userId, {.pistolXp = 50000, .weapon = rook}));
    EXPECT_EQ(xpOf(client.login(), rook), before + integerAt(paid, "characterXP"));
}

TEST_F(MatchRewards, AReportSentAgainUnderItsIdGetsTheFirstReplyAndIsCreditedOnce) {
    const auto tokens = [this] { return integerAt(client.login(), "state.user.researchTokens"); };
    const std::int64_t before = tokens();
    JsonObject report = finishedMatch(client.userId, {.easy = 0, .medium = 0, .hard = 0});
    report.set("reportId", "5e000000-0000-4000-8000-000000000001");
    const JsonNode credited = json("match-finished", report);
    const std::int64_t added = integerAt(credited, "researchTokensAdded");
    // With a gain of 0 the checks below could not tell one credit from two.
    ASSERT_GT(added, 0);
    EXPECT_EQ(Json::Serialize(json("match-finished", report)), Json::Serialize(credited));
    // Written in capitals or braces, it is still that report.
    for (const char* same : {"5E000000-0000-4000-8000-000000000001", "{5e000000-0000-4000-8000-000000000001}"}) {
        report.set("reportId", same);
        EXPECT_EQ(Json::Serialize(json("match-finished", report)), Json::Serialize(credited)) << same;
    }
    report.set("reportId", "5e000000-0000-4000-8000-000000000001");
    EXPECT_EQ(tokens(), before + added) << "credited once";
    EXPECT_EQ(Json::Serialize(at(client.login(), "creditedMatchReports")),
              R"(["5e000000-0000-4000-8000-000000000001"])")
        << "the login says which reports its state holds";

    // Another id is another match; a report without one, as an older game sends it, is credited each time.
    report.set("reportId", "5e000000-0000-4000-8000-000000000002");
    (void)json("match-finished", report);
    const JsonObject unnamed = finishedMatch(client.userId, {.easy = 0, .medium = 0, .hard = 0});
    (void)json("match-finished", unnamed);
    (void)json("match-finished", unnamed);
    // Four credits in all: the first id, the second id and the two reports without an id. The
    // repeats added nothing.
    EXPECT_EQ(tokens(), before + 4 * added);

    report.set("reportId", "not an id");
    // An id that cannot be read is an error and must not pass as a report without an id, which
    // would be credited.
    EXPECT_EQ(client.action("match-finished", report).status, 400);
    EXPECT_EQ(tokens(), before + 4 * added);
}

TEST_F(MatchRewards, AReportSentAgainAfterAnyNumberOfOtherCreditsIsStillCreditedOnce) {
    const auto tokens = [this] { return integerAt(client.login(), "state.user.researchTokens"); };
    const std::int64_t before = tokens();
    JsonObject report = finishedMatch(client.userId, {.easy = 0, .medium = 0, .hard = 0});
    // Pads the number to the twelve digits of the last group, so 130 ends in 000000000130. The
    // number may have at most twelve digits, or the padding length wraps round.
    const auto idOf = [](std::size_t n) {
        const std::string digits = std::to_string(n);
        return "5e000000-0000-4000-8000-" + std::string(12 - digits.size(), '0') + digits;
    };
    report.set("reportId", idOf(0));
    const JsonNode credited = json("match-finished", report);
    const std::int64_t added = integerAt(credited, "researchTokensAdded");
    // Another device's matches in between, more than a login names.
    constexpr std::size_t others = 130;
    for (std::size_t n = 1; n <= others; ++n) {
        report.set("reportId", idOf(n));
        (void)json("match-finished", report);
    }
    report.set("reportId", idOf(0));
    // By now the login no longer lists id 0, yet it must get its first reply, so recognition
    // cannot rest on that list alone.
    EXPECT_EQ(Json::Serialize(json("match-finished", report)), Json::Serialize(credited));
    EXPECT_EQ(tokens(), before + std::int64_t(others + 1) * added) << "the first report is not credited again";
    const JsonNode login = client.login();
    const JsonList& listed = *at(login, "creditedMatchReports").asList();
    ASSERT_EQ(listed.size(), 128u) << "the login names the latest only";
    // Ids 0 to 130 were credited, 131 in all. The latest 128 are 3 to 130, listed oldest first,
    // and others - 127 is that 3.
    EXPECT_EQ(*listed.front().asText(), idOf(others - 127));
    EXPECT_EQ(*listed.back().asText(), idOf(others));

    // Ids are an account's own: another account's report of the same id is its own match, and it is not named.
    GameClient other = fixture.client();
    const std::int64_t otherBefore = integerAt(other.login(), "state.user.researchTokens");
    JsonObject theirs = finishedMatch(other.userId, {.easy = 0, .medium = 0, .hard = 0});
    theirs.set("reportId", idOf(0));
    EXPECT_EQ(integerAt(other.action("match-finished", theirs).json(), "researchTokensAdded"), added);
    const JsonNode otherLogin = other.login();
    EXPECT_EQ(integerAt(otherLogin, "state.user.researchTokens"), otherBefore + added);
    EXPECT_EQ(Json::Serialize(at(otherLogin, "creditedMatchReports")), format(R"(["{0}"])", idOf(0)));
    EXPECT_EQ(tokens(), before + std::int64_t(others + 1) * added);
}

TEST_F(MatchRewards, ReportsThatAnOlderVersionKeptInTheStateStillCountAndAllAreKeptAcrossARestart) {
    const std::string legacy = "5e000000-0000-4000-8000-0000000000aa", fresh = "5e000000-0000-4000-8000-0000000000bb";
    // Copied before the restart, so that the callback needs nothing from the server being
    // restarted.
    const std::filesystem::path file = fixture.server->databaseFile();
    fixture.restart([&] {
        Database database(file);
        // The inner json() makes SQLite store the bound text as an array; without it the member
        // would become one quoted string.
        Statement(database,
                  "UPDATE accounts SET state = json_set(state, '$.creditedMatchReports', json(?)) WHERE user_id = ?")
            .bind(1, R"([{"id":")" + legacy + R"(","reply":{"researchTokensAdded":7}}])")
            .bind(2, client.userId)
            .run();
    });
    GameClient again = fixture.client();
    again.loginToken = client.loginToken;
    const auto tokens = [&] { return integerAt(again.login(), "state.user.researchTokens"); };
    const std::int64_t before = tokens();
    // Uses the user id and session of the last login, so tokens() must have run before the first
    // call.
    const auto send = [&](const std::string& id) {
        JsonObject report = finishedMatch(again.userId, {.easy = 0, .medium = 0, .hard = 0});
        report.set("reportId", id);
        const Reply reply = again.action("match-finished", std::move(report));
        EXPECT_EQ(reply.status, 200) << reply.body;
        return reply.body;
    };
    EXPECT_EQ(Json::Serialize(at(again.login(), "creditedMatchReports")), format(R"(["{0}"])", legacy));
    // Only a stored reply can look like this: a newly credited match would answer with further
    // members such as winStatus.
    EXPECT_EQ(send(legacy), R"({"researchTokensAdded":7})") << "the reply it got then";
    EXPECT_EQ(tokens(), before);
    // Hides the fixture's member of the same name; here it is the raw reply, kept to compare
    // character for character after the restart.
    const std::string first = send(fresh);
    const std::int64_t added = tokens() - before;
    ASSERT_GT(added, 0);

    fixture.restart();
    GameClient restarted = fixture.client();
    restarted.loginToken = client.loginToken;
    EXPECT_EQ(Json::Serialize(at(restarted.login(), "creditedMatchReports")),
              format(R"(["{0}","{1}"])", legacy, fresh));
    for (const auto& [id, reply] : {std::pair{legacy, std::string(R"({"researchTokensAdded":7})")}, {fresh, first}}) {
        JsonObject report = finishedMatch(restarted.userId, {.easy = 0, .medium = 0, .hard = 0});
        report.set("reportId", id);
        EXPECT_EQ(restarted.action("match-finished", std::move(report)).body, reply) << id;
    }
    // Neither repeat after the restart was credited, so the gain is still that of the one new
    // report.
    EXPECT_EQ(integerAt(restarted.login(), "state.user.researchTokens"), before + added);
}

TEST_F(MatchRewards, WatchedVideosGiveKeysAsOftenADayAsTheConfigurationAllows) {
    const std::uint32_t allowed = content().chestRules.adWatchesPerDay;
    // With an allowance of 0 the loop would not run and the test would show nothing about granted
    // keys.
    ASSERT_GT(allowed, 0u);
    std::int64_t spinKeys = integerAt(first, "state.user.chestKeys.spinKeys");
    for (std::uint32_t i = 0; i < allowed; ++i) {
        const JsonNode keys = json("get-chest-keys-for-ad-watched");
        spinKeys += content().chestRules.keysToSpin;
        EXPECT_EQ(integerAt(keys, "keys.spinKeys"), spinKeys);
    }
    const Reply refused = client.action("get-chest-keys-for-ad-watched", {});
    EXPECT_EQ(refused.status, 409);
    EXPECT_EQ(refused.body, R"({"error":"ad-limit-reached"})");
    // The refused request must leave the stored balance where the last granted one put it.
    EXPECT_EQ(integerAt(client.login(), "state.user.chestKeys.spinKeys"), spinKeys);
}

} // namespace
} // namespace server::testing
