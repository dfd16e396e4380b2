/*
 * Checks the JSON of the requests and replies around a match: finding one, finishing it, passing
 * tutorials and spending currency. Replies are parsed from literal text and compared field by
 * field, while requests are written out and compared as exact strings, so key order matters there.
 * Many cases come in pairs, one reply that is accepted and a near copy that must be refused
 * because of a wrong type name, a missing key or a value out of range. Replies with several cases
 * are also passed through their matchers to show which handler runs.
 */
#include "online/records/economy/economy_requests.h"
#include "online/records/match/match_finished.h"
#include "online/records/match/pre_match_start.h"
#include "online/records/match/tutorial_records.h"
#include "online/support/online_test.h"
#include "progression/support/parsed.h"
#include "records/quests/daily_quests.h"

namespace online {
namespace {

using game::parsed;
using game::parseError;
using game::tryParsed;
using testing::HasSubstr;
namespace Response = PreMatchStart::Response;

/// A payload match without players, which the matched message's reader accepts.
std::string message(int rngSeed = -5) {
    // The result is a run of members without the outer braces, so a test can put it after a type
    // or a session mode and close the object itself. Doubled braces are literal ones for format,
    // and the seed is the one value that varies, which lets two messages differ in nothing else.
    return format(R"("gameModeWithTeams": {{"type": "teamBased", "gameMode": "payload",
        "teamA": {{"users": {{}}, "bots": {{}}}}, "teamB": {{"users": {{}}, "bots": {{}}}}}},
        "nonce": "AwQ=", "map": "m", "rngSeed": {0}, "pointsLimitOverride": null, "timeLimitOverride": 600)",
                  rngSeed);
}

// This too is a bare member, key included. Tests that need just the object cut the text from its
// first opening brace.
const std::string online = R"("sessionMode": {"type": "online", "roomId": "6b000000-0000-4000-8000-000000000001",
                                              "region": "EU"})";

using MatchRecordsTest = OnlineTest;

// The type must match in case, so "Online" is refused, but the region is read from "EU" as well as
// from "eu". An unknown region such as "xx" still fails.
TEST_F(MatchRecordsTest, SessionModesAreChosenByTheirExactType) {
    // The offline mode is the left side, and its reader doesn't look at roomId: "x" is no valid id
    // and yet the parse succeeds.
    EXPECT_TRUE(parsed(PreMatchStart::SessionMode::parser(), R"({"type": "offline", "roomId": "x"})").v.isLeft());
    const auto room = parsed(PreMatchStart::SessionMode::parser(), online.substr(online.find('{')));
    EXPECT_EQ(room.v.rightOrThrow().region, corvex::CloudRegionCode::eu);
    EXPECT_THAT(parseError(PreMatchStart::SessionMode::parser(), R"({"type": "Online"})"), HasSubstr("unknown value"));
    EXPECT_TRUE(tryParsed(PreMatchStart::SessionMode::parser(),
                          R"({"type": "online", "roomId": "6b000000-0000-4000-8000-000000000001", "region": "xx"})")
                    .isLeft());
}

// A reply without a ticket is still valid and gives a default SeatTicket. With one, the field
// holds the whole text, but the printed form must show a placeholder, because printed records can
// end up in logs.
TEST_F(MatchRecordsTest, AnOnlineSessionModeKeepsItsSeatTicketOutOfItsText) {
    EXPECT_EQ(parsed(PreMatchStart::SessionMode::parser(), online.substr(online.find('{'))).v.rightOrThrow().seatTicket,
              PreMatchStart::SeatTicket{});
    const auto ticketed = parsed(PreMatchStart::SessionMode::parser(),
                                 R"({"type": "online", "roomId": "6b000000-0000-4000-8000-000000000001",
                                     "region": "eu", "seatTicket": "user.c2VjcmV0"})");
    EXPECT_EQ(ticketed.v.rightOrThrow().seatTicket.text, "user.c2VjcmV0");
    // The check looks for the part after the dot, so a printed form that shortened the ticket but
    // kept its end would fail too.
    EXPECT_THAT(toText(ticketed), testing::Not(HasSubstr("c2VjcmV0")));
    EXPECT_THAT(toText(ticketed), HasSubstr("SeatTicket(<hidden>)"));
}

