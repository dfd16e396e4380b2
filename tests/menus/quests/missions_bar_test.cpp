/*
 * Runs the daily missions bar on sample quests and checks its icons, panel, animations, claims and
 * tutorial. The fixture loads the bar's template, builds a session from reactive values it keeps,
 * and passes both to init before a test body starts. Tests then publish a new game state, move the
 * clock or click nodes by path. Results are read back from the node tree, the bar's state, the
 * session's active tutorial and the list of handled events. Opening and closing are animated, so
 * tests step some frames before they look at what is shown.
 */
#include "../support/menu_test.h"
#include "game/utils/game_utils.h"
#include "menus/quests/daily_quests.h"
#include "menus/quests/preview_sample.h"
#include "platform/engine/content/resources.h"
#include "progression/data/assets/game_config_asset.h"
#include "progression/data/database/kestrum_db.h"

namespace menus {
namespace {

using States = MissionsBar::ExtendStates;
using qel::replays::daily_quests::QuestProgress;

class MissionsBarTest : public testing::MenuTest {
protected:
    // The member initialisers have already loaded the template and built the session; init ties
    // the bar to them, and the step lets one frame pass before a test looks.
    MissionsBarTest() {
        game::KestrumDB::Init();
        bar->init(tracker, gameState, events, session, seconds, game::GameConfigAsset::instance()->dailyQuestsIcons,
                  dropDown);
        step();
    }

    /// The sample's quests with the medium and the hard one done; the easy one is claimed with `easyClaimed`.
    void finishMediumAndHard(bool easyClaimed) {
        // Builds a fresh sample and publishes it only once the quests are changed, so the bar gets
        // the finished state in one update.
        auto state = DailyQuestsSamples::state(now, 3600);
        auto& quests = state->user()->dailyQuests;
        // Progress equal to the needed count makes a quest claimable, while None marks its reward
        // as claimed.
        quests.medium = quests.medium.withProgress(some(QuestProgress{static_cast<float>(quests.medium.needed)}));
        quests.hard = quests.hard.withProgress(some(QuestProgress{static_cast<float>(quests.hard.needed)}));
        if (easyClaimed) quests.easy = quests.easy.withProgress(None);
        gameState.setValue(state);
    }

    std::string text(std::string_view path) const { return root->find(path)->getComponent<Text>()->text(); }
    // Takes the parents into account, so a node that is on inside a closed panel counts as not
    // shown.
    bool shown(std::string_view path) const { return root->find(path)->activeInHierarchy(); }

