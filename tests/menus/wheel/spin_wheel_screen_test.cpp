/*
 * Checks the wheel screen through its Init: first the table of positions a spin runs through, then
 * whole spins on a screen opened from its template. The fixture holds the game state, keys and ad
 * flag in cells and hands them to the Init that `make` builds. Spin tests start a spin, step
 * frames until the screen shows what they wait for, press its buttons and compare the counters. A
 * spin's callback reports its end and whether the reward was doubled.
 */
#include "menus/wheel/spin_wheel_screen.h"

#include "../../online/records/login_reply.h"
#include "../support/menu_test.h"
#include "core/json/config.h"
#include "platform/engine/ui/tools/shown_controls.h"
#include "progression/data/database/kestrum_db.h"

namespace menus {
namespace {

using Init = SpinWheelScreen::Init;

TEST(SpinWheelStepTableTest, EndsOnTheResultOneStepAFrameAtConstantSpeed) {
    // At one position a frame, 80 frames pass 80 positions, ten rounds of 8. The table holds the
    // start as well, hence 81 entries, and it both starts and ends on 3.
    const auto table = Init::stepTable(3, 80, AnimationCurve::constant(1));
    ASSERT_EQ(table.size(), 81u);
    EXPECT_EQ(table.back(), 3);
    for (std::size_t i = 1; i < table.size(); ++i) EXPECT_EQ((table[i - 1] + 1) % 8, table[i]) << i;
    EXPECT_EQ(table.front(), 3) << "ten full turns";
    EXPECT_EQ(Init::stepTable(5, 0, AnimationCurve::constant(1)), std::vector<std::int32_t>{5}) << "no frames";
    // Below one position a frame, neighbours repeat.
    const auto slow = Init::stepTable(0, 10, AnimationCurve::constant(0.25f));
    EXPECT_EQ(slow.back(), 0);
    for (const auto position : slow) EXPECT_TRUE(position >= 0 && position < 8);
    // The entry before the last lies a quarter position before 0 and counts as 7: positions round
    // down and then wrap. Cutting toward zero would give 0 here, and a bare remainder -1.
    EXPECT_EQ(slow[slow.size() - 2], 7);
}

class SpinWheelScreenTest : public testing::MenuTest {
protected:
    SpinWheelScreenTest() {
        KestrumDB::Init();
        const auto login = Config::parseJson(fixtures::loginReply()).rightOrThrow();
        state.setValue(login.get("state", GameState::parser(MMR{1300})));
        // The base of the soft currency sums below: 100 and 150 make 250, and 400 when doubled.
        state.value()->user()->softCurrency = 100;
        // These replace what the template sets. With them a spin and its overlay have to end
        // within the 600 frames that `runUntil` allows by default.
        screen->duration = {qel::lib::Duration(200), qel::lib::Duration(200)};
        screen->blinkTimes = 1;
        screen->overrideParticlesCount = some(std::int32_t{3});
    }