TEST_F(MatchRecordsTest, TheTaggedReplyIsCanceledOrMatched) {
    // The log has to be captured before the parsing below, since the line about the seed is looked
    // for among the lines caught from here on.
    const LinesLog lines;
    const auto canceled = parsed(Response::parser(), R"({"type": "canceled"})");
    EXPECT_EQ(canceled, Response::Canceled::instance());

    // The general parser picks the case by its type, whereas the parser of the matched case reads
    // the same members without one. Both must give equal values.
    const auto matched = parsed(Response::parser(), "{\"type\": \"matched\", " + online + ", " + message() + "}");
    const auto again = parsed(Response::Matched::parser(), "{" + online + ", " + message() + "}");
    EXPECT_TRUE(matched->Equals(again));
    // Equality covers the contents: first only the seed changes, from -5 to 6, then only the
    // session mode, and last the other case is compared.
    EXPECT_FALSE(again.Equals(parsed(Response::Matched::parser(), "{" + online + ", " + message(6) + "}")));
    EXPECT_FALSE(again.Equals(
        parsed(Response::Matched::parser(), R"({"sessionMode": {"type": "offline"}, )" + message() + "}")));
    EXPECT_FALSE(again.Equals(*Response::Canceled::instance()));
    EXPECT_THAT(lines.all(), HasSubstr("matched rngSeed = -5"));

    EXPECT_THAT(parseError(Response::parser(), R"({"type": "other"})"), HasSubstr("Unknown type: 'other'"));
    EXPECT_TRUE(tryParsed(Response::parser(), R"({"kind": "canceled"})").isLeft());
    // Without a sessionMode the matched message is incomplete, even though everything else is
    // there.
    EXPECT_TRUE(tryParsed(Response::Matched::parser(), "{" + message() + "}").isLeft());

    int canceledCalls = 0, matchedCalls = 0;
    const auto onCanceled = [&](const Response::Canceled&) { ++canceledCalls; };
    const auto onMatched = [&](const Response::Matched&) { ++matchedCalls; };
    PreMatchStart::IResponseMatcher::voidMatch(matched.get(), onCanceled, onMatched);
    // A null response is allowed here and runs no matched handler, so the count stays at the 1
    // from the call before.
    PreMatchStart::IResponseMatcher::voidMatch(nullptr, onCanceled, onMatched);
    EXPECT_EQ(matchedCalls, 1);
    EXPECT_EQ(PreMatchStart::IResponseMatcher::match(
                  canceled.get(), [](const auto&) { return 1; }, [](const auto&) { return 2; }),
              1);
    // Unlike voidMatch, match has to return a value, and with null there is no case to take it
    // from, so it throws.
    EXPECT_THROW(PreMatchStart::IResponseMatcher::match(
                     nullptr, [](const auto&) { return 1; }, [](const auto&) { return 2; }),
                 ArgumentOutOfRangeException);
}

// The modes are given as conquest, then bombing run, but are written the other way round, so the
// output doesn't follow the order of insertion. The regions stay as given, with 40 before 9, and
// are not sorted by ping.
TEST_F(MatchRecordsTest, AMatchmakingRequestWritesItsModesInTheirOrder) {
    const PreMatchStart::Request request{
        {NonEmpty<>::array(RegionAndPing{corvex::CloudRegionCode::none, 40},
                           RegionAndPing{corvex::CloudRegionCode::au, 9})},
        NonEmpty<>::hashSet(TeamGameMode::Conquest, std::vector{TeamGameMode::BombingRun}),
        {true}};
    EXPECT_EQ(JsonNode(request.toJsonObj()).ToString(),
              R"({"regions":{"none":40,"au":9},"gameModes":["bombing-run","conquest"],"settings":{"pvpMode":true}})");
}

