#include "game/input/keyboard_input.h"

#include "game/input/touch_input.h"
#include "game/support/game_test.h"
#include "platform/engine/input/input.h"

namespace game {
namespace {

using detrix::Input;

TEST(GamePadButtonTest, NamesTheFirstJoysticksCodes) {
    const std::pair<GamePadButton, int> codes[] = {{GamePadButton::A, 350},
                                                   {GamePadButton::B, 351},
                                                   {GamePadButton::Y, 353},
                                                   {GamePadButton::X, 352},
                                                   {GamePadButton::LeftBumper, 354},
                                                   {GamePadButton::RightBumper, 355},
                                                   {GamePadButton::Start, 357},
                                                   {GamePadButton::End, 356},
                                                   {GamePadButton::LeftStickButton, 358},
                                                   {GamePadButton::RightStickButton, 359}};
    for (const auto& [button, code] : codes) EXPECT_EQ(static_cast<int>(Ext::convertToKeycode(button)), code);
    EXPECT_THROW(Ext::convertToKeycode(static_cast<GamePadButton>(10)), ArgumentOutOfRangeException);
}

class InputKeysTest : public GameTest {};

TEST_F(InputKeysTest, LeftWinsAndTheMouseButtonsAttack) {
    const InputKeys keys{.left = {KeyCode::A}, .right = {KeyCode::D}, .jump = {KeyCode::Space}};
    InputFeed::key(KeyCode::A, true);
    InputFeed::key(KeyCode::D, true);
    InputFeed::key(KeyCode::Mouse1, true);
    step(1);
    const Input both = keys.getPlayInput(FP(1) / 2, TargetingDirection::Right);
    EXPECT_EQ(both.movementType(), MovementType::Left);
    EXPECT_EQ(both.targetingDirection(), TargetingDirection::Right);
    EXPECT_EQ(both.aim, Input::packAim(FP(1) / 2));
    EXPECT_TRUE(both.melee.isDown());
    EXPECT_FALSE(both.ranged.isDown() || both.jump.isDown());

    InputFeed::key(KeyCode::A, false);
    InputFeed::key(KeyCode::Mouse1, false);
    InputFeed::key(KeyCode::Mouse0, true);
    step(1);
    const Input right = keys.getPlayInput(0, TargetingDirection::Default);
    EXPECT_EQ(right.movementType(), MovementType::Right);
    EXPECT_TRUE(right.ranged.isDown());
    EXPECT_FALSE(right.melee.isDown());
}

TEST_F(InputKeysTest, ATouchHighlightOutsideTheListIsRefused) {
    const auto touch =
        instantiate(Resources::require<SceneNode>("templates/input/touch_controls"))->getComponent<TouchInput>();
    EXPECT_NO_THROW(touch->setHighlightOnButton(UIElement::AllHUD, true));
    EXPECT_THROW(touch->setHighlightOnButton(static_cast<UIElement>(2), true), ArgumentOutOfRangeException);
    EXPECT_TRUE(touch->shouldShowCrosshair());
}

} // namespace
} // namespace game