    // Stays above gameState and seconds, which are initialised from it.
    const UnixTime now{1'700'000'000};
    Handle<SceneNode> root = instantiate(Resources::require<SceneNode>("templates/menus/quests/missions_bar"));
    Handle<MissionsBar> bar = root->getComponent<MissionsBar>();
    RxRef<std::shared_ptr<GameState>> gameState{DailyQuestsSamples::state(now, 3600)};
    RxRef<UnixTime> seconds{now};
    RxRef<bool> dropDown{false}, tutorialShouldStart{false};
    RxRef<Option<ClaimDailyMissionTutorial>> claimTutorial{None};
    // Members are built in the order they are declared, so the values handed over here have to
    // stand above the session. Three billion fits an unsigned 32-bit number but not a signed one.
    DailyQuestsSession session{gameState, RxVal<std::uint32_t>::constant(3'000'000'000u), claimTutorial,
                               tutorialShouldStart, RxRef<Option<UiTutorial>>(None)};
    // Being declared last it is destroyed first, while the session and the values above still
    // exist.
    DisposableTracker tracker;
};

TEST_F(MissionsBarTest, TheIconsAndItemsShowEachQuestsState) {
    // Easy can be claimed, medium is under way, hard was claimed.
    EXPECT_TRUE(shown("Bar/Row/Easy/RedDot/Exclamation"));
    EXPECT_FALSE(shown("Bar/Row/Medium/RedDot/Exclamation"));
    EXPECT_TRUE(shown("Bar/Row/Medium/Bar"));
    EXPECT_FALSE(shown("Bar/Row/Hard/Bar"));
    // The items are checked by their own flag, activeSelf, so the result does not depend on
    // whether the panel around them is open.
    const auto items = root->find("Panel/Items");
    EXPECT_TRUE(items->find("Easy/Collect")->activeSelf());
    EXPECT_FALSE(items->find("Easy/Progress")->activeSelf());
    EXPECT_TRUE(items->find("Medium/Progress")->activeSelf());
    EXPECT_EQ(text("Panel/Items/Medium/Progress/Label"), "5/20");
    EXPECT_TRUE(items->find("Hard/Done")->activeSelf());
    EXPECT_FALSE(items->find("Hard/Collect")->activeSelf());
    // Above what a signed 32-bit number holds.
    EXPECT_EQ(text("Panel/Items/Easy/Reward/Amount"), "2147483647");
}

TEST_F(MissionsBarTest, TheBarOpensClosesAndHidesOneNeighbourAtATime) {
    // While the bar is collapsed there is nothing to close, so back() reports false; once it is
    // open, the same call closes it and reports true.
    EXPECT_FALSE(bar->back());
    click(root->find("Bar"));
    EXPECT_TRUE(bar->extended().value());
    step(30);
    EXPECT_TRUE(shown("Panel"));
    EXPECT_TRUE(shown("Panel/Close"));
    EXPECT_TRUE(bar->back());
    // The state changes at once; the panel and overlay go only after the animation has had its
    // frames.
    EXPECT_EQ(bar->editorState(), States::Collapsed);
    step(30);
    EXPECT_FALSE(shown("Panel"));
    EXPECT_FALSE(shown("Overlay"));

    // The states form a chain with Collapsed in the middle. Going from FullyExtended to Hidden
    // therefore takes two animations in order, and asking for a single one between the two ends
    // throws.
    EXPECT_EQ(bar->path(States::FullyExtended, States::Hidden),
              (std::vector{bar->animationExtendedToCollapsed, bar->animationCollapsedToHidden}));
    EXPECT_EQ(bar->path(States::Hidden, States::Collapsed), std::vector{bar->animationHiddenToCollapsed});
    EXPECT_THROW(bar->animationBetweenAdjacent(States::Hidden, States::FullyExtended), InvalidOperationException);

    click(root->find("Bar"));
    // The drop-down opens right after the click, before any frame has passed, so the bar has to
    // turn from opening to hiding midway.
    dropDown.setValue(true);
    EXPECT_EQ(bar->editorState(), States::Hidden);
    step(30);
    EXPECT_FALSE(shown("Panel"));
    EXPECT_LT(root->find("Bar")->getComponent<CanvasGroup>()->alpha(), 0.01f);
    dropDown.setValue(false);
    step(30);
    EXPECT_FLOAT_EQ(root->find("Bar")->getComponent<CanvasGroup>()->alpha(), 1);
}

TEST_F(MissionsBarTest, ThePanelCountsDownToTheRefreshAndThenOffersIt) {
    EXPECT_EQ(text("Panel/Timer"), game::GameUtils::timerText(TimeSpan::fromSeconds(3600)));
    EXPECT_TRUE(root->find("Panel/Timer")->activeSelf());
    EXPECT_FALSE(root->find("Panel/Refresh")->activeSelf());
    // The sample refreshes 3600 seconds after now, so this is the first second with no time left.
    // The panel swaps the timer for the button without a step.
    seconds.setValue(UnixTime(now.secondsSinceEpoch + 3600));
    EXPECT_FALSE(root->find("Panel/Timer")->activeSelf());
    EXPECT_TRUE(root->find("Panel/Refresh")->activeSelf());
}

TEST_F(MissionsBarTest, ClicksClaimAQuestOrAskForNewOnes) {
    click(root->find("Bar"));
    step(30);
    click(root->find("Panel/Items/Easy/Collect"));
    // Well past the refresh at 3600 seconds, so the refresh button is on offer.
    seconds.setValue(UnixTime(now.secondsSinceEpoch + 7200));
    nextFrame();
    click(root->find("Panel/Refresh"));
    ASSERT_EQ(handledTexts(),
              (std::vector<std::string>{"ClaimDailyQuestReward(id: Easy)", "ScreenEvent+SimpleButton"}));
    // The event's text does not say which button it was, so the type is checked on the event
    // itself.
    const auto refresh = std::dynamic_pointer_cast<const ScreenEvents::SimpleButton>(handled[1]);
    ASSERT_TRUE(refresh);
    EXPECT_EQ(refresh->type, ScreenEvents::SimpleButton::Type::RefreshDailyQuests);
}

TEST_F(MissionsBarTest, EachCollectButtonClaimsItsOwnQuest) {
    finishMediumAndHard(false);
    click(root->find("Bar"));
    step(30);
    // The order differs from easy, medium, hard, so a button wired to the wrong quest would show
    // up in the list of claims.
    for (const char* item : {"Hard", "Easy", "Medium"}) {
        nextFrame();
        click(root->find(format("Panel/Items/{0}/Collect", item)));
    }
    EXPECT_EQ(handledTexts(),
              (std::vector<std::string>{"ClaimDailyQuestReward(id: Hard)", "ClaimDailyQuestReward(id: Easy)",
                                        "ClaimDailyQuestReward(id: Medium)"}));
}

TEST_F(MissionsBarTest, TheTutorialExtendsTheBarThenHighlightsTheFirstClaimableQuest) {
    EXPECT_FALSE(shown("Bar/Tutorial"));
    tutorialShouldStart.setValue(true);
    EXPECT_TRUE(shown("Bar/Tutorial"));
    click(root->find("Bar/Tutorial/Zone"));
    EXPECT_TRUE(bar->extended().value());
    ASSERT_TRUE(session.activeUiTutorialOpt.value().isSome());
    // The test itself moves the claim tutorial on to its reward step; the highlight then appears
    // on the easy quest, the one claimable quest in the sample.
    claimTutorial.setValue(some(ClaimDailyMissionTutorial{ClaimDailyMissionTutorial::State::ClaimMissionReward}));
    step(30);
    const auto highlight = root->find("Panel/Items/Easy/Tutorial");
    ASSERT_TRUE(highlight);
    EXPECT_TRUE(highlight->activeInHierarchy());
    click(highlight->find("Zone"));
    EXPECT_EQ(handledTexts().back(), "ClaimDailyQuestReward(id: Easy)");
    EXPECT_EQ(toText(session.activeUiTutorialOpt.value()),
              toText(some(UiTutorial(ClaimDailyMissionTutorial{ClaimDailyMissionTutorial::State::Finished}))));
}

TEST_F(MissionsBarTest, TheTutorialHighlightsTheMediumQuestBeforeTheHardOne) {
    finishMediumAndHard(true);
    click(root->find("Bar"));
    claimTutorial.setValue(some(ClaimDailyMissionTutorial{ClaimDailyMissionTutorial::State::ClaimMissionReward}));
    step(30);
    // Looks for the node itself and not its flag: the hard quest, though claimable too, has no
    // highlight under it.
    EXPECT_FALSE(root->find("Panel/Items/Hard/Tutorial"));
    const auto highlight = root->find("Panel/Items/Medium/Tutorial");
    ASSERT_TRUE(highlight);
    EXPECT_TRUE(highlight->activeInHierarchy());
    click(highlight->find("Zone"));
    EXPECT_EQ(handledTexts().back(), "ClaimDailyQuestReward(id: Medium)");
}

TEST_F(MissionsBarTest, ADueClaimWithNothingToClaimIsAnError) {
    auto state = DailyQuestsSamples::state(now, 3600);
    // Easy takes over medium's 5 of 20, and hard was already claimed, so no quest is left to
    // claim.
    state->user()->dailyQuests.easy = state->user()->dailyQuests.medium;
    gameState.setValue(state);
    claimTutorial.setValue(some(ClaimDailyMissionTutorial{ClaimDailyMissionTutorial::State::ClaimMissionReward}));
    // Takes the logged error out to inspect it, and expects exactly one.
    const auto errors = takeErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], ::testing::HasSubstr("questToClaimOpt is None, should be Some"));
    EXPECT_FALSE(shown("Panel/Tutorial"));
}

} // namespace
} // namespace menus
