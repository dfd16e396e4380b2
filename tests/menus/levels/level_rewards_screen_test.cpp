/*
 * Checks the track of level rewards: the layout by level, the state of each card, the scroll on
 * entering and the tutorial that points at the first reward. make() builds the screen's Init from
 * a list of rewards and the fixture's reactive values; the tests then change those values and look
 * at the nodes that follow. A claim goes out as a CollectLevelReward event, and nothing here
 * answers it, so the claimed set changes only through setStage.
 */
#include "menus/levels/level_rewards_screen.h"

#include "../../online/records/login_reply.h"
#include "../support/menu_test.h"
#include "../support/real_click.h"
#include "core/json/config.h"
#include "platform/engine/ui/tools/shown_controls.h"
#include "progression/data/database/kestrum_db.h"

namespace menus {
namespace {

class LevelRewardsScreenTest : public testing::MenuTest {
protected:
    LevelRewardsScreenTest() {
        KestrumDB::Init();
        const auto login = Config::parseJson(fixtures::loginReply()).rightOrThrow();
        state.setValue(login.get("state", GameState::parser(MMR{1300})));
        // Needs the state set above, because setStage changes the user inside it.
        setStage(3);
        // Round numbers for sums done by hand; a level then stands at x = 150 + 100 * level. They
        // are set before make(), which lays the track out from them.
        screen->spacingPerLevel = 100;
        screen->margin = 50;
    }

    // Replaces the claimed set as well, so a call without the second argument clears earlier
    // claims. The same pointer is set again, and the state's comparison, which answers false for
    // any pair, lets it through as a change.
    void setStage(std::uint32_t stage, std::vector<std::int16_t> claimed = {}) {
        const auto current = state.value();
        current->user()->campaignStage = CampaignStage{stage};
        current->user()->claimedRewards = ImmutableHashSet<std::int16_t>(claimed);
        state.setValue(current);
    }

    std::unique_ptr<LevelRewardsScreen::Init> make(std::vector<LevelReward> list) {
        return std::make_unique<LevelRewardsScreen::Init>(
            screen, tracker,
            LevelRewardsSession{state, ImmutableArray<LevelReward>(list), next, tutorial, activeTutorial}, events,
            *GameConfigAsset::instance(), RxVal<bool>::constant(false));
    }

    /// The active copies under the track, by the template they came from, as (x, text or colour).
    std::vector<const SceneNode*> copiesOf(const SceneComponent& original) const {
        std::vector<const SceneNode*> found;
        for (const auto* child : screen->itemsParent->node().childPointers()) {
            // A copy keeps the name of its template, so the name finds it, and the address keeps
            // the template itself out.
            if (child != &original.node() && child->activeSelf() && child->name() == original.node().name()) {
                found.push_back(child);
            }
        }
        return found;
    }
    static float xOf(const SceneNode* node) { return RectTransform::of(*node)->anchoredPosition().x; }

    // The id, not the level, is what the claimed set holds.
    static LevelReward soft(std::uint32_t level, std::int16_t id) {
        return {Level(level), id, {LevelRewardType::SoftCurrency{100}}};
    }

    Handle<LevelRewardsScreen> screen = open<LevelRewardsScreen>("templates/menus/levels/level_rewards_screen");
    RxRef<std::shared_ptr<GameState>> state{nullptr, [](const auto&, const auto&) { return false; }};
    // The tests set next and tutorial after make() has run and the screen follows them;
    // activeTutorial is read back, as the finished tutorial ends up there.
    RxRef<Option<Level>> next{None};
    RxRef<Option<LevelRewardCharacterTutorial>> tutorial{None};
    RxRef<Option<UiTutorial>> activeTutorial{None};
    DisposableTracker tracker;
};

TEST_F(LevelRewardsScreenTest, LaysOutSplittersLabelsAndCardsByLevel) {
    // Rewards at levels 2 and 5 give a track of five levels: fat splitters, labels and cards at 2
    // and 5, slim splitters at 1, 3 and 4.
    const auto shown = make({soft(2, 1), soft(5, 2)});
    EXPECT_FLOAT_EQ(screen->itemsParent->rect().width, 800);
    const auto fat = copiesOf(*screen->levelSplitterFat), slim = copiesOf(*screen->levelSplitterSlim);
    ASSERT_EQ(fat.size(), 2u);
    ASSERT_EQ(slim.size(), 3u);
    // 150 + 100 * 2 = 350 and 150 + 100 * 5 = 650; the cards below stand at the same places.
    EXPECT_FLOAT_EQ(xOf(fat[0]), 350);
    EXPECT_FLOAT_EQ(xOf(fat[1]), 650);
    EXPECT_FLOAT_EQ(xOf(slim[0]), 250);
    EXPECT_FLOAT_EQ(xOf(slim[1]), 450);
    EXPECT_FLOAT_EQ(xOf(slim[2]), 550);
    const auto labels = copiesOf(*screen->levelLabel);
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0]->getComponent<Text>()->text(), "2");
    EXPECT_EQ(labels[1]->getComponent<Text>()->text(), "5");
    ASSERT_EQ(shown->cards().size(), 2u);
    EXPECT_FLOAT_EQ(shown->cards()[0]->rt->anchoredPosition().x, 350);
    EXPECT_FLOAT_EQ(shown->cards()[1]->rt->anchoredPosition().x, 650);

