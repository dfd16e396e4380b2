/*
 * Presses the developers' rewards button on the main screen and follows the reward screen it opens
 * until the menu is back. What is shown comes from the rewardScreenTests settings in the shared
 * GameConfigAsset, so a test edits them before the press, and the fixture puts the kept copy back
 * afterwards. The press helper answers the opened screen, or null if the main screen stayed, and a
 * second helper steps that screen to its end. The last test opens no screen and checks the match
 * arguments built from such settings directly.
 */
#include "flow/scene/dev_rewards.h"

#include "flow/support/main_screen_test.h"
#include "menus/support/real_click.h"
#include "online/records/state/game_state.h"
#include "platform/engine/loop/time.h"
#include "platform/engine/scene/scene.h"
#include "platform/engine/system/application.h"

namespace flow {
namespace {

using RewardScreenTest = MainScreenRewardsTest::RewardScreenTest;
using MatchTest = RewardScreenTest::MatchRewards;

/// The main scene at its main screen, over a local server, for a player past the intro with a nickname.
class DevRewardsTest : public testing::MainScreenTest {
protected:
    // The flag is set during construction, ahead of any loadMainScreen call, so the panel is there
    // when a test looks for its button.
    DevRewardsTest() {
        // Only a debug build shows the developers' panel.
        Application::flags().isDebugBuild = true;
    }
    // The asset instance is shared, so edited settings would otherwise carry over into later
    // tests.
    void TearDown() override {
        GameConfigAsset::instance()->rewardScreenTests = keptTests;
        SessionFixture::TearDown();
    }

    /// The developers' button, pressed as a player would; answers the screen that then shows.
    std::shared_ptr<MatchRewardScreen::Init> pressRewards(MainEntryPoint::Init& controller) {
        const auto button = controller.screens->backing->mainScreen->buttonRewards;
        EXPECT_TRUE(button->activeInHierarchy()) << "the debug build's panel";
        (void)menus::testing::pressAndRelease(button);
        // The first frames let the press take effect. Without them the wait below could find no
        // transition running yet and return while the old screen is still active.
        step(2);
        stepUntil([] { return !testing::screenTransitionRunning(); });
        // The cast gives null if another type of screen is active, which is how a test sees that
        // the button opened nothing.
        return std::dynamic_pointer_cast<MatchRewardScreen::Init>(controller.activeScreen().value().get());
    }

    /// Steps until the screen's sequence has ended and the shade has taken the menu back.
    void playToTheEnd(const MatchRewardScreen::Init& screen) {
        // The bound of 120 * 60 = 7200 frames keeps a sequence that never finishes from hanging
        // the run; the assertion after the loop then fails.
        for (int frame = 0; frame < 120 * 60 && !screen.onFinish().isCompleted(); ++frame) step();
        ASSERT_TRUE(screen.onFinish().isCompleted());
        step(2);
        stepUntil([] { return !testing::screenTransitionRunning(); });
    }

    // A copy by value, taken while the fixture is constructed and so before a test body changes
    // the settings.
    const RewardScreenTest keptTests = GameConfigAsset::instance()->rewardScreenTests;
};

TEST_F(DevRewardsTest, TheButtonPlaysTheConfiguredChestRewardsAndTheMenuComesBackWithNothingGiven) {
    auto& controller = loadMainScreen();
    const auto before = controller.session->gameState()->user()->softCurrency;
    auto& test = GameConfigAsset::instance()->rewardScreenTests;
    test.isMatchRewards = false;
    // Two entries for two cases: the first has a chest and three currencies, the second has hard
    // currency alone and no chest. Fields left out must show as 0 or as no chest.
    test.chestRewards = {{.chest = true, .soft = 120, .skinTokens = 5, .researchTokens = 12}, {.hard = 7}};

    const auto screen = pressRewards(controller);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->screenType(), GameScreenType::Rewards);
    // The screen's data is one of two kinds: right for chest rewards, left for a match's.
    const auto datas = screen->data().either.unsafeGetRight().datas;
    ASSERT_EQ(datas.size(), 2);
    ASSERT_TRUE(datas[0].maybeChest.isSome());
    // The settings say that there is a chest but not how many, so the count is checked as a range
    // from 1 to 5.
    EXPECT_GE(datas[0].maybeChest.get().count, 1);
    EXPECT_LE(datas[0].maybeChest.get().count, 5);
    EXPECT_EQ(std::vector({datas[0].soft.countAdded, datas[0].skinTokens.countAdded, datas[0].researchTokens.countAdded,
                           datas[0].hard.countAdded}),
              std::vector({120, 5, 12, 0}));
    EXPECT_TRUE(datas[1].maybeChest.isNone());
    EXPECT_EQ(datas[1].hard.countAdded, 7);

