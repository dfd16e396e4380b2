/*
 * Runs menu widgets whose behaviour unfolds over events and frames: a tutorial button that holds
 * back other presses, the matchmaking counter, a scroll view with tabs and a slideshow. Each test
 * takes its nodes from a template or from scene text, connects the widget, then clicks or steps
 * frames and reads the nodes back. Subscriptions hang on the fixture's tracker, and events pass
 * through the queue whose block the tutorial button switches. Frame counts rest on 60 frames a
 * second, the default of `step`.
 */
#include <algorithm>
#include <deque>

#include "menus/widgets/matchmaking_state_display.h"
#include "menus/widgets/slideshow.h"
#include "menus/widgets/tabs.h"
#include "menus/widgets/tutorial_click_button.h"
#include "platform/engine/ui/graphics/canvas.h"
#include "support/menu_test.h"
#include "support/real_click.h"
#include "toolkit/nodes/ui_exts.h"

namespace menus {
namespace {

using ::testing::ElementsAre;
using Type = ScreenEvents::SimpleButton::Type;

class TutorialButtonTest : public testing::MenuTest {
protected:
    // Static, since it runs while the fixture's members are still being initialised and must not
    // touch them.
    static Handle<UiTutorialClickButton> highlight(Handle<SceneNode> parent) {
        const auto node =
            instantiate(Resources::require<SceneNode>("templates/menus/widgets/tutorial_highlight"), parent);
        return node->getComponent<UiTutorialClickButton>();
    }

