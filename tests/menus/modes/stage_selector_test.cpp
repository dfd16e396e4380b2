/*
 * Drives a stage selector opened from its template and checks which stage it picks, what its
 * arrows store and say, and when its rewards mark and tutorial show. The fixture owns the reactive
 * values and an in-memory preference store; make() hands them to the selector, so it has to run
 * before a test presses anything. After that a test sets one of those values or clicks a node,
 * then reads the labels, the returned choice, the stored preference or the handled events. Stages
 * count from 0 in code and from 1 on screen.
 */
#include "menus/modes/stage_selector.h"

#include "../support/menu_test.h"
#include "toolkit/prefs/pref_backend.h"

namespace menus {
namespace {

class StageSelectorTest : public testing::MenuTest {
protected:
    RxVal<CampaignStage> make() {
        // The highest stage has index 11, so the label counts up to 12.
        const StageSelectorSession session{current,    CampaignStage{11},   prefs,
                                           nextReward, tutorialShouldStart, activeTutorial};
        return selector->init(tracker, events, session, screen);
    }
    void press(Handle<SceneNode> node) {
        // A new frame before the click keeps two presses in a row from landing in the same frame.
        nextFrame();
        click(node);
    }
    Option<CampaignStage> remembered() const {
        // None is the fallback, so it means that no choice is stored and the selector follows the
        // current stage.
        return prefs.opt<CampaignStage>(std::string(StageSelector::prefKey), None, CampaignStage::rw()).value();
    }

    Handle<StageSelector> selector = open<StageSelector>("templates/menus/modes/stage_selector");
    RxRef<CampaignStage> current{CampaignStage{0}};
    PrefValStorage prefs{std::make_shared<InMemoryDevicePrefsBackend>()};
    RxRef<Option<Level>> nextReward{None};
    RxRef<bool> tutorialShouldStart{false};
    RxRef<Option<UiTutorial>> activeTutorial{None};
    RxRef<Option<GameScreenType>> screen{some(GameScreenType::Main)};
};

TEST_F(StageSelectorTest, TheArrowsStepBackToAnyStageAndForwardUpToTheCurrentOne) {
    const auto chosen = make();
    const float dim = selector->alphaButtonInactive;
    EXPECT_EQ(selector->text->text(), "STAGE\n1/12");
    EXPECT_FLOAT_EQ(selector->leftAlphaGroup->alpha(), dim);
    EXPECT_FLOAT_EQ(selector->rightAlphaGroup->alpha(), dim);
    // At stage 0 the left arrow stores 0; the right one changes nothing but says why.
    press(selector->left);
    EXPECT_EQ(remembered(), some(CampaignStage{0}));
    press(selector->right);
    EXPECT_EQ(remembered(), None);
    // Drops what the earlier presses sent, so the size check below counts a single press.
    handled.clear();
    press(selector->right);
    EXPECT_EQ(remembered(), None);
    ASSERT_EQ(handled.size(), 1u);
    EXPECT_EQ(dynamic_cast<const ScreenEvents::ShowInfoPopup&>(*handled[0]).text, "Win stage 1 to open the next one.");
    handled.clear();

    // With nothing stored the choice moves along from 0 to 3; two left presses then take it to 2
    // and to 1, shown as 2/12.
    current.setValue(CampaignStage{3});
    EXPECT_EQ(chosen.value(), CampaignStage{3});
    EXPECT_FLOAT_EQ(selector->leftAlphaGroup->alpha(), 1.f);
    press(selector->left);
    press(selector->left);
    EXPECT_EQ(chosen.value(), CampaignStage{1});
    EXPECT_EQ(selector->text->text(), "STAGE\n2/12");
    EXPECT_FLOAT_EQ(selector->leftAlphaGroup->alpha(), 1.f) << "one stage above the first";
    EXPECT_FLOAT_EQ(selector->rightAlphaGroup->alpha(), 1.f);
    // The player advances: the choice stays.
    current.setValue(CampaignStage{4});
    EXPECT_EQ(chosen.value(), CampaignStage{1});
    // From 1 the two presses lead to 2 and 3, still below the current stage 4, so 3 is stored.
    press(selector->right);
    press(selector->right);
    EXPECT_EQ(remembered(), some(CampaignStage{3}));
    // Reaching the current stage forgets the choice, so the selector follows the player again.
    press(selector->right);
    EXPECT_EQ(remembered(), None);
    current.setValue(CampaignStage{5});
    EXPECT_EQ(chosen.value(), CampaignStage{5});
    EXPECT_EQ(handled.size(), 0u) << "an arrow that steps says nothing";

    // Nothing is stored, so the choice follows to 11, where the right arrow gives a different
    // reason for not moving.
    current.setValue(CampaignStage{11});
    press(selector->right);
    ASSERT_EQ(handled.size(), 1u);
    EXPECT_EQ(dynamic_cast<const ScreenEvents::ShowInfoPopup&>(*handled[0]).text, "This is the last stage.");
}

TEST_F(StageSelectorTest, TheRewardsMarkAndItsTutorialOnlyOnTheMainScreenAndOnce) {
    const auto chosen = make();
    EXPECT_FALSE(selector->rewardsNotification->exclamationMark->node().activeSelf());
    current.setValue(CampaignStage{2});
    nextReward.setValue(some(Level{2}));
    EXPECT_TRUE(selector->rewardsNotification->exclamationMark->node().activeSelf());

    screen.setValue(some(GameScreenType::Armory));
    // The request arrives while another screen is up, so the tutorial waits until Main returns.
    tutorialShouldStart.setValue(true);
    EXPECT_FALSE(selector->levelRewardsTutorial->node().activeSelf());
    screen.setValue(some(GameScreenType::Main));
    EXPECT_TRUE(selector->levelRewardsTutorial->node().activeSelf());
    click(Handle<SceneNode>(&selector->levelRewardsTutorial->clickReceiver->node()));
    EXPECT_EQ(handledTexts(), std::vector<std::string>{"ScreenEvent+SimpleButton"});
    EXPECT_FALSE(selector->levelRewardsTutorial->node().activeSelf());
    ASSERT_TRUE(activeTutorial.value().isSome());
    EXPECT_EQ(activeTutorial.value().get(),
              UiTutorial(LevelRewardCharacterTutorial{LevelRewardCharacterTutorial::State::ClaimLevelReward}));
    // tutorialShouldStart is still true, so this second return to Main proves that the click used
    // the tutorial up.
    screen.setValue(some(GameScreenType::Armory));
    screen.setValue(some(GameScreenType::Main));
    EXPECT_FALSE(selector->levelRewardsTutorial->node().activeSelf());

    handled.clear();
    press(selector->rewards);
    ASSERT_EQ(handled.size(), 1u);
    EXPECT_EQ(dynamic_cast<const ScreenEvents::SimpleButton&>(*handled[0]).type,
              ScreenEvents::SimpleButton::Type::LevelRewards);
}

} // namespace
} // namespace menus