    playToTheEnd(*screen);
    EXPECT_EQ(testing::activeScreenType(controller), GameScreenType::Main);
    // Work of the session still under way is let through first, so that a late credit would show
    // in the comparison.
    drain(*controller.session);
    // The 120 soft currency on the screen was for show: the player's balance is what it was before
    // the press.
    EXPECT_EQ(controller.session->gameState()->user()->softCurrency, before);
    EXPECT_THAT(takeErrors(), ::testing::IsEmpty());
}

TEST_F(DevRewardsTest, AMatchTestShowsItsOutcomeAndAnEmptyChestTestShowsNothing) {
    auto& controller = loadMainScreen();
    auto& test = GameConfigAsset::instance()->rewardScreenTests;
    test.isMatchRewards = true;
    test.matchRewards = MatchTest{.type = MatchTest::Type::Draw,
                                  .rankChange = qel::lib::Range(1400, 1432),
                                  .characterXP = 60,
                                  .score = 100,
                                  .weaponXps = 80,
                                  .weapons = 2,
                                  .drawScoreMultiplier = {2, 2}};
    const auto screen = pressRewards(controller);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->screenType(), GameScreenType::MatchRewards);
    const auto& data = screen->data().either.unsafeGetLeft();
    // The two ends of the configured range become the old and the new rating: 1400 before, 1432
    // after.
    EXPECT_EQ(data.maybeMmrChange, some(online::MatchFinished::MMRChange{MMR{1400}, MMR{1432}}));
    EXPECT_EQ(data.charStats.characterXPtoGive, 60u);
    playToTheEnd(*screen);
    EXPECT_EQ(testing::activeScreenType(controller), GameScreenType::Main);

    test.isMatchRewards = false;
    // An empty list is a valid setting: the press must leave the main screen active, and
    // pressRewards answers null.
    test.chestRewards.clear();
    EXPECT_EQ(pressRewards(controller), nullptr) << "the main screen stays";
    EXPECT_EQ(testing::activeScreenType(controller), GameScreenType::Main);
    EXPECT_THAT(takeErrors(), ::testing::IsEmpty());
}

// As after a real match: the keys that the shown score gives fly from the pool once the main screen is back.
TEST_F(DevRewardsTest, TheKeysThatAMatchTestGivesWaitForTheMainScreenAndThenFly) {
    auto& controller = loadMainScreen();
    auto& session = *controller.session;
    session.editState([](online::GameState& state) {
        // The same 8 is passed to keysFor below, as the number of keys in the pool bears on how
        // many a score gives.
        state.user()->chestKeys.poolKeys = ChestKeys{8};
        state.user()->chestKeys.lastChange = UnixTime::now();
    });
    auto& test = GameConfigAsset::instance()->rewardScreenTests;
    test.isMatchRewards = true;
    // A lost match has no multiplier among its settings, so the configured 300 is also the total
    // score from which the keys are reckoned.
    test.matchRewards = MatchTest{.type = MatchTest::Type::Lost, .score = 300};
    const ChestKeys given = session.serverGameConfig().matchCompletedInfo.keysFor(MatchScore{300}, 8);
    // With no keys given there would be no flight to wait for, and the checks below would lose
    // their point.
    ASSERT_GT(given.keys, 0u);

    const auto screen = pressRewards(controller);
    ASSERT_TRUE(screen);
    // The keys are already noted while the reward screen is up, and stay pending until the main
    // screen takes them.
    EXPECT_EQ(controller.sc->maybePendingKeysToChestAnimation().value(),
              some(PendingKeysToChestAnimation{given, given}));
    playToTheEnd(*screen);
    EXPECT_EQ(testing::activeScreenType(controller), GameScreenType::Main);
    EXPECT_EQ(controller.sc->maybePendingKeysToChestAnimation().value(), None) << "played on the main screen";
    EXPECT_THAT(takeErrors(), ::testing::IsEmpty());
}

