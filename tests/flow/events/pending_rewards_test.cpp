// The rewards an earlier scene left: a match's and a tutorial's, shown first and credited at the end.
#include "events_fixture.h"
#include "flow/support/main_scene.h"
#include "online/records/state/game_state.h"
#include "online/session/match_reports.h"
#include "server/support/recorded_match.h"

namespace flow::testing {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class PendingRewardsTest : public EventsTest {
protected:
    UserState& user() { return *s->gameState()->user(); }

    /// A match of the player's team against another, with 10 team points and 7 XP for the first starting weapon;
    /// `edit` changes the server's reply.
    PendingAction::NormalMatchRewards match(std::int16_t ownScore, std::int16_t otherScore, bool doubled,
                                            bool withPlayer = true, std::uint32_t teamPoints = 10,
                                            const std::function<void(online::MatchFinished::Response&)>& edit = {}) {
        MatchResults results;
        results.teamA.score = ownScore;
        results.teamB.score = otherScore;
        MatchResults::PlayerStats stats;
        stats.teamPoints = teamPoints;
        stats.character = CharacterDataLink{character().asString()};
        stats.weaponXPs.map.add(RangedWeaponDataLink{weapon().asString()}, 7);
        // The stats go to team A, which makes `ownScore` the player's side. Without the player the
        // same stats are filed under a random id, so only the lookup by user id fails.
        results.teamA.map.add(withPlayer ? s->userId().id : QGuid::random(), stats);
        online::MatchFinished::Response response;
        response.characterXP = 5;
        response.researchTokensAdded = 3;
        response.isDouble = doubled;
        response.teamPointsMultiplier = 1.5f;
        // Keys and quests repeat the current state, so a reply that replaces them changes nothing
        // unless `edit` sets others. `edit` runs last and can override each value set here.
        response.chestKeys = user().chestKeys;
        response.dailyQuests = user().dailyQuests;
        response.unlockedCampaignStage = CampaignStage{0};
        if (edit) edit(response);
        return PendingAction::NormalMatchRewards(response, std::make_shared<const MatchResults>(results), MapGuid(),
                                                 GameMode::Payload, false, nullptr, None);
    }
    UpgradableGuid character() { return user().characterGuid; }
    UpgradableGuid weapon() { return s->gameConfig()->weapons.startingWeapons.at(0)->guid; }
    std::uint32_t xpOf(const UpgradableGuid& guid) { return s->gameState()->upgradableState(guid).xp.value; }
};

TEST_F(PendingRewardsTest, ADoubledMatchIsShownFirstAndCreditedTwiceWhenTheScreenEnds) {
    // Stage 3 lies above the reply's stage 0, to show that crediting does not lower it. Two
    // doublers leave one after the match, which tells using one from clearing them.
    s->editState([](GameState& state) {
        state.user()->doublers = 2;
        state.user()->campaignStage = CampaignStage{3};
    });
    const auto characterXp = xpOf(character()), weaponXp = xpOf(weapon());
    const auto research = user().researchTokens;
    host->rewardKeys = some(PendingKeysToChestAnimation{ChestKeys{4}, ChestKeys{2}});

    bool done = false;
    handling->processPendingRewards(match(2, 1, true)).onComplete([&](const Unit&) { done = true; });
    ASSERT_EQ(host->matchRewardArgs.size(), 1u);
    const MatchRewardScreenArgs& args = host->matchRewardArgs[0];
    EXPECT_EQ(args.args.baseScore.score, 10u);
    // The base of 10 team points times the reply's 1.5 gives 15.
    EXPECT_EQ(args.args.totalScore.score, 15u) << "won: times the multiplier";
    EXPECT_TRUE(args.myStats->weaponXPs.map.empty()) << "the screen shows no weapon bars";
    EXPECT_EQ(args.charXPtoGive, 5u);
    EXPECT_TRUE(args.isDoubled);
    EXPECT_THAT(toText(args),
                ::testing::StartsWith("MatchRewardScreenArgs(args: Args(baseScore: MatchScore(score: 10), "
                                      "totalScore: MatchScore(score: 15), keysInPool: "))
        << "the record that the screen is logged with";
    EXPECT_EQ(host->current(), "MatchRewards");
    EXPECT_THAT(host->calls, ElementsAre("transition 2")) << "the shade fades off the reward screen";
    EXPECT_EQ(host->sc->maybePendingKeysToChestAnimation().value(),
              some(PendingKeysToChestAnimation{ChestKeys{4}, ChestKeys{2}}));
    EXPECT_EQ(xpOf(character()), characterXp) << "nothing before the end";
    // The best score moves as soon as the rewards are shown, unlike the XP, which waits for the
    // end.
    EXPECT_EQ(s->maxScoreReached->value(), 15);

    // Completing the promise runs the callbacks within this call: the controller goes back, then
    // the rewards are credited. The checks below therefore need no waiting.
    host->rewardScreens.back()->finish();
    EXPECT_TRUE(done);
    EXPECT_EQ(host->current(), "Main");
    EXPECT_THAT(host->calls, Contains("transition 3"));
    // Doubling turns the reply's 5 character XP into 10 and the weapon's 7 into 14. The research
    // tokens below are not doubled and rise by the plain 3.
    EXPECT_EQ(xpOf(character()), characterXp + 10);
    EXPECT_EQ(xpOf(weapon()), weaponXp + 14);
    EXPECT_EQ(user().doublers, 1);
    EXPECT_EQ(user().researchTokens, research + 3);
    EXPECT_EQ(user().campaignStage, CampaignStage{3}) << "never lower";
    // The server's configuration decides whether feedback is asked for, so the expected count
    // follows it instead of being fixed.
    const bool feedback = s->serverGameConfig().feedback.showFeedbackPopupAfterMatch;
    EXPECT_EQ(std::count(host->calls.begin(), host->calls.end(), "show feedback close=false"), feedback ? 1 : 0);
}

TEST_F(PendingRewardsTest, TheReplysRatingKeysAndMissionsReplaceTheStatesAndTheKeysGivenFollowTheTotalScore) {
    s->feedbackWasAsked.setValue(true);
    const auto& quests = user().dailyQuests;
    // The same three quests in other slots make a value that differs from the state's without
    // inventing a quest.
    const qel::replays::daily_quests::DailyQuests reordered{quests.hard, quests.easy, quests.medium};
    ASSERT_NE(reordered, quests);
    const online::DBChestKeys keys = user().chestKeys.withSpinKeysAdded(3);
    const MMR rating{user().mmr.mmr + 25};
    // 200 team points times 1.5 reach the third threshold of the score bar, which 200 alone does not.
    handling->processPendingRewards(match(2, 1, false, true, 200, [&](online::MatchFinished::Response& response) {
        response.maybeMmrChange = some(online::MatchFinished::MMRChange{user().mmr, rating});
        response.chestKeys = keys;
        response.dailyQuests = reordered;
    }));
    ASSERT_EQ(host->matchRewardArgs.size(), 1u);
    const auto pool = s->currentPoolKeysRx.value().keys;
    const auto& table = s->serverGameConfig().matchCompletedInfo;
    // Guards the test itself: if the pool gave equal keys for 300 and 200 points, the next check
    // could not tell which score was used.
    ASSERT_NE(table.keysFor(MatchScore{300}, pool), table.keysFor(MatchScore{200}, pool)) << pool << " in the pool";
    EXPECT_EQ(host->matchRewardArgs[0].totalKeysGiven, table.keysFor(MatchScore{300}, pool));
    EXPECT_NE(user().mmr, rating) << "nothing before the end";

    host->rewardScreens.back()->finish();
    EXPECT_EQ(user().mmr, rating);
    EXPECT_EQ(user().chestKeys, keys);
    EXPECT_EQ(user().dailyQuests, reordered);
    EXPECT_THAT(host->calls, ::testing::Not(Contains("show feedback close=false"))) << "asked once already";
}

TEST_F(PendingRewardsTest, ADrawCountsAsWonAndALossDoesNot) {
    handling->processPendingRewards(match(1, 1, false));
    EXPECT_EQ(host->matchRewardArgs.back().args.totalScore.score, 15u);
    // Ends the draw's sequence first. Otherwise the loss would wait its turn, and `back()` below
    // would still be the draw's arguments.
    host->rewardScreens.back()->finish();
    handling->processPendingRewards(match(0, 1, false));
    EXPECT_EQ(host->matchRewardArgs.back().args.totalScore.score, 10u);
}

// The reward screen is one: a sequence begun over another that plays would take it over mid-count.
TEST_F(PendingRewardsTest, ASecondMatchsRewardsWaitForTheFirstsSequenceAndShowWhatItCredited) {
    const auto characterXp = xpOf(character());
    bool firstDone = false, secondDone = false;
    handling->processPendingRewards(match(2, 1, false)).onComplete([&](const Unit&) { firstDone = true; });
    handling->processPendingRewards(match(0, 1, false)).onComplete([&](const Unit&) { secondDone = true; });
    ASSERT_EQ(host->matchRewardArgs.size(), 1u) << "the second waits";
    EXPECT_EQ(host->current(), "MatchRewards");

    // This one call ends the first sequence, credits it and starts the second, so both effects can
    // be checked right after it.
    host->rewardScreens.back()->finish();
    EXPECT_TRUE(firstDone);
    ASSERT_EQ(host->matchRewardArgs.size(), 2u) << "the second's turn";
    EXPECT_EQ(host->current(), "MatchRewards");
    // Each match gives 5 undoubled XP: 5 are in the state when the second screen comes up, and 10
    // after it ends.
    EXPECT_EQ(xpOf(character()), characterXp + 5) << "the first is credited before the second is built";
    EXPECT_FALSE(secondDone);

    host->rewardScreens.back()->finish();
    EXPECT_TRUE(secondDone);
    EXPECT_EQ(host->current(), "Main");
    EXPECT_EQ(xpOf(character()), characterXp + 10);
}

TEST_F(PendingRewardsTest, WithoutThePlayersOwnStatsNothingIsShownOrCredited) {
    const auto research = user().researchTokens;
    const auto shown = handling->processPendingRewards(match(2, 1, false, false));
    // The future is complete at once, so a caller that waits for the rewards goes on although no
    // screen came up.
    EXPECT_TRUE(shown.isCompleted());
    EXPECT_THAT(host->matchRewardArgs, IsEmpty());
    EXPECT_EQ(user().researchTokens, research);
    EXPECT_TRUE(logged("Could not find user"));
}

TEST_F(PendingRewardsTest, AResultThatWaitsForTheServerIsToldInWordsAndItsRewardsShowWhenTheServerHasIt) {
    // Short retry delays let the report go out soon after the server is back. The setting is
    // shared beyond this test, so the last line puts the defaults back.
    MatchReports::timing() = {.patience = 5, .firstRetry = 0.1, .longestRetry = 0.2};
    // The ports are kept so that the restarted servers listen where the logged-in session already
    // connects.
    const int port = gamePort, replays = replayPort;
    // Short matches, so that one can have ended in real time within the test.
    matchmaking.timeLimitFrames = 300;
    stopServer();
    startServer(port, replays);
    // The first campaign stage, played as the game plays it, reported once it could have ended.
    const auto launched = std::chrono::steady_clock::now();
    const auto matched = await(s->serverApi()->launchCampaign({CampaignStage{0}})).rightOrThrow();
    const auto played = server::testing::recordMatch({{s->userId().asString(), matched.matched}});
    // The wait runs to a fixed moment counted from the launch, so the time spent recording the
    // match is part of it, not added to it.
    std::this_thread::sleep_until(launched + std::chrono::seconds(played.seconds()));
    // With the server down, the report below can only be kept, which gives the `Waiting` outcome
    // that the popup depends on.
    stopServer();
    online::MatchFinished::Request request;
    request.results = played.matchResults;
    request.questProgress = qel::replays::daily_quests::DailyQuestsProgress::createEmpty();
    request.map = MapGuid::fromString(matched.matched.map.guid);
    request.inputs = played.inputs;
    const auto report =
        KeptMatchReport::of(s->userId(), request, matched.matched.gameMode(), false, some(CampaignStage{0}));
    EXPECT_EQ(await(s->matchReports().keepAndSend(report)).kind, MatchReportOutcome::Kind::Waiting);

    handling->watchMatchReports();
    EXPECT_TRUE(popupShows(std::string(EventStreamHandling::matchReportWaitingText)));
    EXPECT_TRUE(host->matchRewardArgs.empty());
    startServer(port, replays);
    // The report is not sent again by hand: a retry delivers it once the server is up, and the
    // reply brings up the reward screen.
    stepUntil([&] { return !host->matchRewardArgs.empty(); });
    EXPECT_FALSE(popup()->node().activeSelf()) << "the words go when the rewards come";
    EXPECT_EQ(host->current(), "MatchRewards");
    EXPECT_EQ(host->matchRewardArgs[0].args.baseScore.score,
              played.matchResults.getPlayerStats(s->userId().id).get().teamPoints);
    const std::string before = creditOf(*s->gameState());
    host->rewardScreens.back()->finish();
    EXPECT_NE(creditOf(*s->gameState()), before) << "credited here too once the screen ends";
    EXPECT_FALSE(s->matchReports().anyWaiting());
    MatchReports::timing() = {};
}

TEST_F(PendingRewardsTest, TutorialRewardsWaitForTheScreenAndTheWayBack) {
    const auto soft = user().softCurrency;
    bool done = false;
    handling->processPendingRewards(PendingAction::TutorialMatchRewards(Rewards{.softCurrency = 40}))
        .onComplete([&](const Unit&) { done = true; });
    // The order matters: the shade is made opaque, the reward screen is requested behind it, and
    // only then does the shade fade.
    EXPECT_THAT(host->calls,
                ElementsAre("initTopBar", "alpha 1", ::testing::StartsWith("chestRewards"), "transition 2"));
    EXPECT_EQ(user().softCurrency, soft);
    host->rewardScreens.back()->finish();
    EXPECT_TRUE(done);
    EXPECT_EQ(user().softCurrency, soft + 40);
    EXPECT_THAT(host->calls, ::testing::Not(Contains("show feedback close=false")));
}

TEST_F(PendingRewardsTest, WhatFollowsTheRewardsGoesUpWhileTheShadeStillCoversTheWayBack) {
    // Shade-outs now return futures that stay open until the test completes them, which separates
    // the screen change from the end of the fade.
    host->holdShadeOuts = true;
    std::string shownWhenDone;
    handling->processPendingRewards(PendingAction::TutorialMatchRewards(Rewards{.softCurrency = 40}))
        .onComplete([&](const Unit&) { shownWhenDone = host->current(); });
    ASSERT_EQ(host->shadesUp.size(), 1u);
    // Lifts the first shade, the one over the way to the reward screen, so that only the one over
    // the way back is still held below.
    host->shadesUp[0].tryComplete(Unit());
    host->rewardScreens.back()->finish();
    // The shade over the way back has not lifted, and the menu may already put up its next screen beneath it.
    ASSERT_EQ(host->shadesUp.size(), 2u);
    // The callback has run with Main as the current screen although the second shade is still
    // held. Had it not run, the text would be empty.
    EXPECT_EQ(shownWhenDone, "Main");
    host->shadesUp[1].tryComplete(Unit());
}

TEST_F(PendingRewardsTest, WithoutARewardScreenTheShadeLiftsAndTheRewardsAreStillCredited) {
    // Both reward factories now return null, so there is no sequence to finish and the crediting
    // cannot wait for one.
    host->rewardScreensOffered = false;
    const auto soft = user().softCurrency;
    const auto shown =
        handling->processPendingRewards(PendingAction::TutorialMatchRewards(Rewards{.softCurrency = 40}));
    EXPECT_TRUE(shown.isCompleted());
    EXPECT_THAT(host->calls,
                ElementsAre("initTopBar", "alpha 1", ::testing::StartsWith("chestRewards"), "transition 2"))
        << "the opaque shade must not stay over the menu";
    EXPECT_EQ(user().softCurrency, soft + 40);

    // Clears the tutorial's notes, so that the "transition 2" found below can only come from the
    // match.
    host->calls.clear();
    EXPECT_TRUE(handling->processPendingRewards(match(2, 1, false)).isCompleted());
    EXPECT_THAT(host->calls, Contains("transition 2"));
}

} // namespace
} // namespace flow::testing
