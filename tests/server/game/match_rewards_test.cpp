#include <fstream>
#include <limits>
#include <map>
#include <thread>

#include <gtest/gtest.h>

#include "core/json/json.h"
#include "server/content/game_content.h"
#include "server/game/rules.h"
#include "server/store/database.h"
#include "server/support/played_stage.h"
#include "server/support/served_player.h"
#include "server/support/server_fixture.h"
#include "sim/values/byte_tools.h"
#include "wall_clock/wall_clock_step.h"

namespace server::testing {
namespace {

const std::string rook = assetGuid("characters/rook");
const std::string pistol = assetGuid("weapons/pistol");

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

/// Level-ups grant no tokens here, so that no match gives any: an outcome gives none of its own.
LocalServerOptions withKnownQuests(const std::filesystem::path& folder) {
    LocalServerOptions options =
        servedContent(shortMatches(quiet()), folder, {{"doublers: 1", "doublers: 0"}, {"poolKeys: 5", "poolKeys: 20"}},
                      {adsOn, {R"(multiplier: "1.5", addition: 2)", R"(multiplier: "0", addition: 0)"}});
    std::ofstream(folder / "quests.yaml") << knownQuests;
    return options;
}

class MatchRewards : public ServedPlayer<withKnownQuests> {
protected:
    std::int64_t now = 1'800'000'000;