    /// By default only soft currency flies to its counter.
    std::unique_ptr<Init> make(ChestKeys keysToSpin = ChestKeys{10}, Option<SpinWheelScreensData> kinds = None) {
        using T = WofRewardType;
        // Tests pick rewards by their place here, so the order matters: index 0 is the 150 soft
        // currency behind the expected sums, and index 1 the 2 research tokens that the item test
        // reads.
        const Same8<WofReward> rewards{{T::SoftCurrency, 150}, {T::ResearchToken, 2},  {T::Doubler, 1},
                                       {T::SkinToken, 3},      {T::SoftCurrency, 400}, {T::ResearchToken, 5},
                                       {T::SkinToken, 8},      {T::SoftCurrency, 1000}};
        const SpinWheelScreensData data = kinds.isSome() ? kinds.get() : SpinWheelScreensData{kind("Soft"), {}, {}, {}};
        // Each call builds a new Init on the same screen, tracker and event queue, so a test that
        // calls it more than once finds the screen as the last one left it.
        return std::make_unique<Init>(
            screen, tracker, events,
            SpinWheelSession{state, keys, keysToSpin, rewards, RxVal<bool>::constant(true), adAvailable,
                             RxVal<Option<SpinWheelOfFortuneTutorial>>::constant(None),
                             RxRef<Option<UiTutorial>>(None)},
            data, seenSpins, *GameConfigAsset::instance());
    }
    Handle<SceneNode> root() const { return Handle<SceneNode>(&screen->node()); }
    /// The counter of what the player owns of "Soft", "Research", "Doublers" or "Skin".
    Handle<Text> counter(std::string_view name) const {
        return root()->find(format("Owned/{0}/Amount", name))->getComponent<Text>();
    }
    /// A kind of reward whose tokens fly to its counter.
    SpinWheelScreensData::Kind kind(std::string_view name) const {
        const auto owned = counter(name);
        game::TokenParticle particle;
        particle.endPosition = Handle<RectTransform>(RectTransform::of(owned->node()));
        // Both corners are the counter's own rectangle, so the tokens have one place to fly to and
        // not an area.
        particle.endPositionAreaOtherCorner = particle.endPosition;
        return {some(particle), owned};
    }
    // Checks `done` before each frame of 1/30 s; 600 frames are 20 s. It returns without a word
    // when the frames run out, so callers assert afterwards what they waited for.
    void runUntil(const std::function<bool()>& done, int frames = 600) {
        for (int i = 0; i < frames && !done(); ++i) step(1, 1 / 30.f);
    }