    // Stage 3: levels 1 and 2 filled, the bar 400 wide.
    EXPECT_EQ(slim[0]->getComponent<Image>()->color(), screen->splitterColorFilled);
    EXPECT_EQ(fat[0]->getComponent<Image>()->color(), screen->splitterColorFilled);
    // slim[1] is level 3, the stage itself, and not yet filled: the filled ones lie under the
    // stage.
    EXPECT_EQ(slim[1]->getComponent<Image>()->color(), screen->splitterColorNotFilled);
    // One spacing of 100 for each stage: 400 wide at stage 3, and 300 at stage 2 in the next test.
    EXPECT_FLOAT_EQ(RectTransform::of(screen->levelsBar->node())->rect().width, 400);
    EXPECT_FALSE(screen->levelRewardsItem->node().activeSelf()) << "the templates hide";
}

TEST_F(LevelRewardsScreenTest, NoRewardsBuildsNothingButTheBar) {
    const auto shown = make({{Level(0), 9, {LevelRewardType::Doublers{1}}}});
    EXPECT_TRUE(copiesOf(*screen->levelSplitterSlim).empty());
    EXPECT_TRUE(copiesOf(*screen->levelSplitterFat).empty());
    EXPECT_TRUE(shown->cards().empty()) << "a reward at level 0 is never shown";
    // The bar follows the stage after the build too, even with no level on the track.
    setStage(2);
    EXPECT_FLOAT_EQ(RectTransform::of(screen->levelsBar->node())->rect().width, 300);
}

TEST_F(LevelRewardsScreenTest, CardsFollowTheStageAndTheClaimedSet) {
    setStage(4);
    const auto shown = make({soft(5, 7)});
    const auto& card = *screen->itemsParent->node().childPointers().back()->getComponent<LevelRewardsItem>();
    EXPECT_FALSE(card.collectButton->activeSelf());
    // Reaching the reward's level is enough: stage 4 hides the button of a level 5 reward, stage 5
    // shows it.
    setStage(5);
    EXPECT_TRUE(card.collectButton->activeSelf());
    setStage(5, {7});
    EXPECT_FALSE(card.collectButton->activeSelf());
    EXPECT_TRUE(card.collected[1].sceneNode->activeSelf());
}

TEST_F(LevelRewardsScreenTest, OnlyAnAcceptedPushSpendsTheCard) {
    setStage(5);
    const auto shown = make({soft(5, 7)});
    const auto button = Handle<SceneNode>(
        &*screen->itemsParent->node().childPointers().back()->getComponent<LevelRewardsItem>()->collectButton);
    // The menu waits for the server: the push is refused.
    waiting.setValue(true);
    nextFrame();
    click(button);
    ASSERT_TRUE(handled.empty());
    waiting.setValue(false);
    nextFrame();
    click(button);
    ASSERT_EQ(handled.size(), 1u) << "a refused click leaves the card collectable";
    EXPECT_EQ(screenEventText(*handled[0]), screenEventText(ScreenEvents::CollectLevelReward(soft(5, 7))));
    nextFrame();
    // The claimed set has not changed, so it is the card itself that remembers the accepted push
    // and ignores this click.
    click(button);
    EXPECT_EQ(handled.size(), 1u) << "an accepted one spends it";
}