    // Has to stand before `button`: members are initialised in the order of declaration, and the
    // button is hung under this canvas.
    Handle<SceneNode> canvas = instantiate(Resources::require<SceneNode>("templates/menus/widgets/gallery"));
    Handle<UiTutorialClickButton> button = highlight(canvas);
};

TEST_F(TutorialButtonTest, WhileShownOnlyItsOwnEventGetsThroughAndThenItCloses) {
    std::vector<std::string> order;
    // Left holds an event that the button pushes when clicked; Right, used further down, holds a
    // function that it calls instead.
    UiTutorialClickButton::Init init(button, Either<ScreenEventPtr, std::function<void()>>::Left(toEvent(Type::Shop)),
                                     tracker, events);
    // The number of handled events is written down inside the callback, so "closed after 1" shows
    // that the event was handled before closing was announced.
    init.onClose().subscribe(tracker, [&](Unit) { order.push_back("closed after " + toText(handled.size())); });
    // Building the Init is enough to hide the button; it appears with `show`.
    EXPECT_FALSE(button->node().activeSelf());
    init.show();
    EXPECT_FALSE(events.push(toEvent(Type::Armory)));
    click(button->clickReceiver->node());
    EXPECT_FALSE(button->node().activeSelf());
    EXPECT_THAT(order, ElementsAre("closed after 1"));
    ASSERT_EQ(handled.size(), 1u);
    EXPECT_EQ(dynamic_cast<const ScreenEvents::SimpleButton&>(*handled[0]).type, Type::Shop);
    nextFrame();
    EXPECT_TRUE(events.push(toEvent(Type::Armory)));
    // Later clicks do nothing.
    button->node().setActive(true);
    // The node is made active by hand, without `show`, so the click does reach the receiver; the
    // Init has closed once and must not announce it again.
    click(button->clickReceiver->node());
    EXPECT_EQ(order.size(), 1u);
}

TEST_F(TutorialButtonTest, APressItHoldsBackIsAnsweredByItsHintForAWhile) {
    UiTutorialClickButton::Init init(button, Either<ScreenEventPtr, std::function<void()>>::Left(toEvent(Type::Shop)),
                                     tracker, events);
    ASSERT_TRUE(button->refusedHint);
    init.show();
    EXPECT_FALSE(button->refusedHintShows());
    EXPECT_FALSE(events.push(toEvent(Type::Armory)));
    EXPECT_TRUE(button->refusedHintShows());
    const auto text = button->refusedHint->getComponentInChildren<Text>(true);
    ASSERT_TRUE(text);
    EXPECT_THAT(text->text(), ::testing::HasSubstr("glowing button"));
    // Another refused press keeps it up for its whole time again.
    step(60, button->refusedHintSeconds / 120);
    // A frame here is 1/120 of the hint's time, so this second refusal comes at the half and
    // starts the time anew.
    EXPECT_FALSE(events.push(toEvent(Type::Armory)));
    // Now 150/120 have passed since the first refusal but only 90/120 since the second, so the
    // hint still shows. The 40 frames after it make 130/120, and it is gone.
    step(90, button->refusedHintSeconds / 120);
    EXPECT_TRUE(button->refusedHintShows());
    step(40, button->refusedHintSeconds / 120);
    EXPECT_FALSE(button->refusedHintShows());
    // Its own press closes it with the hint, and later presses elsewhere pass without one.
    EXPECT_FALSE(events.push(toEvent(Type::Armory)));
    click(button->clickReceiver->node());
    EXPECT_FALSE(button->refusedHintShows());
    nextFrame();
    EXPECT_TRUE(events.push(toEvent(Type::Armory)));
    EXPECT_FALSE(button->refusedHintShows());
}

TEST_F(TutorialButtonTest, HidingFromOutsideReleasesTheBlockWithoutClosing) {
    int closes = 0, runs = 0;
    UiTutorialClickButton::Init init(button, Either<ScreenEventPtr, std::function<void()>>::Right([&runs] { ++runs; }),
                                     tracker, events);
    init.onClose().subscribe(tracker, [&](Unit) { ++closes; });
    init.show();
    EXPECT_TRUE(events.blockEvents.activated().value());
    // Deactivating the node lifts the block at once, with no frame in between, and counts neither
    // as a click nor as a close: both counters stay at 0.
    button->node().setActive(false);
    EXPECT_FALSE(events.blockEvents.activated().value());
    EXPECT_TRUE(events.push(toEvent(Type::Armory)));
    EXPECT_EQ(closes, 0);
    EXPECT_EQ(runs, 0);
}

TEST_F(TutorialButtonTest, OneClickReachesEveryPartOnTheComponent) {
    int first = 0, second = 0;
    UiTutorialClickButton::Init a(button, Either<ScreenEventPtr, std::function<void()>>::Right([&] { ++first; }),
                                  tracker, events);
    UiTutorialClickButton::Init b(button, Either<ScreenEventPtr, std::function<void()>>::Right([&] { ++second; }),
                                  tracker, events);
    // Only `b` is shown, yet the click runs the functions of both: every Init on one component
    // listens to the same receiver, whichever of them called `show`.
    b.show();
    click(button->clickReceiver->node());
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

class MatchmakingDisplayTest : public testing::MenuTest {
protected:
    Handle<MatchmakingStateDisplay> display =
        instantiate(Resources::require<SceneNode>("templates/menus/widgets/gallery"))
            ->find("Indicator")
            ->getComponent<MatchmakingStateDisplay>();
};

TEST_F(MatchmakingDisplayTest, TheCounterWritesMinutesAndSeconds) {
    using Progress = MatchmakingStateDisplay::ProgressTime;
    // 83 s are 1 x 60 + 23, written 1:23. Without an estimate the ETA is left out, while an
    // estimate of 0 is still written. Minutes do not roll over into hours, so 3600 s read 60:00,
    // and seconds are padded to two digits, as in 2:05 for 125.
    const std::vector<std::pair<Progress, std::string>> cases{
        {{83, None}, "Searching... 1:23"},
        {{5, some(std::int32_t{0})}, "Searching... 0:05 ETA 0:00"},
        {{3600, some(std::int32_t{125})}, "Searching... 60:00 ETA 2:05"},
    };
    for (const auto& [progress, text] : cases) {
        std::string out;
        matchmakingCounterText(out, *display, progress);
        EXPECT_EQ(out, text);
    }
}

TEST_F(MatchmakingDisplayTest, ThePanelSlidesInWithProgressAndOutWithout) {
    MatchmakingStateDisplay::Init init(display, tracker);
    EXPECT_FALSE(display->visuals->node().activeSelf());
    init.updateState(some(MatchmakingStateDisplay::ProgressTime{61, None}));
    // One frame is enough for the panel to be active and to count as visible, though it has yet to
    // slide to its place.
    step(1);
    EXPECT_TRUE(display->visuals->node().activeSelf());
    EXPECT_TRUE(init.isVisible().value());
    step(60);
    EXPECT_EQ(display->visuals->anchoredPosition(), Vector2::zero);
    EXPECT_EQ(display->text->text(), "Searching... 1:01");
    init.updateState(None);
    step(60);
    EXPECT_FALSE(display->visuals->node().activeSelf());
    EXPECT_FALSE(init.isVisible().value());
    // The last count stays written while the panel slides out, so the player does not see it go
    // blank on the way.
    EXPECT_EQ(display->text->text(), "Searching... 1:01");
}

class MatchmakingPressTest : public testing::MenuTest {};

// In the menu the counter hangs over the top bar's balances: hidden, a press there passes it by.
TEST_F(MatchmakingPressTest, OnlyTheShownCounterTakesThePress) {
    // A press is aimed at a point on the screen, so the counter needs a canvas that gives it a
    // real place and size.
    const auto canvas = spawn("{Canvas: , CanvasScaler: {referenceResolution: [1920, 1080], match: 1}}");
    const auto counter =
        instantiate(Resources::require<SceneNode>("templates/menus/widgets/matchmaking_indicator"), canvas)
            ->getComponent<MatchmakingStateDisplay>();
    MatchmakingStateDisplay::Init init(counter, tracker);
    int clicks = 0;
    // The subscription is on the counter's own node while the press below is aimed at its panel,
    // so a click on a child has to rise to the counter.
    UIExts::uiClick(Handle<SceneComponent>(counter)).subscribe(tracker, [&clicks](Unit) { ++clicks; });
    // The raycast gives what a press at the point would hit. It counts as the counter when it is
    // that node or anything beneath it, and no hit at all counts as a miss.
    const auto reached = [&](Vector2 point) {
        const auto hit = Canvas::raycast(point);
        return hit && (&hit->node() == &counter->node() || hit->node().isChildOf(counter->node()));
    };

    const auto hidden = testing::pressAndRelease(Handle<SceneNode>(&counter->node()));
    EXPECT_FALSE(reached(hidden));
    EXPECT_EQ(clicks, 0) << "hidden";

    init.updateState(some(MatchmakingStateDisplay::ProgressTime{5, None}));
    step(60);
    // Aimed at the panel and not at the counter's root, because the panel is the part that slides
    // and may lie elsewhere than the root.
    const auto shown = testing::pressAndRelease(Handle<SceneNode>(&counter->visuals->node()));
    EXPECT_TRUE(reached(shown));
    EXPECT_EQ(clicks, 1) << "shown, a press on it goes back to the main screen";

    init.updateState(None);
    step(60);
    testing::pressAndRelease(Handle<SceneNode>(&counter->node()));
    EXPECT_EQ(clicks, 1) << "slid out again";
}

class ScrollWithTabsTest : public testing::MenuTest {
protected:
    ScrollWithTabsTest() {
        // The view is 400 high and the content 2000, so it can scroll by 1600, enough to bring
        // even C, which starts at 1200, to the top edge. Inertia and elasticity are off, so
        // nothing but the glide and the tests moves the content.
        const auto root = spawn(R"(
Canvas:
CanvasScaler: {referenceResolution: [1000, 1000]}
children:
  View:
    size: [400, 400]
    HitArea:
    RectClip:
    ScrollView: {content: Content, inertia: false, elastic: false}
    ScrollWithTabs: {_scrollRect: .:ScrollView, _scrollDuration: 0.2, _scrollEase: Linear}
    children:
      Content:
        anchor: TopEdge
        pivot: Top
        size: [0, 2000]
        children:
          A: {anchor: Top, pivot: Top, size: [400, 500], position: [0, 0]}
          B: {anchor: Top, pivot: Top, size: [400, 500], position: [0, -600]}
          C: {anchor: Top, pivot: Top, size: [400, 500], position: [0, -1200]}
)");
        scroll = root->find("View")->getComponent<ScrollWithTabs>();
        for (const char* name : {"A", "B", "C"}) {
            const auto section = root->find(std::string("View/Content/") + name)->getComponent<RectTransform>();
            clicks.emplace_back();
            // Logs each change as the tab's name with + or -, which lets the tests check the order
            // of changes across tabs. The name is copied into the lambda, which outlives this
            // loop.
            tabs.push_back({[section] { return section; },
                            [this, name = std::string(name)](bool on) { states.push_back(name + (on ? "+" : "-")); },
                            clicks.back()});
        }
    }

    Handle<ScrollWithTabs> scroll;
    // A deque leaves its elements in place when it grows at the end, so a reference to an earlier
    // subject stays good while the loop adds more.
    std::deque<Subject<Unit>> clicks;
    std::vector<ScrollWithTabs::InitTab> tabs;
    std::vector<std::string> states;
};

TEST_F(ScrollWithTabsTest, AClickGlidesAndTheNearestSectionsTabBecomesActive) {
    scroll->init(tracker, tabs);
    // Every tab is first told that it is off, then the nearest one, A at scroll 0, that it is on.
    EXPECT_THAT(states, ElementsAre("A-", "B-", "C-", "A+"));
    states.clear();
    clicks[2].push(Unit());
    step(30);
    EXPECT_FLOAT_EQ(scroll->scrollRect->content->localPosition().y, 1200);
    ASSERT_FALSE(states.empty());
    // The glide passes B's place at 600 on its way to 1200, so B may become active for a while;
    // only the last change is certain.
    EXPECT_EQ(states.back(), "C+");
    // Half way between A and B the earlier one wins.
    states.clear();
    auto position = scroll->scrollRect->content->localPosition();
    position.y = 300;
    scroll->scrollRect->content->setLocalPosition(position);
    step(1);
    // The tab that loses is told before the one that gains, and B, which is just as near, is not
    // told at all.
    EXPECT_THAT(states, ElementsAre("C-", "A+"));
}

// With an offset, the glide stops short of each section by it and the nearest section counts with it; the glide
// eases out, and a second click takes over from where the first has brought the content.
TEST_F(ScrollWithTabsTest, AGlideKeepsTheOffsetEasesOutAndASecondClickTakesOver) {
    scroll->scrollOffset = 50;
    scroll->scrollEase = SimpleSerializedEase::QuadOut;
    scroll->init(tracker, tabs);
    const auto y = [&] { return scroll->scrollRect->content->localPosition().y; };
    clicks[1].push(Unit());
    // 0.2 s are 12 frames: an ease-out passes three quarters of the way at the middle, a straight glide at frame 9.
    std::vector<float> shares;
    for (int i = 0; i < 20; ++i) {
        step();
        // As a share of the way to B, whose place is its 600 less the offset of 50.
        shares.push_back(y() / 550);
    }
    EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
    EXPECT_FLOAT_EQ(y(), 550);
    // Quadratic ease-out has covered 1 - 0.5 x 0.5 = 0.75 at the 6th frame, index 5. A straight
    // glide gets there at the 9th, index 8, so a limit of 7 tells them apart and leaves room for a
    // frame or two.
    EXPECT_LE(std::find_if(shares.begin(), shares.end(), [](float s) { return s >= 0.75f; }) - shares.begin(), 7);
    EXPECT_EQ(states.back(), "B+");
    // Nearer to B's place than to A's, counting the offset.
    auto position = scroll->scrollRect->content->localPosition();
    // Less the offset, A's place is -50 and B's 550, so 260 is 310 from A and 290 from B. Without
    // the offset it would be 260 from A and 340 from B, and A would win.
    position.y = 260;
    scroll->scrollRect->content->setLocalPosition(position);
    step(1);
    EXPECT_EQ(states.back(), "B+");

    // Toward C, then back to B before C is reached: from then on the content only moves toward B, and stays there.
    clicks[2].push(Unit());
    step(3);
    // The content has to be past B by now, or the way back would not lead downward and the loop
    // below would prove nothing.
    ASSERT_GT(y(), 550);
    clicks[1].push(Unit());
    float last = y();
    for (int i = 0; i < 20; ++i) {
        step();
        // If the glide toward C were still running beside the new one, it would push the content
        // up again in some frame.
        EXPECT_LE(y(), last) << "frame " << i;
        last = y();
    }
    EXPECT_FLOAT_EQ(y(), 550);
    EXPECT_EQ(states.back(), "B+");
}

class SlideshowTest : public testing::MenuTest {};

TEST_F(SlideshowTest, ItHidesAndCompletesAtTheEndOfItsSlides) {
    const auto root = spawn(R"(
active: false
Slideshow: {_director: .:TimelinePlayer}
TimelinePlayer: {asset: timelines/menus/slideshow_sample, playOnAwake: false}
children:
  Slide1: {CanvasGroup: {}}
  Slide2: {CanvasGroup: {}}
)");
    // The root starts inactive and its timeline does not play on awake, so `play` has to do both:
    // show the node and start the slides.
    const auto future = root->getComponent<Slideshow>()->play();
    EXPECT_TRUE(root->activeSelf());
    step(60);
    EXPECT_FALSE(future.isCompleted());
    EXPECT_TRUE(root->find("Slide1")->activeSelf());
    // Makes 210 frames, or 3.5 s, in all: the sample timeline must last longer than the first
    // second and end before this.
    step(150);
    EXPECT_TRUE(future.isCompleted());
    EXPECT_FALSE(root->activeSelf());
}

} // namespace
} // namespace menus
