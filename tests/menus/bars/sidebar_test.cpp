/*
 * Plays the side bar template through simulated frames, clicks and changing reactive values, and
 * reads from its nodes what the player would see. The fixture opens the template and owns the
 * screen and wheel sources; make() builds the Sidebar::Init that ties them to the bar, and a test
 * then sets a source and reads nodes, texts or positions. Clicks surface as events in handled.
 * Where the first display matters, as with keys, values are set before the Init is built. One test
 * presses the bare templates and builds no Init.
 */
#include "menus/bars/sidebar.h"

#include <algorithm>

#include "../support/menu_test.h"
#include "../support/real_click.h"
#include "../support/sidebar_values.h"
#include "game/utils/game_utils.h"
#include "menus/framework/simple_screens.h"
#include "platform/engine/ui/graphics/graphic.h"
#include "platform/engine/ui/graphics/image.h"

namespace menus {
namespace {

/// Counts its firings.
class CountingEvent final : public CodeEvent {
public:
    int fired = 0;
    void onEvent() override { ++fired; }
};

// Names the tests use without declaring them, such as keys, tracker, handled and session, come
// from the two bases. An Init made in a test is a local and dies before the members here, so the
// bar and sources it was given outlive it.
class SidebarTest : public testing::MenuTest, protected testing::SidebarValues {
protected:
    /// Built, with the frames after which the selection follows the screens.
    std::unique_ptr<Sidebar::Init> make(std::uint32_t keysToSpin) {
        auto init =
            std::make_unique<Sidebar::Init>(bar, tracker, screen, events, session(keysToSpin), animation, wheelPlaying);
        // Tests that switch screen right after make() count on these six frames having passed.
        // SpinsAndTheKeysBar builds its Init directly and skips them, as it reads only the fill,
        // the text and the dot.
        step(6);
        return init;
    }
    static bool dot(const Handle<RedDotNotification>& mark) { return mark->exclamationMark->node().activeSelf(); }

    static bool selected(const Handle<SidebarTab>& tab) { return tab->node().find("Selected")->activeSelf(); }