TEST_F(LevelRewardsScreenTest, EnteringCentresTheNextRewardOrTheStage) {
    const auto shown = make({soft(2, 1), soft(5, 2), soft(9, 3)});
    // Half the viewport's width less the level's place gives the content's x: in a viewport 1000
    // wide, a level at 650 needs 500 - 650 = -150.
    const float half = screen->scrollRect->viewRect().rect().width / 2;
    struct Case {
        std::uint32_t stage;
        Option<Level> next;
        std::uint32_t centred;
    };
    // The lower of the two is centred: stage 3 with the next reward at 5 gives 3, stage 7 with the
    // same reward gives 5.
    for (const auto& c : {Case{3, some(Level(5)), 3}, Case{7, some(Level(5)), 5}}) {
        setStage(c.stage);
        next.setValue(c.next);
        shown->onEnter();
        // From the viewport's left edge, where the track starts, whatever the viewport's pivot.
        EXPECT_FLOAT_EQ(screen->scrollRect->content->anchoredPosition().x, half - shown->xPos(Level(c.centred), true));
        shown->onLeave();
    }
    // Still the place from the last case, centred on level 5; without a next reward onEnter leaves
    // it there.
    const float before = screen->scrollRect->content->anchoredPosition().x;
    next.setValue(None);
    shown->onEnter();
    EXPECT_FLOAT_EQ(screen->scrollRect->content->anchoredPosition().x, before) << "every reward claimed: no scroll";
}

TEST_F(LevelRewardsScreenTest, CardsNameAndShowTheirReward) {
    const auto& config = *GameConfigAsset::instance();
    const auto character = config.charactersData.characters.at(0);
    // The last two differ in the character alone: a guid from the config gives that character's
    // name, a default one the general word Hero.
    const std::vector<std::pair<LevelRewardType, std::string>> cases{
        {{LevelRewardType::SoftCurrency{1}}, "Gold"},
        {{LevelRewardType::ResearchTokens{1}}, "Vials"},
        {{LevelRewardType::SkinTokens{1}}, "T-Shirts"},
        {{LevelRewardType::HardCurrency{1}}, "Gems"},
        {{LevelRewardType::Doublers{1}}, "Boosters"},
        {{LevelRewardType::StarterWeapon{{}}}, "Weapon"},
        {{LevelRewardType::Character{character->guid}}, character->displayName},
        {{LevelRewardType::Character{{}}}, "Hero"},
    };
    std::vector<LevelReward> rewards;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Levels start at 1, as a reward at level 0 gets no card, and rise with i, so card i
        // belongs to case i.
        rewards.push_back({Level(static_cast<std::uint32_t>(i + 1)), static_cast<std::int16_t>(i), cases[i].first});
    }
    const auto shown = make(rewards);
    ASSERT_EQ(shown->cards().size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& card = *shown->cards()[i]->rt->node().getComponent<LevelRewardsItem>();
        EXPECT_EQ(card.header->text(), cases[i].second);
        // The first five cases are amounts and show an icon with a number; the weapon and the
        // characters do not.
        EXPECT_EQ(card.iconAndNumberPanel->activeSelf(), i < 5) << cases[i].second;
    }
    EXPECT_EQ(shown->cards()[0]->rt->node().getComponent<LevelRewardsItem>()->icon->sprite(), config.softCurrencyIcon);
}

TEST_F(LevelRewardsScreenTest, TheFirstRewardTutorialPointsAtTheFirstCardAndStopsTheScroll) {
    setStage(5);
    // Given out of order: the cards are sorted by level, so cards()[0] is the one at level 2.
    const auto shown = make({soft(4, 1), soft(2, 3)});
    tutorial.setValue(some(LevelRewardCharacterTutorial{LevelRewardCharacterTutorial::State::ClaimLevelReward}));
    const auto highlight = screen->claimCharacterRewardTutorial;
    ASSERT_TRUE(highlight->node().activeSelf());
    EXPECT_EQ(&highlight->node().parent()->transform(), shown->cards()[0]->rt.get()) << "the lowest level's card";
    EXPECT_FALSE(screen->scrollRect->enabled());
    // One click on the highlight claims the reward, finishes the tutorial and frees the scroll.
    click(Handle<SceneNode>(&highlight->clickReceiver->node()));
    EXPECT_TRUE(screen->scrollRect->enabled());
    ASSERT_EQ(handled.size(), 1u);
    EXPECT_EQ(screenEventText(*handled[0]), screenEventText(ScreenEvents::CollectLevelReward(soft(2, 3))));
    EXPECT_EQ(activeTutorial.value(),
              some(UiTutorial(LevelRewardCharacterTutorial{LevelRewardCharacterTutorial::State::Finished})));
}