    PlayedStage play(std::uint32_t seed = 1) { return playStage(fixture, client, now, 0, seed); }
    std::string credit() { return creditIn(client.login()); }
    std::int64_t teamPointsOf(const PlayedStage& stage) {
        return integerAt(stage.played.results, "teamA.map." + client.userId + ".teamPoints");
    }
};

JsonObject withProgress(JsonObject report, std::uint32_t easy, std::uint32_t medium, std::uint32_t hard) {
    report.set("questProgress", JsonObject{{"easy", easy}, {"medium", medium}, {"hard", hard}});
    return report;
}

JsonObject withReportId(JsonObject report, std::string_view id) {
    report.set("reportId", std::string(id));
    return report;
}

/// The keys that a match gives for its team points and outcome, by the server's rule, from a pool that holds enough.
std::int64_t keysFor(std::int64_t teamPoints, std::size_t outcome) {
    return matchKeys(content(), std::uint32_t(teamPoints), outcome, std::numeric_limits<std::uint32_t>::max());
}

TEST_F(MatchRewards, EachOutcomeGivesItsOwnStatusRatingKeysAndCampaignStageAndNoResearchTokens) {
    const MatchRules& rules = content().matchRules;
    constexpr std::array<std::string_view, 3> statuses = {"won", "draw", "lost"};
    std::int64_t stage = 0;
    for (const std::uint32_t seed : {1u, 2u, 3u}) {
        const JsonNode before = client.login();
        const PlayedStage played = play(seed);
        const std::size_t outcome = played.outcome(client.userId);
        const JsonNode finished = json("match-finished", played.report());
        EXPECT_EQ(textAt(finished, "winStatus"), statuses[outcome]);
        // No card of the reward screen shows an outcome's tokens.
        EXPECT_EQ(integerAt(finished, "researchTokensAdded"), 0) << statuses[outcome];
        EXPECT_FLOAT_EQ(float(at(finished, "teamPointsMultiplier").asReal().getOrElse(1.0)),
                        float(rules.teamPointsMultiplier[outcome]))
            << statuses[outcome];
        EXPECT_EQ(integerAt(finished, "mmrChange.current") - integerAt(finished, "mmrChange.previous"),
                  rules.mmrChange[outcome])
            << statuses[outcome];
        // Only a win takes the campaign on from the stage that was launched.
        if (outcome == 0) stage = 1;
        EXPECT_EQ(integerAt(finished, "unlockedCampaignStage"), stage) << statuses[outcome];
        const JsonNode after = client.login();
        EXPECT_EQ(integerAt(after, "state.user.campaignStage"), stage);
        EXPECT_EQ(integerAt(after, "state.user.researchTokens"), integerAt(before, "state.user.researchTokens"));
        EXPECT_EQ(integerAt(after, "mmr"), integerAt(before, "mmr") + rules.mmrChange[outcome]);
        EXPECT_EQ(integerAt(finished, "chestKeys.spinKeys") - integerAt(before, "state.user.chestKeys.spinKeys"),
                  keysFor(teamPointsOf(played), outcome));
    }
}

TEST_F(MatchRewards, AWonMatchTakesTheCampaignOnFromItsOwnStageWhateverWasLaunchedSince) {
    // Each launch draws its map, and on some no seed of the player's moves wins: the stage is launched again.
    const auto won = [&] {
        for (int launch = 0; launch < 8; ++launch) {
            try {
                return playStage(fixture, client, now, 0, 1, true);
            } catch (const std::runtime_error&) {
            }
        }
        throw std::runtime_error("no launch of the first stage was won");
    };
    const PlayedStage opening = won();
    ASSERT_EQ(integerAt(json("match-finished", opening.report()), "unlockedCampaignStage"), 1);
    // The first stage won again, after the second was launched and left: the second is still to be won.
    const PlayedStage easy = won();
    (void)json("launch-campaign", {{"stage", 1u}});
    EXPECT_EQ(integerAt(json("match-finished", easy.report()), "unlockedCampaignStage"), 1);
    EXPECT_EQ(integerAt(client.login(), "state.user.campaignStage"), 1);
}

/// The experience of each character, by its id, as the player's state holds it.
std::map<std::string, std::uint32_t> characterXp(const JsonNode& login) {
    std::map<std::string, std::uint32_t> xp;
    for (const JsonNode& upgradable : *at(login, "state.upgradables").asList()) {
        const Upgradable* asset = content().findUpgradable(textAt(upgradable, "guid"));
        if (asset && asset->kind == Upgradable::Kind::Character)
            xp[textAt(upgradable, "guid")] = std::uint32_t(integerAt(upgradable, "xp"));
    }
    return xp;
}

/// Each character level that a match reaches gives its tokens, floor(1.5 n) + 2 for level n counted from 1, as the
/// reward card shows them, and nothing else does. The server draws each launch's match, so matches of the first stage
/// are played until one reaches a level.
TEST(MatchResearchTokens, EachCharacterLevelReachedGrantsItsTokensAndTheMatchNoOthers) {
    DataDir folder;
    ServerFixture fixture{servedContent(shortMatches(quiet()), folder.path(), {})};
    GameClient client = fixture.client();
    JsonNode before = client.login();
    std::int64_t now = 1'800'000'000;
    bool levelled = false;
    for (int match = 0; match < 8 && !levelled; ++match) {
        // A won match where the player shot and scored, where a launch allows one: the character's experience comes
        // from its team points, and eight matches of 5 at least reach the first level. A player who shot may score
        // none, its team winning by the other's own kills.
        const PlayedStage played = [&] {
            try {
                return playStage(fixture, client, now, 0, [&](const RecordedMatch& match) {
                    return wonAndShot(match, client.userId) &&
                           integerAt(match.results, "teamA.map." + client.userId + ".teamPoints") > 0;
                });
            } catch (const std::runtime_error&) {
                return playStage(fixture, client, now);
            }
        }();
        const Reply reply = client.action("match-finished", played.report());
        ASSERT_EQ(reply.status, 200) << reply.body;
        const JsonNode after = client.login();

        std::uint64_t levelTokens = 0;
        const auto xpBefore = characterXp(before);
        for (const auto& [guid, xp] : characterXp(after)) {
            const auto was = xpBefore.find(guid);
            levelTokens += content().levelUpResearchTokens.forXp(content().findUpgradable(guid)->levelFormula,
                                                                 was == xpBefore.end() ? 0 : was->second, xp);
        }
        levelled = levelTokens > 0;
        const auto added = std::int64_t(levelTokens);
        EXPECT_EQ(integerAt(reply.json(), "researchTokensAdded"), added) << "match " << match;
        EXPECT_EQ(integerAt(after, "state.user.researchTokens"), integerAt(before, "state.user.researchTokens") + added)
            << "match " << match;
        before = after;
    }
    EXPECT_TRUE(levelled) << "no match of eight reached a level";
}

/// Whether the medium quest, of damage dealt to enemies, stands above `medium` once the client has counted `match`: a
/// player who shot may have hit nobody but itself, burnt by its own fire.
bool countsDamageBeyond(const RecordedMatch& match, std::int64_t medium) {
    return integerAt(match.questProgress.front(), "medium") > medium;
}

TEST_F(MatchRewards, QuestProgressBeyondWhatItsMatchGaveIsRefusedAndChangesNothing) {
    // Won, with shots that hit.
    const PlayedStage played = playStage(fixture, client, now, 0, [&](const RecordedMatch& match) {
        return wonAndShot(match, client.userId) && countsDamageBeyond(match, 0);
    });
    // As the client counted them: the wins, the damage dealt, the kills.
    const JsonNode& counted = played.played.questProgress.front();
    const auto easy = std::uint32_t(integerAt(counted, "easy")), medium = std::uint32_t(integerAt(counted, "medium")),
               hard = std::uint32_t(integerAt(counted, "hard"));
    const struct {
        std::string_view what;
        std::uint32_t easy, medium, hard;
    } refused[] = {
        {"a win more than the match gave", easy + 1, medium, hard},
        {"a point of damage more", easy, medium + 1, hard},
        {"a kill more", easy, medium, hard + 1},
        {"three wins in one match", 3, medium, hard},
    };
    for (const auto& [what, e, m, h] : refused) {
        const Reply reply = client.action("match-finished", withProgress(played.report(), e, m, h));
        EXPECT_EQ(reply.status, 409) << what;
        EXPECT_EQ(reply.body, R"({"error":"quests-differ"})") << what;
    }
    const JsonNode unchanged = client.login();
    EXPECT_EQ(Json::Serialize(at(unchanged, "state")), Json::Serialize(at(first, "state")));

    // The client's own count pays, and the next match counts on from the stored progress.
    const JsonNode paid = json("match-finished", played.report());
    EXPECT_EQ(Json::Serialize(at(paid, "dailyQuests.e")), format("[{0},3,6]", easy));
    EXPECT_EQ(Json::Serialize(at(paid, "dailyQuests.m")), format("[{0},2000,2]", medium));
    EXPECT_EQ(Json::Serialize(at(paid, "dailyQuests.h")), format("[{0},25,0]", hard));
    // A match that deals damage, whichever match its launch draws.
    const PlayedStage next = playStage(fixture, client, now, 0,
                                       [&](const RecordedMatch& match) { return countsDamageBeyond(match, medium); });
    const JsonNode& countedOn = next.played.questProgress.front();
    const JsonNode again = json("match-finished", next.report());
    EXPECT_EQ(Json::Serialize(at(again, "dailyQuests.m")), format("[{0},2000,2]", integerAt(countedOn, "medium")));

    // A client that counted nothing, as in a tutorial, is credited and leaves the quests as they were.
    const PlayedStage uncounted = play(3);
    const JsonNode kept = json("match-finished", withProgress(uncounted.report(), 0, 0, 0));
    EXPECT_EQ(Json::Serialize(at(kept, "dailyQuests")), Json::Serialize(at(again, "dailyQuests")));
}

/// A quest of score, which the client does not count, beside those of `knownQuests`.
LocalServerOptions withScoreQuest(const std::filesystem::path& folder) {
    LocalServerOptions options = withKnownQuests(folder);
    std::ofstream(folder / "quests.yaml") << "refreshHours: 24\nrewardKeys: {e: 5, m: 5, h: 5}\neasy: [[500, 1]]\n"
                                             "medium: [[2000, 2]]\nhard: [[25, 0]]\n";
    return options;
}

using ScoreQuest = ServedPlayer<withScoreQuest>;

TEST_F(ScoreQuest, GainsTheTeamPointsOfEachMatchAsTheServerPlayedIt) {
    std::int64_t now = 1'800'000'000;
    const auto teamPointsOf = [&](const RecordedMatch& match) {
        return integerAt(match.results, "teamA.map." + client.userId + ".teamPoints");
    };
    std::int64_t gained = 0;
    for (int match = 0; match < 2; ++match) {
        const PlayedStage played =
            playStage(fixture, client, now, 0, [&](const RecordedMatch& match) { return teamPointsOf(match) > 0; });
        // The client counts nothing of this kind: it claims what is stored.
        ASSERT_EQ(integerAt(played.played.questProgress.front(), "easy"), gained);
        // More than the match's team points on top is refused.
        const std::int64_t most = gained + teamPointsOf(played.played);
        const Reply beyond =
            client.action("match-finished", withProgress(played.report(), std::uint32_t(most + 1), 0, 0));
        EXPECT_EQ(beyond.body, R"({"error":"quests-differ"})");

        const JsonNode paid = json("match-finished", played.report());
        gained = std::min<std::int64_t>(most, 500);
        EXPECT_EQ(Json::Serialize(at(paid, "dailyQuests.e")), format("[{0},500,1]", gained)) << "match " << match;
    }
    EXPECT_EQ(Json::Serialize(at(client.login(), "state.user.dailyQuests.e")), format("[{0},500,1]", gained));
}

TEST_F(MatchRewards, QuestsDrawnAnewWhileTheMatchWasPlayedTakeNothingOfItsReport) {
    const PlayedStage played = playStage(fixture, client, now, 0, 1, true);
    ASSERT_EQ(integerAt(played.played.questProgress.front(), "easy"), 1) << "the won match counts for the easy quest";
    const JsonNode drawn = json("refresh-daily-quests");
    // Credited, and the new quests stay as they were drawn: the client counted those they replaced.
    const JsonNode paid = json("match-finished", played.report());
    EXPECT_EQ(textAt(paid, "winStatus"), "won");
    for (const char* quest : {"e", "m", "h"})
        EXPECT_EQ(Json::Serialize(at(paid, std::string("dailyQuests.") + quest)),
                  Json::Serialize(at(drawn, std::string("quests.") + quest)))
            << quest;
}

TEST_F(MatchRewards, QuestsDrawnAnewInTheSecondThatTheMatchStartedTakeNothingOfItsReport) {
    // Each launch draws its map, and on some no seed of the player's moves wins: the stage is launched again, in the
    // same second. `launched` runs after the first launch alone: quests drawn once are not due again that day.
    const auto won = [&](const std::function<void()>& launched) {
        const std::vector<DailyQuests> counted = {questsOf(client.login())};
        for (int launch = 0; launch < 8; ++launch) {
            fixture.server->setNow(now);
            const JsonNode matched = json("launch-campaign", {{"stage", 0u}});
            if (launch == 0) launched();
            try {
                const RecordedMatch played = recordMatchThat(
                    client.userId, matched,
                    [&](const RecordedMatch& match) { return wonAndShot(match, client.userId); }, counted);
                now += played.seconds();
                fixture.server->setNow(now);
                return played.report(matched);
            } catch (const std::runtime_error&) {
            }
        }
        throw std::runtime_error("no launch of the first stage was won");
    };
    // Progress on the quests, so that the next match's claims stand above new ones.
    json("match-finished", won([] {}));
    JsonNode drawn;
    // Clocks read to the second cannot tell which came first.
    const JsonObject report = won([&] { drawn = json("refresh-daily-quests"); });
    ASSERT_EQ(integerAt(at(report, "questProgress"), "easy"), 2);
    const JsonNode paid = json("match-finished", report);
    EXPECT_EQ(textAt(paid, "winStatus"), "won");
    EXPECT_EQ(Json::Serialize(at(paid, "dailyQuests")), Json::Serialize(at(drawn, "quests")));
}

TEST_F(MatchRewards, QuestsDrawnAnewWhileTheMatchWasPlayedTakeNothingOfItsReportThoughTheWallClockSteppedBackBefore) {
    // On the server's own clocks, which no fixed time stands in for: the time of day of this process, which the
    // server reads, steps; the clock of the machine's boot does not. Stepped back at the end, however it ends.
    struct Stepped {
        std::chrono::milliseconds by{0};
        void step(std::chrono::milliseconds more) {
            support::stepWallClock(more);
            by += more;
        }
        ~Stepped() { support::stepWallClock(-by); }
    } clock;
    // A day on, so that the quests drawn at the first login are due again.
    clock.step(std::chrono::hours(24) + std::chrono::minutes(1));
    const std::vector<DailyQuests> counted = {questsOf(client.login())};
    JsonNode matched;
    RecordedMatch played;
    for (int launch = 0; launch < 8 && played.ticks.empty(); ++launch) {
        matched = json("launch-campaign", {{"stage", 0u}});
        try {
            played = recordMatchThat(
                client.userId, matched, [&](const RecordedMatch& match) { return wonAndShot(match, client.userId); },
                counted);
        } catch (const std::runtime_error&) {
        }
    }
    ASSERT_FALSE(played.ticks.empty()) << "no launch of the first stage was won";
    ASSERT_EQ(integerAt(played.questProgress.front(), "easy"), 1) << "the won match counts for the easy quest";
    // Back by more than the match has run: the draw's seconds come before the start's.
    clock.step(-std::chrono::seconds(30));
    const JsonNode drawn = json("refresh-daily-quests");
    // Once the match could have ended in real time.
    std::this_thread::sleep_for(std::chrono::seconds(played.seconds()));
    const JsonNode paid = json("match-finished", played.report(matched));
    EXPECT_EQ(textAt(paid, "winStatus"), "won");
    EXPECT_EQ(Json::Serialize(at(paid, "dailyQuests")), Json::Serialize(at(drawn, "quests")))
        << "the client counted the quests that the new ones replaced";
}

TEST_F(MatchRewards, AReportSentAgainUnderItsIdGetsTheFirstReplyAndIsCreditedOnce) {
    const std::string before = credit();
    const PlayedStage played = play();
    JsonObject report = withReportId(played.report(), "5e000000-0000-4000-8000-000000000001");
    const JsonNode credited = json("match-finished", report);
    const std::string once = credit();
    ASSERT_NE(once, before);
    EXPECT_EQ(Json::Serialize(json("match-finished", report)), Json::Serialize(credited));
    // Written in capitals or braces, it is still that report.
    for (const char* same : {"5E000000-0000-4000-8000-000000000001", "{5e000000-0000-4000-8000-000000000001}"})
        EXPECT_EQ(Json::Serialize(json("match-finished", withReportId(report, same))), Json::Serialize(credited))
            << same;
    EXPECT_EQ(credit(), once) << "credited once";
    EXPECT_EQ(Json::Serialize(at(client.login(), "creditedMatchReports")),
              R"(["5e000000-0000-4000-8000-000000000001"])")
        << "the login says which reports its state holds";

    // Under another id, or none, the match is credited already; another match is credited under its own.
    for (const JsonObject& renamed : {withReportId(report, "5e000000-0000-4000-8000-000000000002"), played.report()})
        EXPECT_EQ(client.action("match-finished", renamed).body, R"({"error":"match-credited"})");
    const PlayedStage next = play(2);
    (void)json("match-finished", withReportId(next.report(), "5e000000-0000-4000-8000-000000000002"));
    const std::string twice = credit();
    EXPECT_NE(twice, once);

    EXPECT_EQ(client.action("match-finished", withReportId(report, "not an id")).status, 400);
    EXPECT_EQ(credit(), twice);
}

TEST_F(MatchRewards, AReportSentAgainAfterAnyNumberOfOtherCreditsIsStillCreditedOnce) {
    const auto idOf = [](std::size_t n) {
        const std::string digits = std::to_string(n);
        return "5e000000-0000-4000-8000-" + std::string(12 - digits.size(), '0') + digits;
    };
    const PlayedStage played = play();
    const JsonObject report = withReportId(played.report(), idOf(0));
    const JsonNode credited = json("match-finished", report);
    const std::string before = credit();
    // Another device's matches in between, more than a login names.
    constexpr std::size_t others = 130;
    const std::filesystem::path file = fixture.server->databaseFile();
    fixture.restart([&] {
        Database database(file);
        for (std::size_t n = 1; n <= others; ++n) {
            Statement(database, "INSERT INTO credited_match_reports VALUES (?, ?, '{}', 0)")
                .bind(1, client.userId)
                .bind(2, idOf(n))
                .run();
        }
    });
    fixture.server->setNow(now);
    GameClient again = fixture.client();
    again.loginToken = client.loginToken;
    const auto creditNow = [&] { return creditIn(again.login()); };
    (void)again.login();
    EXPECT_EQ(Json::Serialize(again.action("match-finished", report).json()), Json::Serialize(credited));
    EXPECT_EQ(creditNow(), before) << "the first report is not credited again";
    const JsonNode login = again.login();
    const JsonList& listed = *at(login, "creditedMatchReports").asList();
    ASSERT_EQ(listed.size(), 128u) << "the login names the latest only";
    EXPECT_EQ(*listed.front().asText(), idOf(others - 127));
    EXPECT_EQ(*listed.back().asText(), idOf(others));

    // Ids are an account's own: another account's report of the same id is its own match, and it is not named.
    GameClient other = fixture.client();
    const std::string otherBefore = creditIn(other.login());
    const PlayedStage theirs = playStage(fixture, other, now);
    EXPECT_EQ(other.action("match-finished", withReportId(theirs.report(), idOf(0))).status, 200);
    const JsonNode otherLogin = other.login();
    EXPECT_NE(creditIn(otherLogin), otherBefore);
    EXPECT_EQ(Json::Serialize(at(otherLogin, "creditedMatchReports")), format(R"(["{0}"])", idOf(0)));
    EXPECT_EQ(creditNow(), before);
}

TEST_F(MatchRewards, ReportsThatAnOlderVersionKeptInTheStateStillCountAndAllAreKeptAcrossARestart) {
    const std::string legacy = "5e000000-0000-4000-8000-0000000000aa", fresh = "5e000000-0000-4000-8000-0000000000bb";
    const std::filesystem::path file = fixture.server->databaseFile();
    fixture.restart([&] {
        Database database(file);
        Statement(database,
                  "UPDATE accounts SET state = json_set(state, '$.creditedMatchReports', json(?)) WHERE user_id = ?")
            .bind(1, R"([{"id":")" + legacy + R"(","reply":{"researchTokensAdded":7}}])")
            .bind(2, client.userId)
            .run();
    });
    GameClient again = fixture.client();
    again.loginToken = client.loginToken;
    const auto creditNow = [&] { return creditIn(again.login()); };
    const std::string before = creditNow();
    const PlayedStage played = playStage(fixture, again, now);
    const auto send = [&](const std::string& id) {
        const Reply reply = again.action("match-finished", withReportId(played.report(), id));
        EXPECT_EQ(reply.status, 200) << reply.body;
        return reply.body;
    };
    EXPECT_EQ(Json::Serialize(at(again.login(), "creditedMatchReports")), format(R"(["{0}"])", legacy));
    EXPECT_EQ(send(legacy), R"({"researchTokensAdded":7})") << "the reply it got then";
    EXPECT_EQ(creditNow(), before);
    const std::string firstReply = send(fresh);
    const std::string once = creditNow();
    ASSERT_NE(once, before);

    fixture.restart();
    fixture.server->setNow(now);
    GameClient restarted = fixture.client();
    restarted.loginToken = client.loginToken;
    EXPECT_EQ(Json::Serialize(at(restarted.login(), "creditedMatchReports")),
              format(R"(["{0}","{1}"])", legacy, fresh));
    for (const auto& [id, reply] :
         {std::pair{legacy, std::string(R"({"researchTokensAdded":7})")}, {fresh, firstReply}}) {
        EXPECT_EQ(restarted.action("match-finished", withReportId(played.report(), id)).body, reply) << id;
    }
    EXPECT_EQ(creditIn(restarted.login()), once);
}

TEST_F(MatchRewards, WatchedVideosGiveKeysAsOftenADayAsTheConfigurationAllows) {
    const std::uint32_t allowed = content().chestRules.adWatchesPerDay;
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
    EXPECT_EQ(integerAt(client.login(), "state.user.chestKeys.spinKeys"), spinKeys);
}

} // namespace
} // namespace server::testing
