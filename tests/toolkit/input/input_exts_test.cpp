/*
 * Feeds touches, keys and gyro rates into the input system and reads the helpers after stepping a
 * frame, since pressed and released states last for one frame. The gyro offset lives in a shared
 * instance, so the tilt tests set its state through setEnabled.
 */
#include "toolkit/input/input_exts.h"

#include "toolkit/support/toolkit_test.h"

namespace vrk {
namespace {

using InputHelpers = ToolkitTest;

TEST_F(InputHelpers, OneFingerIsThePointerAndTwoAreNot) {
    // With mouse simulation off, the pointer has to be derived from the touch itself.
    Input::settings().simulateMouseWithTouches = false;
    InputFeed::touch(0, {5, 5});
    step();
    EXPECT_TRUE(Pointer::isDown());
    step();
    EXPECT_FALSE(Pointer::isDown());
    EXPECT_TRUE(Pointer::held());
    InputFeed::touch(1, {50, 50});
    step();
    // No finger was lifted: the second touch alone ends the pointer.
    EXPECT_TRUE(Pointer::isUp());
}

TEST_F(InputHelpers, TheTiltIsClampedDriftsBackAndMovesANode) {
    auto& gyro = GyroOffset::instance();
    Input::gyro().rotationRate = {0, 1000, 0};
    step();
    // The offset is capped at 1 and then drifts back by a hundredth within the same frame.
    EXPECT_EQ(gyro.offset, Vector2(0.99f, 0));

    gyro.setEnabled(false);
    // Disabling clears the offset and stops the updates, so the value set by hand below lasts
    // through the step. The node moves against the tilt by its zValue: -0.5 * 2 = -1.
    EXPECT_EQ(gyro.offset, Vector2());
    gyro.offset = {0.5f, 0};
    const auto node = spawn("GyroParallaxed: {zValue: 2}");
    step();
    EXPECT_EQ(node->transform().localPosition(), Vector3(-1, 0, 0));
}

TEST_F(InputHelpers, AKeyListAsksWhetherAnyOfItsKeysIsHeldPressedOrReleased) {
    // The key used is second in the list, so a check of just the first would fail.
    const std::vector keys{KeyCode::B, KeyCode::A};
    const auto states = [&] {
        return std::vector{InputExts::getKey(keys), InputExts::getKeyDown(keys), InputExts::getKeyUp(keys)};
    };
    InputFeed::key(KeyCode::A, true);
    step();
    EXPECT_THAT(states(), testing::ElementsAre(true, true, false));
    step();
    EXPECT_THAT(states(), testing::ElementsAre(true, false, false));
    InputFeed::key(KeyCode::A, false);
    step();
    EXPECT_THAT(states(), testing::ElementsAre(false, false, true));
    EXPECT_FALSE(InputExts::getKey({}));
}

TEST_F(InputHelpers, TheTiltIsFollowedByOneRoutineAlsoAfterItIsEnabledAgain) {
    auto& gyro = GyroOffset::instance();
    gyro.setEnabled(false);
    gyro.setEnabled(true);
    gyro.setEnabled(true);
    Input::gyro().rotationRate = {0, 10, 0};
    step(1, 0.01f);
    // One routine gives 10 * 0.01 * 0.99 = 0.099; a second one would add its share in the same
    // frame.
    EXPECT_EQ(gyro.offset, Vector2(0.099f, 0));
}

} // namespace
} // namespace vrk