TEST_F(MatchRecordsTest, TheMatchFinishedReplyNeedsEveryKey) {
    const std::string reply = R"({"characterXP": 120, "researchTokensAdded": 3, "double": true,
        "teamPointsMultiplier": 1.5, "winStatus": "draw",
        "dailyQuests": {"e": [null, 10, 0], "m": [5, 20, 2], "h": [null, 3, 6]},
        "mmrChange": {"previous": 1200, "current": 1230},
        "chestKeys": {"poolKeys": 1, "spinKeys": 2, "lastChestKeysChange": 3}, "unlockedCampaignStage": 4})";
    const auto read = parsed(MatchFinished::Response::parser(), reply);
    EXPECT_TRUE(read.isDouble);
    EXPECT_EQ(read.winStatus, MatchFinished::WinStatus::Draw);
    EXPECT_EQ(read.maybeMmrChange.get().current, MMR{1230});
    EXPECT_EQ(read.unlockedCampaignStage, CampaignStage{4});

    // Makes a changed copy of the valid reply, leaving the original for the next case. The
    // searched text must occur exactly as written, spaces included: if it isn't found, replace
    // throws std::out_of_range instead of quietly testing the unchanged reply.
    const auto with = [&](std::string_view from, std::string_view to) {
        std::string changed = reply;
        return changed.replace(changed.find(from), from.size(), to);
    };
    // A null mmrChange means there is no change to report, but leaving the key out is an error.
    // The next case removes the trailing comma along with the member, so that the JSON stays well
    // formed and the failure comes from the missing key.
    EXPECT_TRUE(parsed(MatchFinished::Response::parser(), with(R"({"previous": 1200, "current": 1230})", "null"))
                    .maybeMmrChange.isNone());
    EXPECT_THAT(
        parseError(MatchFinished::Response::parser(), with(R"("mmrChange": {"previous": 1200, "current": 1230},)", "")),
        HasSubstr("KEY_NOT_FOUND"));
    EXPECT_THAT(parseError(MatchFinished::Response::parser(), with(R"("draw")", R"("win")")),
                HasSubstr("unknown value"));
}

TEST_F(MatchRecordsTest, TutorialStagesAreChosenByTheirType) {
    const auto tutorial = parsed(TutorialStage::parser(), R"({"type": "tutorial", "map": "m", "teacher": null})");
    EXPECT_EQ(tutorial->gameMode(), GameMode::Tutorial);
    // The tutorial's JSON has no minimum level, and the stage then reports 0.
    EXPECT_EQ(tutorial->minPlayerLevel(), Level(0));
    EXPECT_EQ(toText(*tutorial), "Tutorial(teacher: None, mapGuid: m)");

    const auto team = parsed(TutorialStage::parser(), R"({"type": "team-tutorial-match", "minPlayerLevel": 2,
        "mode": "harvest", "playerBots": [], "enemyBots": [], "map": "h"})");
    EXPECT_EQ(team->gameMode(), GameMode::Harvest);
    EXPECT_EQ(team->minPlayerLevel(), Level(2));
    // The handlers are taken by position, with the team match third. The generic ones return other
    // fixed numbers, and the enum is cast to int so that all three return the same type.
    EXPECT_EQ(ITutorialStageMatcher::match(
                  team.get(), [](const auto&) { return 0; }, [](const auto&) { return 1; },
                  [](const TutorialStage::TeamTutorialMatch& t) { return static_cast<int>(t.teamGameMode()); }),
              static_cast<int>(TeamGameMode::Harvest));

    // The mode must suit the kind of stage: deathmatch is refused for a team match, and payload
    // just below for a match without teams.
    EXPECT_TRUE(tryParsed(TutorialStage::parser(), R"({"type": "team-tutorial-match", "minPlayerLevel": 2,
        "mode": "deathmatch", "playerBots": [], "enemyBots": [], "map": "h"})")
                    .isLeft());
    EXPECT_TRUE(tryParsed(TutorialStage::parser(), R"({"type": "non-team-tutorial-match", "mode": "payload",
        "bots": [], "map": "h"})")
                    .isLeft());
    EXPECT_THAT(parseError(TutorialStage::parser(), R"({"type": "Tutorial", "map": "m", "teacher": null})"),
                HasSubstr("unknown value"));
    EXPECT_EQ(parsed(TutorialStage::listParser(), R"([{"type": "tutorial", "map": "m", "teacher": null},
        {"type": "non-team-tutorial-match", "mode": "deathmatch", "bots": [], "map": "d"}])")
                  .size(),
              2u);

    // Each single flag has its own type name in the request, and these strings are what the server
    // receives.
    const std::pair<TutorialsPassed, const char*> types[] = {
        {TutorialsPassed::Intro, "intro"},
        {TutorialsPassed::Harvest, "harvest"},
        {TutorialsPassed::BombingRun, "bombing-run"},
        {TutorialsPassed::CaptureTheFlag, "capture-the-flag"},
        {TutorialsPassed::Payload, "payload"},
        {TutorialsPassed::TeamDeathMatch, "team-deathmatch"},
        {TutorialsPassed::Conquest, "conquest"},
    };
    for (const auto& [passed, type] : types)
        EXPECT_EQ(JsonNode(TutorialPassed::Request{passed}.toJsonObject()).ToString(),
                  format(R"({{"type":"{0}"}})", type));
    // The flags can be combined into a set, but a request reports one tutorial, so a value with
    // two bits set has no type name and throws.
    EXPECT_THROW((void)TutorialPassed::Request{TutorialsPassed::Intro | TutorialsPassed::Payload}.toJsonObject(),
                 ArgumentOutOfRangeException);
    EXPECT_EQ(JsonNode(LaunchCampaign::Request{{0}}.toJsonObj()).ToString(), R"({"stage":0})");
}

