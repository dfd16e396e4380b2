/*
 * Feeds raw key, mouse and touch events and checks what Input reports frame by frame. Events queue
 * up until a step takes them in, and one that would hide an earlier change, such as a release
 * right after its press, waits for a later frame. The order of feeding and stepping is therefore
 * part of what is tested.
 */
#include "platform/engine/input/input.h"

#include "platform/engine/input/input_script.h"
#include "platform/engine/support/engine_test.h"
#include "platform/engine/window/screen.h"

namespace kestrum {
namespace {

using InputTest = EngineTest;

// Steps one frame, then writes each touch as "finger phase x;". Since every call uses up a frame,
// consecutive calls read consecutive frames.
std::string touchesAfterStep() {
    FrameLoop::step();
    std::string text;
    for (const auto& touch : Input::touches())
        text += format("{0} {1} {2};", touch.fingerId, touch.phase, touch.position.x);
    return text;
}

TEST_F(InputTest, APressWithinOneFrameStillLastsAFrame) {
    InputFeed::key(KeyCode::D, true);
    InputFeed::key(KeyCode::D, false);
    step();
    // The release was fed before the step but is held over, so this frame still sees the key down.
    EXPECT_TRUE(Input::getKeyDown(KeyCode::D) && Input::getKey(KeyCode::D));
    EXPECT_EQ(Input::getAxis("Horizontal"), 1);
    step();
    EXPECT_TRUE(Input::getKeyUp(KeyCode::D) && !Input::getKey(KeyCode::D) && !Input::getKeyDown(KeyCode::D));
}

TEST_F(InputTest, TheMouseIsOneFingerAmongOthers) {
    InputFeed::mouseMove({10, 0});
    InputFeed::key(KeyCode::Mouse0, true);
    InputFeed::touch(77, {50, 0});
    // Fed after the press, so it shows a frame later: Began at 10, then Moved to 20.
    InputFeed::mouseMove({20, 0});
    EXPECT_EQ(touchesAfterStep(), "0 Began 10;1 Began 50;");
    EXPECT_EQ(touchesAfterStep(), "0 Moved 20;1 Stationary 50;");
    InputFeed::key(KeyCode::Mouse0, false);
    EXPECT_EQ(touchesAfterStep(), "0 Ended 20;1 Stationary 50;");
    // The mouse is up already, so this ends the remaining touch, as Canceled and not Ended.
    InputFeed::releaseAll();
    EXPECT_EQ(touchesAfterStep(), "1 Canceled 50;");
    EXPECT_EQ(touchesAfterStep(), "");
}

TEST_F(InputTest, PositionsFollowThePictureWhenItChangesSize) {
    // A script's finger, which leaves the mouse alone.
    InputFeed::mouseMove({640, 360});
    InputFeed::touch(-5, {100, 100});
    // Fed in the larger picture, this move waits a frame for the press to be seen, and lands in the smaller one.
    InputFeed::touch(-5, {200, 100});
    EXPECT_EQ(touchesAfterStep(), "0 Began 100;");
    Screen::setResolution(640, 360);
    EXPECT_EQ(touchesAfterStep(), "0 Moved 100;");
    // Both ends of the move are halved with the picture: from 50 to 100, not from 100 to 100.
    EXPECT_EQ(Input::touches()[0].deltaPosition, Vector2(50, 0));
    EXPECT_EQ(Input::mousePosition(), Vector2(320, 180));
    // Rescaling the position does not count as motion.
    EXPECT_EQ(Input::mouseDelta(), Vector2());
}

TEST_F(InputTest, ALockedMouseMovesByThePicturesPixels) {
    // The window reports motion in its own pixels, and a lowered resolution draws the picture at half of them.
    Screen::setResolution(640, 360);
    InputFeed::mouseNudge({10, -4});
    step();
    EXPECT_EQ(Input::mouseDelta(), Vector2(5, -2));
}

TEST_F(InputTest, ScriptsWaitForNodesAndPlayInOrder) {
    InputScript script("wait 1 # a comment\nclick Shop/Close\ntouch 2 30 20\n", "test");
    const auto play = [&] {
        // Advancing before the step lets the frame see what the script has just fed.
        script.advance();
        return touchesAfterStep();
    };
    // Once its wait is over, the script stays at the click for as long as Shop/Close does not
    // exist.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(play(), "");
    SceneNode::create("Close", SceneNode::create("Shop"))->transform().setPosition({400, 0});
    EXPECT_EQ(play(), "0 Began 400;");
    EXPECT_EQ(play(), "0 Ended 400;");
    EXPECT_EQ(play(), "0 Began 30;");
    // The script counts y from the top and Input from the bottom: 720 - 20 = 700.
    EXPECT_EQ(Input::touches()[0].position.y, 700);
    EXPECT_TRUE(script.isFinished());

    EXPECT_THAT([] { InputScript("\nkey Banana", "keys.txt"); },
                testing::ThrowsMessage<FormatException>(testing::HasSubstr("keys.txt:2")));
}

} // namespace
} // namespace kestrum
