/*
 * Feeds mouse, touch and drag input to nodes and checks which events their forwarders pass on. The
 * helpers queue one input change and step one frame, so a press and its release arrive in separate
 * frames. Streams are subscribed through count(), which adds to the counters that the tests
 * compare.
 */
#include "toolkit/components/forwarders.h"

#include "platform/engine/input/input.h"
#include "toolkit/components/contact_forwarders.h"
#include "toolkit/components/pointer_forwarders.h"
#include "toolkit/nodes/ui_exts.h"
#include "toolkit/support/toolkit_test.h"

namespace vrk {
namespace {

class Forwarders : public ToolkitTest {
protected:
    // An area that fills the canvas, so the fixed pointer position of button() and the touches
    // land on it.
    Handle<SceneNode> fullScreenArea() {
        return spawn("{Canvas: , children: {Area: {InvisibleUIClickEventsReceiver: }}}")->find("Area");
    }

    static void button(KeyCode key, bool down) {
        // The pointer is placed before the key changes, because the position decides which node
        // gets the press.
        InputFeed::mouseMove({640, 360});
        InputFeed::key(key, down);
        step();
    }
    // Puts a finger down, or moves it if that finger is already down.
    static void touch(int finger, Vector2 position) {
        InputFeed::touch(finger, position);
        step();
    }
    static void lift(int finger) {
        InputFeed::release(finger);
        step();
    }

    // The counter is captured by reference, so it must live for as long as the stream can still
    // emit.
    void count(const Observable<Unit>& stream, int& counter) {
        stream.subscribe(tracker, [&counter] { ++counter; });
    }