TEST_F(MatchRecordsTest, EconomyRepliesRequireTheirNullableKeys) {
    EXPECT_THAT(
        parseError(PurchaseLootBoxForHardCurrency::Response::parser(),
                   R"({"rewards": {"softCurrency": 100, "hardCurrency": 0, "skinTokens": 0, "researchTokens": 0}})"),
        HasSubstr("KEY_NOT_FOUND"));
    // Eight places are counted from 0, so 7 is the last valid index and 8 is refused.
    EXPECT_EQ(parsed(SpinWheelOfFortune::Response::parser(), R"({"index": 7, "doublingAllowed": false})").index,
              Same8<>::Index::_7);
    EXPECT_TRUE(
        tryParsed(SpinWheelOfFortune::Response::parser(), R"({"index": 8, "doublingAllowed": false})").isLeft());

    // A fragment without outer braces, shared by the accepted reply and the one that lacks
    // maybeMsg.
    const std::string quests = R"("quests": {"e": [null, 10, 0], "m": [null, 10, 0], "h": [null, 10, 0]})";
    const auto refreshed =
        parsed(RefreshDailyQuests::Response::parser(), "{\"refreshAt\": 5, " + quests + ", \"maybeMsg\": null}");
    EXPECT_TRUE(refreshed.maybeInboxMessage.isNone());
    EXPECT_EQ(refreshed.refreshAt, UnixTime(5));
    // An explicit null means no message, while an absent key is an error that names the key. That
    // way a misspelt key can't pass for an empty value.
    EXPECT_THAT(parseError(RefreshDailyQuests::Response::parser(), "{\"refreshAt\": 5, " + quests + "}"),
                HasSubstr("maybeMsg"));
    EXPECT_TRUE(parsed(UseShopOffer::Response::parser(), R"({"newOffer": null})").newOffer.isNone());
    EXPECT_TRUE(tryParsed(UnlockRandomTechnology::Response::parser(), R"({"id": "not-a-guid"})").isLeft());
    EXPECT_EQ(JsonNode(PurchaseLootBoxForHardCurrency::Request{"box", 3}.toJsonObj()).ToString(),
              R"({"id":"box","amount":3})");
}

} // namespace
} // namespace online