    // Members are initialised before the constructor's body runs, which already writes to `screen`
    // and `state`.
    Handle<SpinWheelScreen> screen = open<SpinWheelScreen>("templates/menus/wheel/spin_wheel_screen");
    RxRef<std::shared_ptr<GameState>> state{nullptr, [](const auto&, const auto&) { return false; }};
    RxRef<ChestKeys> keys{ChestKeys{25}};
    RxRef<bool> adAvailable{true};
    RxRef<std::uint32_t> seenSpins{0};
    DisposableTracker tracker;
};

TEST_F(SpinWheelScreenTest, KeysFillTheBarCountSpinsAndLeavingRemembersThem) {
    const auto shown = make();
    // 25 keys at 10 a spin are two spins, with 5 keys left over for the bar.
    EXPECT_EQ(screen->bar->text().text(), "5/10");
    EXPECT_EQ(screen->spinCountText->text(), "2");
    shown->onLeave();
    EXPECT_EQ(seenSpins.value(), 2u);

    // A price of zero must not be divided by: no spin is counted, the bar shows all 25 keys over
    // 0, and the button is dimmed to half.
    const auto none = make(ChestKeys{0});
    EXPECT_EQ(screen->spinCountText->text(), "0");
    EXPECT_EQ(screen->bar->text().text(), "25/0");
    EXPECT_EQ(screen->spinButtonCanvasGroup->alpha(), 0.5f) << "CantSpin";
}

TEST_F(SpinWheelScreenTest, LeavingAfterAFailedRequestLetsEventsThroughAgain) {
    const auto shown = make();
    shown->setServerHandlingStarted();
    nextFrame();
    EXPECT_FALSE(events.push(ScreenEvents::Back::instance)) << "blocked while the request is out";
    // True tells the caller that back was dealt with, so nothing else acts on it, although no
    // event went out.
    EXPECT_TRUE(shown->handleBack());
    EXPECT_TRUE(handled.empty()) << "back does nothing while a spin is requested";
    // The request failed: the error screen replaces the wheel.
    shown->onLeave();
    // No spin ever began here, only the request, so leaving alone has to clear the spinning flag
    // and lift the block on events.
    EXPECT_FALSE(shown->isSpinning().value());
    nextFrame();
    EXPECT_TRUE(events.push(ScreenEvents::Back::instance));
    nextFrame();
    EXPECT_TRUE(shown->handleBack());
    EXPECT_EQ(screenEventText(*handled.back()), "ScreenEvent+SimpleButton");
}

TEST_F(SpinWheelScreenTest, ASpinLandsOnTheResultAndADoubledRewardIsCountedTwice) {
    const auto shown = make();
    Option<bool> done;
    shown->setServerHandlingStarted();
    // The flag in the middle is what offers doubling, and the x2 button expected below depends on
    // it. The callback stores its answer in an Option, so that "not told yet" differs from "told
    // false".
    shown->spin({Same8<>::Index::_0, true, EventCallback<bool>([&](bool doubled) { done = some(doubled); })});
    runUntil([&] {
        const auto now = shown->visualsStateOverride().value();
        return now && now.get().currentState == SpinWheelScreen::State::Result;
    });
    ASSERT_TRUE(shown->visualsStateOverride().value().isSome());
    EXPECT_EQ(shown->visualsStateOverride().value().get().currentIndex, 0);
    // A result at 0 lights dots 0 and 7, a pair that wraps round the end of the ring, while dot 1
    // stays dark.
    EXPECT_EQ(screen->dots[0]->color(), screen->dotActive);
    EXPECT_EQ(screen->dots[7]->color(), screen->dotActive);
    EXPECT_EQ(screen->dots[1]->color(), screen->dotInactive);
    runUntil([&] { return screen->overlayRewardCount->node().activeInHierarchy(); });
    EXPECT_TRUE(screen->confirmX2Button->activeSelf());
    // A press elsewhere, refused while the reward waits, is answered by the line under the buttons.
    ASSERT_TRUE(screen->collectFirstHint);
    EXPECT_FALSE(screen->collectFirstHint->activeInHierarchy());
    EXPECT_FALSE(events.push(toEvent(ScreenEvents::SimpleButton::Type::Armory)));
    EXPECT_TRUE(screen->collectFirstHint->activeInHierarchy());

    // A refused push keeps both buttons; an accepted one hides them and waits for the doubling.
    waiting.setValue(true);
    nextFrame();
    click(screen->confirmX2Button);
    EXPECT_TRUE(screen->confirmButton->activeSelf());
    EXPECT_TRUE(screen->confirmX2Button->activeSelf());
    waiting.setValue(false);
    nextFrame();
    click(screen->confirmX2Button);
    // One event in all: neither the press elsewhere nor the refused press on x2 reached the
    // handler.
    ASSERT_EQ(handled.size(), 1u);
    EXPECT_FALSE(screen->confirmButton->activeSelf());
    EXPECT_FALSE(screen->collectFirstHint->activeSelf()) << "gone with the buttons";
    EXPECT_FALSE(screen->confirmX2Button->activeSelf());
    shown->rewardDoubled();
    // The overlay shows the doubled amount before its tokens fly.
    bool doubledShown = false;
    // The 300 is shown only in passing, so the condition looks at the text on every frame and
    // remembers having seen it; a look after the loop could come too late.
    runUntil([&] {
        doubledShown = doubledShown || screen->overlayRewardCount->text() == "300";
        return done.isSome();
    });
    EXPECT_TRUE(doubledShown);
    ASSERT_EQ(done, some(true));
    EXPECT_EQ(root()->find("Owned/Soft/Amount")->getComponent<Text>()->text(), "400") << "100 owned and 150 twice";
    // The callback may come before the screen has finished, so the flag is waited for separately.
    runUntil([&] { return !shown->isSpinning().value(); });
    EXPECT_FALSE(shown->isSpinning().value());
    nextFrame();
    EXPECT_TRUE(events.push(ScreenEvents::Back::instance));
}

TEST_F(SpinWheelScreenTest, EachKindOfRewardShowsItsPictureAndCountsOnItsOwnCounter) {
    // Owned counts apart, so that a reward counted from another kind's count shows.
    auto& user = *state.value()->user();
    // With 100 soft currency from the fixture the four bases differ: 2 research tokens on 20 give
    // 22, but counted from soft currency they would give 102.
    user.researchTokens = 20;
    user.doublers = 3;
    user.skinTokens = 40;
    const SpinWheelScreensData kinds{kind("Soft"), kind("Research"), kind("Doublers"), kind("Skin")};
    const auto& config = *GameConfigAsset::instance();
    struct Case {
        Same8<>::Index index;
        std::string_view counter;
        Handle<Sprite> picture;
        std::string total;
    };
    // The wheel's first four rewards: 150 soft currency, 2 research tokens, a doubler and 3 skin tokens.
    const std::vector<Case> cases{{Same8<>::Index::_0, "Soft", config.softCurrencyIcon, "250"},
                                  {Same8<>::Index::_1, "Research", config.researchTokenIcon, "22"},
                                  {Same8<>::Index::_2, "Doublers", config.doublersIcon, "4"},
                                  {Same8<>::Index::_3, "Skin", config.skinTokenIcon, "43"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.counter));
        // The Init is new in each round but the screen is shared, so a fade or picture left by the
        // last card would show in this one.
        const auto shown = make(ChestKeys{10}, some(kinds));
        Option<bool> done;
        shown->spin({c.index, false, EventCallback<bool>([&](bool doubled) { done = some(doubled); })});
        runUntil([&] { return screen->overlayRewardCount->node().activeInHierarchy(); });
        // Without this, a picture missing from the config would equal an empty sprite and the
        // comparison would pass.
        ASSERT_TRUE(c.picture);
        EXPECT_EQ(screen->overlayImage->sprite(), c.picture);
        // Each card's amount is drawn, not only the first's: the card that went before faded it out.
        step(20, 1 / 30.f);
        EXPECT_GT(kestrum::drawnAlpha(*screen->overlayRewardCount), 0.99f);
        EXPECT_GT(kestrum::drawnAlpha(*root()->find("Overlay/Shade")->getComponent<Image>()), 0.5f);
        nextFrame();
        click(screen->confirmButton);
        runUntil([&] { return done.isSome(); });
        ASSERT_EQ(done, some(false));
        EXPECT_EQ(counter(c.counter)->text(), c.total);
    }
}

TEST_F(SpinWheelScreenTest, TheRewardCountsOnFromWhatIsOwnedOnceItIsShownNotWhenTheSpinBegan) {
    const auto shown = make();
    Option<bool> done;
    shown->spin({Same8<>::Index::_0, false, EventCallback<bool>([&](bool doubled) { done = some(doubled); })});
    step(2, 1 / 30.f);
    // Soft currency comes in while the highlight still runs, as another screen's reward that ended meanwhile.
    state.value()->user()->softCurrency = 700;
    // The base must be read no earlier than the change above: 700 and 150 make 850, where a base
    // taken at the start of the spin would give 250.
    runUntil([&] { return screen->overlayRewardCount->node().activeInHierarchy(); });
    nextFrame();
    click(screen->confirmButton);
    runUntil([&] { return done.isSome(); });
    ASSERT_EQ(done, some(false));
    EXPECT_EQ(counter("Soft")->text(), "850") << "700 owned and 150 won";
}

TEST_F(SpinWheelScreenTest, LeavingMidSpinEndsItUndoubled) {
    const auto shown = make();
    Option<bool> done;
    shown->spin({Same8<>::Index::_3, true, EventCallback<bool>([&](bool doubled) { done = some(doubled); })});
    step(2, 1 / 30.f);
    EXPECT_TRUE(shown->isSpinning().value());
    shown->onLeave();
    // The callback has been told by the time `onLeave` returns, with no frame in between, and gets
    // false although doubling was on offer.
    EXPECT_EQ(done, some(false));
    EXPECT_FALSE(shown->isSpinning().value());
    step(3, 1 / 30.f);
    EXPECT_EQ(done, some(false)) << "told once";
}

TEST_F(SpinWheelScreenTest, ItemsShowTheirRewardAndStates) {
    const auto shown = make();
    const auto& item = *screen->items[1];
    EXPECT_TRUE(item.researchToken->activeSelf());
    EXPECT_FALSE(item.softCurrency->activeSelf());
    EXPECT_EQ(item.text->text(), "2");
    item.setState(WheelItem::State::Inactive);
    EXPECT_FLOAT_EQ(item.canvasGroup->alpha(), item.alphaWhenInactive);
    EXPECT_TRUE(item.backgroundInactive->activeSelf());
    EXPECT_FALSE(item.backgroundNormal->activeSelf());
    // A number that is no kind of reward has to throw instead of leaving the item without a
    // picture.
    EXPECT_THROW(item.setItem(static_cast<WofRewardType>(9), 1), ArgumentOutOfRangeException);
}

} // namespace
} // namespace menus