TEST_F(LevelRewardsScreenTest, WhileTheTutorialShowsThePressItAsksForReachesTheGlowingCard) {
    // Two cards to collect, at the screen's own spacing, so that they lie apart as they do in the game.
    screen->spacingPerLevel = 200;
    screen->margin = 120;
    setStage(3);
    const auto shown = make({soft(1, 1), soft(2, 2)});
    tutorial.setValue(some(LevelRewardCharacterTutorial{LevelRewardCharacterTutorial::State::ClaimLevelReward}));
    step(2);
    // As the test channel tells a tutorial's highlight.
    const auto controls = shownControls([](const SceneNode& node) {
        // A control counts as highlighted when its node carries a tutorial click button that is
        // active and enabled.
        const auto highlight = node.getComponent<UiTutorialClickButton>();
        return highlight && highlight->isActiveAndEnabled();
    });
    std::vector<std::string> highlighted, claims;
    for (const auto& control : controls) {
        if (control.highlighted) highlighted.push_back(control.path);
        if (control.node->name() == "Collect") claims.push_back(control.path);
    }
    ASSERT_EQ(highlighted.size(), 1u);
    ASSERT_EQ(claims.size(), 2u) << "both cards can be collected";
    EXPECT_NE(claims[0], claims[1]) << "each card's claim has a name of its own";
    const auto claimOf = [&](std::size_t card) {
        return shown->cards()[card]->rt->node().getComponent<LevelRewardsItem>()->collectButton;
    };

    // The card that does not glow is held back and the hint says what to do; the card stays to be collected.
    nextFrame();
    // The stage would allow this claim, so it is the tutorial that holds it back.
    testing::pressAndRelease(claimOf(1));
    EXPECT_TRUE(handled.empty());
    EXPECT_TRUE(screen->claimCharacterRewardTutorial->refusedHintShows());

    // Pressed by its name, as a tool presses what the tutorial highlights: the topmost control of that name.
    Handle<SceneNode> named;
    for (const auto& control : controls)
        if (control.path == highlighted[0]) named = control.node;
    EXPECT_EQ(named, claimOf(0));
    nextFrame();
    testing::pressAndRelease(named);
    ASSERT_EQ(handled.size(), 1u) << "the glowing card's press is taken";
    EXPECT_EQ(screenEventText(*handled[0]), screenEventText(ScreenEvents::CollectLevelReward(soft(1, 1))));
    EXPECT_EQ(activeTutorial.value(),
              some(UiTutorial(LevelRewardCharacterTutorial{LevelRewardCharacterTutorial::State::Finished})));
    nextFrame();
    // With the tutorial finished the second card takes its press, which shows that the refused one
    // did not spend it.
    testing::pressAndRelease(claimOf(1));
    ASSERT_EQ(handled.size(), 2u);
    EXPECT_EQ(screenEventText(*handled[1]), screenEventText(ScreenEvents::CollectLevelReward(soft(2, 2))));
}

TEST_F(LevelRewardsScreenTest, LevelIndicatorOnlyGrows) {
    const auto indicator = instantiate(Resources::require<SceneNode>("templates/menus/levels/level_indicator"))
                               ->getComponent<LevelIndicator>();
    indicator->setLevel(3);
    // Lowering the level hides copies and keeps them: three were made for level 3, and one stays
    // shown for level 1.
    indicator->setLevel(1);
    int shown = 0, all = 0;
    for (const auto* child : indicator->levelTemplate->parent()->childPointers()) {
        if (child == &*indicator->levelTemplate) continue;
        ++all;
        shown += child->activeSelf() ? 1 : 0;
    }
    EXPECT_EQ(all, 3);
    EXPECT_EQ(shown, 1);
}

} // namespace
} // namespace menus