    Handle<Sidebar> bar = open<Sidebar>("templates/menus/bars/sidebar");
    RxRef<GameScreenType> screen{GameScreenType::Main};
    RxRef<bool> wheelPlaying{false};
    Sidebar::AddKeysAnimation animation;
};

TEST_F(SidebarTest, EachTabPushesItsEvent) {
    const auto init = make(10);
    using Type = ScreenEvents::SimpleButton::Type;
    const std::vector<std::pair<Handle<SidebarTab>, Type>> table{{bar->battle, Type::Battle},
                                                                 {bar->specialOffer, Type::Shop},
                                                                 {bar->armory, Type::Armory},
                                                                 {bar->chests, Type::WheelOfFortune},
                                                                 {bar->social, Type::Social}};
    for (const auto& [tab, type] : table) {
        handled.clear();
        nextFrame();
        click(Handle<SceneNode>(&tab->node()));
        ASSERT_EQ(handled.size(), 1u);
        EXPECT_EQ(dynamic_cast<const ScreenEvents::SimpleButton&>(*handled[0]).type, type);
    }
}

TEST_F(SidebarTest, OnlyTheActiveScreensTabIsSelectedAndOtherScreensHideTheBar) {
    const auto init = make(10);
    EXPECT_TRUE(selected(bar->battle));
    // No step follows the switch, so the bar has to hide and the tab lose its mark within setValue
    // itself. Settings belongs to none of the tabs.
    screen.setValue(GameScreenType::Settings);
    EXPECT_FALSE(bar->node().activeSelf());
    EXPECT_FALSE(selected(bar->battle));
    screen.setValue(GameScreenType::Shop);
    EXPECT_TRUE(bar->node().activeSelf());
    EXPECT_TRUE(selected(bar->specialOffer));
    for (const auto& tab : {bar->battle, bar->armory, bar->chests, bar->social}) EXPECT_FALSE(selected(tab));
}

TEST_F(SidebarTest, TheTabsFireTheirOwnEventsAsTheSelectionMoves) {
    struct Counted {
        Handle<CountingEvent> active, inactive;
    };
    // Hangs two counters on the tab's own node and enters them in its event lists. The handles
    // returned point to the same components the tab fires, so the counts can be read later on.
    const auto counted = [](const Handle<SidebarTab>& tab) {
        const Counted c{tab->node().addComponent<CountingEvent>(), tab->node().addComponent<CountingEvent>()};
        tab->onActive.push_back(c.active);
        tab->onInActive.push_back(c.inactive);
        return c;
    };
    // Has to come before make(): the first round of inactive events fires while the Init is built
    // or in the frames after it, and counters added later would miss it.
    const auto battle = counted(bar->battle), armory = counted(bar->armory);
    const auto init = make(10);
    // Every tab starts unselected; then the main screen's is selected.
    EXPECT_EQ(armory.inactive->fired, 1);
    EXPECT_EQ(armory.active->fired, 0);
    EXPECT_EQ(battle.inactive->fired, 1);
    // How often the selected tab fires during the first frames is left open, so only a lower bound
    // is checked and the count becomes the baseline for the next step.
    EXPECT_GE(battle.active->fired, 1);
    const int battleActive = battle.active->fired;

    screen.setValue(GameScreenType::Armory);
    EXPECT_EQ(battle.inactive->fired, 2);
    EXPECT_EQ(battle.active->fired, battleActive);
    EXPECT_EQ(armory.active->fired, 1);
    EXPECT_TRUE(selected(bar->armory));
    EXPECT_FALSE(selected(bar->battle));
    // A new size glides to the tab again without unselecting it.
    bar->onRectTransformDimensionsChanged.push(Unit());
    // The second firing comes from the new size, the first from the switch to the armory; the
    // inactive count stays at the 1 from the start.
    EXPECT_EQ(armory.active->fired, 2);
    EXPECT_EQ(armory.inactive->fired, 1);
    EXPECT_TRUE(selected(bar->armory));
}

TEST_F(SidebarTest, SpinsAndTheKeysBar) {
    struct Case {
        std::uint32_t keysToSpin, keys;
        bool adSpin;
        float fill;
        std::string text;
    };
    // Whole spins are the keys divided by keysToSpin and the bar shows the remainder: 25 keys at
    // 10 a spin give the text 2 and a fill of 5/10 = 0.5, while 20 keys leave 0 and an empty bar.
    // Free shows only when no whole spin is there, which is why the case with 25 keys and an ad
    // spin still expects 2.
    for (const auto& c : std::vector<Case>{{10, 0, true, 0, "Free"},
                                           {10, 0, false, 0, ""},
                                           {10, 20, false, 0, "2"},
                                           {10, 25, true, 0.5f, "2"},
                                           {4, 3, false, 0.75f, ""},
                                           // The server's 0 counts no spins and an empty bar, never a division.
                                           {0, 7, false, 0, ""},
                                           {0, 7, true, 0, "Free"}}) {
        // A tracker for this case alone. Disposing it at the end of the round ends what this Init
        // tracked there, before the next case builds another Init on the same bar.
        DisposableTracker own;
        keys.setValue(ChestKeys{c.keys});
        adSpin.setValue(c.adSpin);
        const Sidebar::Init init(bar, own, screen, events, session(c.keysToSpin));
        EXPECT_FLOAT_EQ(bar->barChests->fill(), c.fill) << c.keys << "/" << c.keysToSpin;
        EXPECT_EQ(bar->spinsCountText->text(), c.text) << c.keys << "/" << c.keysToSpin;
        EXPECT_EQ(bar->buttonChestsNotification->exclamationMark->node().activeSelf(), !c.text.empty());
        own.Dispose();
    }
}

// The keys bar fills inside its track's rim, so that a full bar neither stands above the track nor under the label.
TEST_F(SidebarTest, TheKeysBarFillsInsideItsTrack) {
    // Nine of 10 keys is as full as the bar gets here, as a tenth key would count as a spin and
    // leave the bar empty.
    keys.setValue(ChestKeys{9});
    const auto init = make(10);
    ASSERT_FLOAT_EQ(bar->barChests->fill(), 0.9f);
    const auto track = RectTransform::of(bar->barChests->node())->worldCorners();
    const auto fill = RectTransform::of(*bar->barChests->node().find("Fill"))->worldCorners();
    // Clockwise from the lower left: each side of the fill lies inside the track's.
    EXPECT_GT(fill[0].x, track[0].x);
    EXPECT_GT(fill[0].y, track[0].y);
    EXPECT_LT(fill[2].x, track[2].x);
    EXPECT_LT(fill[2].y, track[2].y);
}

// As the wheel screen's own bar: the part of a spin's keys gathered fills the track from its left end.
TEST_F(SidebarTest, TheKeysBarFillsFromTheLeft) {
    keys.setValue(ChestKeys{2});
    const auto init = make(10);
    const auto image = bar->barChests->node().find("Fill")->getComponent<Image>();
    ASSERT_FLOAT_EQ(image->fillAmount(), 0.2f);
    image->mesh();
    const auto drawn = image->meshBounds(), area = image->pixelAdjustedRect();
    EXPECT_FLOAT_EQ(drawn.xMin(), area.xMin());
    EXPECT_NEAR(drawn.xMax(), area.xMin() + 0.2f * area.width, 0.01f);
}

TEST_F(SidebarTest, TheShopDotFollowsFreeOffers) {
    const auto init = make(10);
    EXPECT_FALSE(bar->shopNotification->exclamationMark->node().activeSelf());
    freeOffers.setValue(true);
    EXPECT_TRUE(bar->shopNotification->exclamationMark->node().activeSelf());
}

TEST_F(SidebarTest, TheFrameGlidesToTheSelectedTabAndTheOfferRibbonOpensTheShopAtIt) {
    const auto init = make(10);
    const auto frame = bar->selection;
    const auto target = [](const Handle<SidebarTab>& tab) { return tab->rt()->localPosition().y; };
    EXPECT_TRUE(frame->node().activeSelf());
    step(30);
    EXPECT_FLOAT_EQ(frame->localPosition().y, target(bar->battle));
    screen.setValue(GameScreenType::Armory);
    step(2);
    // Part of the way there, then there.
    EXPECT_NE(frame->localPosition().y, target(bar->armory));
    EXPECT_NE(frame->localPosition().y, target(bar->battle));
    step(30);
    EXPECT_FLOAT_EQ(frame->localPosition().y, target(bar->armory));
    EXPECT_FLOAT_EQ(frame->sizeDelta().y, bar->armory->rt()->sizeDelta().y);

    // Frame by frame back to the battle tab: it eases out, three quarters of the way in half its time or so, and never
    // turns back.
    const float from = frame->localPosition().y, to = target(bar->battle);
    ASSERT_NE(from, to);
    screen.setValue(GameScreenType::Main);
    std::vector<float> shares;
    for (int i = 0; i < 30; ++i) {
        step();
        // Share of the way covered, 0 at the start and 1 at the target whichever way the frame
        // moves: from 300 to 100, a position of 150 gives -150 / -200 = 0.75.
        shares.push_back((frame->localPosition().y - from) / (to - from));
    }
    EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
    EXPECT_FLOAT_EQ(shares.back(), 1);
    // Index of the first recorded frame at or past the share. Index 0 is the state after one step,
    // and 30, the size of the list, comes back when no frame gets that far.
    const auto frames = [&](float share) {
        return std::find_if(shares.begin(), shares.end(), [share](float s) { return s >= share; }) - shares.begin();
    };
    // 250 ms are 15 frames: an ease-out passes three quarters at the middle, a straight glide at frame 11.
    EXPECT_LE(frames(0.75f), 9);
    // The lower bound catches a glide that ends too early, such as a jump straight to the tab,
    // which would give index 0.
    EXPECT_GE(frames(0.999f), 13);

    const auto ribbon = Handle<SceneNode>(&bar->specialOfferClick->node());
    EXPECT_FALSE(ribbon->activeSelf());
    EXPECT_EQ(bar->shopTimer->text(), GameUtils::timerText(refresh.value() - UnixTime::now()));
    offer.setValue(some(SpecialOffer{}));
    EXPECT_TRUE(ribbon->activeSelf());
    EXPECT_FALSE(bar->shopTimer->node().activeSelf());
    nextFrame();
    click(ribbon);
    EXPECT_EQ(handledTexts(), std::vector<std::string>{"GoToShop(scrollTo: SpecialOffer)"});
}

TEST_F(SidebarTest, TheArmoryAndSocialDotsAndTheTwoTutorials) {
    const auto init = make(10);
    EXPECT_FALSE(dot(bar->buttonArmoryNotification));
    weaponDot2.setValue(true);
    EXPECT_TRUE(dot(bar->buttonArmoryNotification));
    friendRequests.setValue(true);
    EXPECT_TRUE(dot(bar->buttonSocialNotification));

    // The wheel tutorial waits for the feedback that is still due.
    wheelTutorial.setValue(true);
    EXPECT_FALSE(bar->goToWheelOfFortuneTutorial->node().activeSelf());
    feedbackAsked.setValue(true);
    EXPECT_TRUE(bar->goToWheelOfFortuneTutorial->node().activeSelf());
    click(Handle<SceneNode>(&bar->goToWheelOfFortuneTutorial->clickReceiver->node()));
    EXPECT_EQ(activeTutorial.value(), some(UiTutorial(SpinWheelOfFortuneTutorial{})));
    // The armory tutorial waits while the wheel turns.
    wheelPlaying.setValue(true);
    researchTutorial.setValue(true);
    EXPECT_FALSE(bar->goToArmoryTutorial->node().activeSelf());
    wheelPlaying.setValue(false);
    EXPECT_TRUE(bar->goToArmoryTutorial->node().activeSelf());
    nextFrame();
    click(Handle<SceneNode>(&bar->goToArmoryTutorial->clickReceiver->node()));
    EXPECT_EQ(activeTutorial.value(), some(UiTutorial(ResearchTalentTutorial{})));
}

// The side bar's tabs and the top bar's balances answer a held press with a look of their own, as every button does.
TEST_F(SidebarTest, EachTabAndBalanceLooksPressedWhileHeld) {
    // No Init is built in this test, so the pressed look has to come from the templates
    // themselves.
    const auto canvas = spawn("{Canvas: , CanvasScaler: {referenceResolution: [1920, 1080], match: 1}}");
    const auto side = instantiate(Resources::require<SceneNode>("templates/menus/bars/sidebar"), canvas);
    const auto top = instantiate(Resources::require<SceneNode>("templates/menus/bars/top_bar"), canvas);
    // The drop-down's own runtime part keeps its closed overlay out of the pointer's way.
    top->find("Menu")->setActive(false);
    const auto tints = [](Handle<SceneNode> control) {
        std::vector<Color> seen;
        for (const auto& graphic : control->getComponentsInChildren<Graphic>()) seen.push_back(graphic->tint());
        return seen;
    };
    std::vector<std::string> paths;
    for (const char* tab : {"Shop", "Armory", "Chests", "Social", "Battle"}) paths.push_back(format("Tabs/{0}", tab));
    for (const char* balance : {"Soft", "Hard", "Research", "Skin", "Doublers"})
        paths.push_back(format("Bar/Balances/{0}", balance));
    for (const auto& path : paths) {
        SCOPED_TRACE(path);
        const auto control = (path.starts_with("Tabs") ? side : top)->find(path);
        ASSERT_TRUE(control);
        // Brings the layout up to date before the corners are read, or the pointer could be sent
        // to a place the control has since left.
        Layout::rebuildNow(*canvas->getComponent<RectTransform>());
        const auto corners = control->getComponent<RectTransform>()->worldCorners();
        InputFeed::mouseMove({(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2});
        step(1);
        // Taken with the pointer already over the control, so the difference found below comes
        // from the press and not from hovering.
        const auto hovered = tints(control);
        InputFeed::key(KeyCode::Mouse0, true);
        step(1);
        EXPECT_NE(tints(control), hovered) << "held";
        InputFeed::key(KeyCode::Mouse0, false);
        step(1);
        EXPECT_EQ(tints(control), hovered) << "let go";
    }
}

TEST_F(SidebarTest, TheKeysAnimationCountsAlongAndStopsWhenTheMainScreenIsLeft) {
    const auto init = make(4);
    const auto label = SceneNode::create("Pool")->addComponent<TokenPoolDisplay>();
    label->poolText = bar->spinsCountText;
    label->poolTextTemplate = "{0}/{1}";
    animation.toGiveText = label;
    // make() ran while toGiveText was still unset, hence a second Init built from the completed
    // animation.
    const auto second = std::make_unique<Sidebar::Init>(bar, tracker, screen, events, session(4), animation);
    bool inMain = true;
    const auto done = second->playAddKeysAnimation(6, 1, 8, 6, [&] { return inMain; });
    EXPECT_EQ(bar->spinsCountText->text(), "8/10");
    step(5);
    EXPECT_FALSE(done.isCompleted());
    // The callback reads inMain by reference, so the running animation sees the change and has two
    // frames to complete.
    inMain = false;
    step(2);
    EXPECT_TRUE(done.isCompleted());

    // Keys fly while the main screen shows and no match was found.
    const auto matched =
        some(MatchmakingState{0, MatchmakingCase::Any{MatchmakingCase::IMatched{MatchmakingCase::MatchedOffline{}}}});
    EXPECT_TRUE(Sidebar::Init::stillInMainScreen(some(GameScreenType::Main), None));
    EXPECT_FALSE(Sidebar::Init::stillInMainScreen(some(GameScreenType::Main), matched));
    EXPECT_FALSE(Sidebar::Init::stillInMainScreen(some(GameScreenType::Shop), None));
    EXPECT_FALSE(Sidebar::Init::stillInMainScreen(None, None));

    // From the screen controller, once: the pool label starts at the pool's keys, not at the spin keys.
    const auto root = std::make_shared<LoadingScreen::Init>(open<LoadingScreen>("templates/menus/screens/loading"));
    GameScreenController controller(root, nullptr);
    keys.setValue(ChestKeys{1});
    pool.setValue(ChestKeys{7});
    controller.setPendingKeysToChestAnimation({ChestKeys{6}, ChestKeys{6}});
    second->playPendingAddKeysAnimation(controller, RxVal<Option<GameScreenType>>::constant(some(GameScreenType::Main)),
                                        RxVal<Option<MatchmakingState>>::constant(None));
    EXPECT_EQ(bar->spinsCountText->text(), "7/10");
    // Playing takes the pending animation out of the controller, so it can't play a second time.
    EXPECT_EQ(controller.maybePendingKeysToChestAnimation().value(), None);
}

} // namespace
} // namespace menus