    int downs = 0, ups = 0, clicks = 0;
};

TEST_F(Forwarders, OnlyThePrimaryButtonClicks) {
    const auto area = fullScreenArea();
    count(UIExts::uiClick(area), clicks);
    count(UIExts::uiDown(area), downs);
    // The secondary button goes first and must leave both counters at 0. The primary one then
    // accounts for the single click and press.
    for (const KeyCode key : {KeyCode::Mouse1, KeyCode::Mouse0}) {
        button(key, true);
        button(key, false);
    }
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(downs, 1);
}

TEST_F(Forwarders, OnlyAnEnabledForwarderTakesThePrimaryButton) {
    const auto area = fullScreenArea();
    count(UIExts::uiClick(area), clicks);
    count(UIExts::uiDown(area), downs);
    count(UIExts::uiUp(area), ups);
    // A secondary release while the primary button is held releases nothing.
    button(KeyCode::Mouse0, true);
    button(KeyCode::Mouse1, true);
    button(KeyCode::Mouse1, false);
    EXPECT_EQ(std::pair(downs, ups), std::pair(1, 0));
    button(KeyCode::Mouse0, false);
    EXPECT_EQ(std::pair(downs, ups), std::pair(1, 1));

    // Disabling the click forwarder stops clicks alone. The press and release forwarder is another
    // component and still counts this press, which brings downs to 2.
    area->getComponent<UIClickForwarder>()->setEnabled(false);
    button(KeyCode::Mouse0, true);
    button(KeyCode::Mouse0, false);
    EXPECT_EQ(clicks, 1);

    // The same press handed over twice is one press.
    const auto downUp = area->getComponent<UIDownUpForwarder>();
    PointerEventData press;
    // The first call raises downs from 2 to 3. No release follows, so the second call finds the
    // area already held and is ignored.
    downUp->handlePointerDown(press);
    downUp->handlePointerDown(press);
    EXPECT_EQ(downs, 3);
}

TEST_F(Forwarders, ThePointerEntersAndLeaves) {
    const auto area = spawn(
                          "{Canvas: , children: {Area: {anchor: BottomLeft, size: [100, 100], "
                          "InvisibleUIClickEventsReceiver: , UIPointerEnterExitForwarder: }}}")
                          ->find("Area");
    const auto forwarder = area->getComponent<UIPointerEnterExitForwarder>();
    int enters = 0, exits = 0;
    count(forwarder->onEnter(), enters);
    count(forwarder->onExit(), exits);
    // The area covers 0 to 100 on both axes from the bottom left corner, so 50 lies inside it and
    // 500 outside.
    InputFeed::mouseMove({50, 50});
    step();
    EXPECT_EQ(std::pair(enters, exits), std::pair(1, 0));
    EXPECT_TRUE(forwarder->isEntered);
    InputFeed::mouseMove({500, 500});
    step();
    EXPECT_EQ(std::pair(enters, exits), std::pair(1, 1));
    EXPECT_FALSE(forwarder->isEntered);
}

TEST_F(Forwarders, HidingAHeldButtonReleasesItOnceAndTheNextPressCounts) {
    const auto area = fullScreenArea();
    count(UIExts::uiDown(area), downs);
    count(UIExts::uiUp(area), ups);
    button(KeyCode::Mouse0, true);
    // Hiding the area sends the release that the pointer can no longer deliver. The real release
    // comes while it is hidden and must not count again, so ups is 1.
    area->setActive(false);
    button(KeyCode::Mouse0, false);
    EXPECT_EQ(ups, 1);

    area->setActive(true);
    // The press forgotten at hiding must not block this one, as a forwarder that still thought
    // itself held would ignore it.
    button(KeyCode::Mouse0, true);
    EXPECT_EQ(downs, 2);
    EXPECT_EQ(ups, 1) << "a press is no release";
}

TEST_F(Forwarders, AHoldLastsUntilTheLastFingerLifts) {
    const auto hold = fullScreenArea()->addComponent<UIHoldForwarder>();
    Vector2 latest;
    hold->onHoldEveryFrame().subscribe(tracker, [&](Vector2 position) { latest = position; });
    touch(0, {100, 100});
    touch(1, {300, 300});
    touch(1, {302, 300});
    // The position follows the finger that moved last, even though finger 0 was down first.
    EXPECT_EQ(latest, Vector2(302, 300));
    // Finger 1 is still down, so the hold goes on although the finger that began it is gone.
    lift(0);
    EXPECT_TRUE(hold->isHeldDown().value().isSome());
    lift(1);
    EXPECT_TRUE(hold->isHeldDown().value().isNone());
}

TEST_F(Forwarders, ASlideKeepsWhatIsLeftOfATick) {
    const auto ticker = spawn("SlideTickerForwarder: {tickDistance: 50}")->getComponent<SlideTickerForwarder>();
    std::vector<Point2D> ticks;
    ticker->onSlideTick().subscribe(tracker, [&](Point2D tick) { ticks.push_back(tick); });
    PointerEventData event;
    ticker->handleBeginDrag(event);
    // With 50 to a tick, x 120 gives 2 ticks and leaves 20. At 125 the rest is 25 and nothing is
    // sent. At 130 x has 30 left, still too little, while y has gathered -60 and gives one tick
    // down.
    for (const Vector2 position : {Vector2(120, -30), Vector2(125, -30), Vector2(130, -60)}) {
        event.position = position;
        ticker->handleDrag(event);
    }
    EXPECT_EQ(ticks, (std::vector<Point2D>{{2, 0}, {0, -1}}));
}

TEST_F(Forwarders, TheMouseReachesACollider) {
    // The camera looks at the origin, where the box is, so the pointer position of button() has to
    // fall on it.
    spawn("{position: [0, 0, -10], tag: MainCamera, Camera: {orthographic: true}}");
    const auto box = spawn("BoxCollider2D:");
    count(SceneNodeExts::onMouseDown(box), downs);
    count(SceneNodeExts::onMouseUp(box), ups);
    button(KeyCode::Mouse0, true);
    EXPECT_EQ(std::pair(downs, ups), std::pair(1, 0));
    button(KeyCode::Mouse0, false);
    EXPECT_EQ(std::pair(downs, ups), std::pair(1, 1));
}

TEST_F(Forwarders, DestructionCompletesTheFuture) {
    const auto node = SceneNode::create();
    const auto destroyed = SceneNodeExts::onEvent<OnDestroyForwarder>(node);
    // Destruction is put off to the next step, and the future must not complete before the node is
    // really gone.
    destroy(node);
    EXPECT_FALSE(destroyed.isCompleted());
    step();
    EXPECT_TRUE(destroyed.isCompleted());
}

} // namespace
} // namespace vrk