TEST_F(DevRewardsTest, TheMatchArgumentsFollowTheOutcomeTheRankRangeAndTheWeaponCount) {
    auto& controller = loadMainScreen();
    const auto& config = *GameConfigAsset::instance();
    const auto& server = controller.session->serverGameConfig();
    ASSERT_NE(server.characterLevelUpResearchTokens, game::ResearchTokensPerLevelUp{}) << "a default would pass unset";
    // A fixed seed makes the random choices repeat from run to run.
    Rng rng(Rng::Seed(7));
    struct Case {
        MatchTest::Type type;
        qel::lib::Range rank;
        std::uint16_t weapons;
        std::uint32_t totalScore;
        bool mmrChange;
        std::size_t weaponsWithXp;
    };
    // The upper limit for the last case, which asks for 1000 weapons and must get each existing
    // one once.
    const auto all = config.weapons.allWeapons().size();
    // Won: 100 * 3 = 300, and 1610 to 1590 is a change even though it falls. Lost: the score stays
    // 100, and 1500 to 1500 counts as no change. Draw: 100 * 2 = 200, and a rank starting at 0
    // still gives a change.
    for (const auto& c : {Case{MatchTest::Type::Won, {1610, 1590}, 3, 300, true, 3},
                          Case{MatchTest::Type::Lost, {1500, 1500}, 0, 100, false, 0},
                          Case{MatchTest::Type::Draw, {0, 1}, 1000, 200, true, all}}) {
        SCOPED_TRACE(toText(c.type));
        // Both multiplier ranges have equal ends, so the drawn factor is fixed. They are set in
        // each case, so a wrong choice of outcome shows in the total. The doubler follows
        // mmrChange merely to cover both of its values.
        const MatchTest test{.type = c.type,
                             .rankChange = c.rank,
                             .score = 100,
                             .weaponXps = 80,
                             .weapons = c.weapons,
                             .doubler = c.mmrChange,
                             .winScoreMultiplier = {3, 3},
                             .drawScoreMultiplier = {2, 2}};
        const auto args = MainScreenRewardsTest::matchArgs(test, config, server, ChestKeys{4}, rng);
        EXPECT_EQ(args.args.baseScore.score, 100u);
        EXPECT_EQ(args.args.totalScore.score, c.totalScore);
        EXPECT_EQ(args.maybeMmrChange.isSome(), c.mmrChange);
        EXPECT_EQ(args.args.keysInPool, 4u);
        // Keys are reckoned from the multiplied score, not from the base score of 100.
        EXPECT_EQ(args.totalKeysGiven, server.matchCompletedInfo.keysFor(MatchScore{c.totalScore}, 4));
        EXPECT_EQ(args.isDoubled, c.mmrChange);
        EXPECT_EQ(args.researchTokensPerLevelUp, server.characterLevelUpResearchTokens);
        ASSERT_TRUE(args.myStats);
        // Points, character and time are the same in all three cases, whatever the outcome or the
        // weapon count.
        EXPECT_EQ(args.myStats->teamPoints, 5u);
        EXPECT_EQ(args.myStats->character.guid, "8e893c05-1cdd-4f43-9559-0d4ff6472379");
        EXPECT_EQ(args.myStats->timeInMatch.frames, 25);
        // The count is checked before the values, since the loop below has nothing to look at in
        // the case without weapons.
        EXPECT_EQ(static_cast<std::size_t>(args.myStats->weaponXPs.map.size()), c.weaponsWithXp);
        // Each weapon gets the full 80 and not a share of it: 3 weapons make 240 in all.
        for (const auto& entry : args.myStats->weaponXPs.map) EXPECT_EQ(entry.Value, 80u);
    }
}

} // namespace
} // namespace flow
