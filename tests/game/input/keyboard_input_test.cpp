/*
 * Feeds key states through InputFeed, runs an engine frame, and checks the input record that the
 * keyboard and gamepad bindings make of them. The keyboard bindings get their aim and targeting
 * direction from the caller, while the gamepad's are polled with no arguments. Further tests
 * instantiate the input templates to check which controls show and which highlights are accepted,
 * and measure on screen how far the mouse moves the aim point. A fed key stays down until it is
 * fed as let go, so later checks in a test build on the keys held before.
 */
#include "game/input/keyboard_input.h"

#include "game/input/controls/buttons.h"
#include "game/input/touch_input.h"
#include "game/match/hud/match_windows.h"
#include "game/support/game_test.h"
#include "platform/engine/content/resources.h"
#include "platform/engine/input/input.h"
#include "platform/engine/render/components/camera.h"

namespace game {
namespace {

using detrix::Input;

TEST(GamePadButtonTest, NamesTheFirstJoysticksCodes) {
    // The codes do not follow the order of this table: X is 352 and comes before Y at 353, and End
    // is 356 before Start at 357. The gamepad test below relies on the same numbering, where X
    // answers to Joystick1Button2 and B to Joystick1Button1.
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
    // A value cast from outside the listed buttons has to throw rather than come back as some
    // key's code.
    EXPECT_THROW(Ext::convertToKeycode(static_cast<GamePadButton>(10)), ArgumentOutOfRangeException);
}

class InputKeysTest : public GameTest {};

TEST_F(InputKeysTest, LeftWinsAndTheMouseButtonsAttack) {
    // Only movement and jump are bound here; melee and ranged come from the mouse buttons without
    // a binding.
    const InputKeys keys{.left = {KeyCode::A}, .right = {KeyCode::D}, .jump = {KeyCode::Space}};
    InputFeed::key(KeyCode::A, true);
    InputFeed::key(KeyCode::D, true);
    InputFeed::key(KeyCode::Mouse1, true);
    step(1);
    // Left and right are both held at this point, and left has to win. The aim and the direction
    // are the caller's: the half is packed into the aim byte, and Right stays the targeting
    // direction although the movement is to the left.
    const Input both = keys.getPlayInput(FP(1) / 2, TargetingDirection::Right);
    EXPECT_EQ(both.movementType(), MovementType::Left);
    EXPECT_EQ(both.targetingDirection(), TargetingDirection::Right);
    EXPECT_EQ(both.aim, Input::packAim(FP(1) / 2));
    EXPECT_TRUE(both.melee.isDown());
    EXPECT_FALSE(both.ranged.isDown() || both.jump.isDown());

    // D is still held from the first half, so letting go of A alone turns the movement to the
    // right.
    InputFeed::key(KeyCode::A, false);
    InputFeed::key(KeyCode::Mouse1, false);
    InputFeed::key(KeyCode::Mouse0, true);
    step(1);
    const Input right = keys.getPlayInput(0, TargetingDirection::Default);
    EXPECT_EQ(right.movementType(), MovementType::Right);
    EXPECT_TRUE(right.ranged.isDown());
    EXPECT_FALSE(right.melee.isDown());
}

// "Vertical" above a half is down and below minus a half up; "Horizontal" moves beyond a fifth; each button as bound.
TEST_F(InputKeysTest, TheGamePadReadsItsAxesAndItsButtons) {
    // The button bound as dropSlot comes out in the record as pickUpWeapon.
    const InputGamePad pad{
        .jump = GamePadButton::A, .melee = GamePadButton::X, .ranged = GamePadButton::Y, .dropSlot = GamePadButton::B};
    // Each step presses and lets go of its keys, then reads what is held; what a row does not name is not held.
    const struct {
        const char* what;
        // Key states carry over from row to row, so the second row has to let go of D, W and
        // Joystick1Button2 itself. W drives "Vertical" up and so reads as down, while S reads as
        // up.
        std::vector<std::pair<KeyCode, bool>> keys;
        MovementType movement = MovementType::Still;
        bool down = false, up = false, melee = false, ranged = false, jump = false, pickUpWeapon = false;
    } steps[] = {
        {.what = "right, down and X",
         .keys = {{KeyCode::D, true}, {KeyCode::W, true}, {KeyCode::Joystick1Button2, true}},
         .movement = MovementType::Right,
         .down = true,
         .melee = true},
        {.what = "up, Y and B",
         .keys = {{KeyCode::D, false},
                  {KeyCode::W, false},
                  {KeyCode::S, true},
                  {KeyCode::Joystick1Button2, false},
                  {KeyCode::Joystick1Button3, true},
                  {KeyCode::Joystick1Button1, true}},
         .up = true,
         .ranged = true,
         .pickUpWeapon = true},
    };
    for (const auto& expected : steps) {
        for (const auto& [key, down] : expected.keys) InputFeed::key(key, down);
        // The whole row is fed before this one frame, so its keys change together and no
        // half-applied mix is read.
        step(1);
        const Input read = pad.getPlayInput();
        EXPECT_EQ(read.movementType(), expected.movement) << expected.what;
        EXPECT_EQ(read.down.isDown(), expected.down) << expected.what;
        EXPECT_EQ(read.up.isDown(), expected.up) << expected.what;
        EXPECT_EQ(read.melee.isDown(), expected.melee) << expected.what;
        EXPECT_EQ(read.ranged.isDown(), expected.ranged) << expected.what;
        EXPECT_EQ(read.jump.isDown(), expected.jump) << expected.what;
        EXPECT_EQ(read.pickUpWeapon.isDown(), expected.pickUpWeapon) << expected.what;
    }
}

// Beside the touch controls, which show the ability's button of their own, the keyboard layout's ability button hides;
// on a keyboard alone it shows.
TEST_F(InputKeysTest, TheLayoutsAbilityButtonShowsOnlyWithoutTheTouchControls) {
    for (const bool touchIsActive : {true, false}) {
        SCOPED_TRACE(touchIsActive ? "beside the touch controls" : "alone");
        // Each pass makes its own instance, so the button hidden in the first pass cannot pass for
        // the result of the second.
        const auto layout =
            instantiate(Resources::require<SceneNode>("templates/input/keyboard"))->getComponent<KeyboardInput>();
        ASSERT_TRUE(layout->abilityButton);
        const KeyboardInput::Init keys(layout, touchIsActive);
        EXPECT_EQ(layout->abilityButton->node().activeSelf(), !touchIsActive);
        keys.destroy();
    }
}

// A cast can make a UIElement that is not in the list, and that has to throw. The crosshair is
// checked after both calls: neither the accepted highlight nor the refused one may hide it.
TEST_F(InputKeysTest, ATouchHighlightOutsideTheListIsRefused) {
    const auto touch =
        instantiate(Resources::require<SceneNode>("templates/input/touch_controls"))->getComponent<TouchInput>();
    EXPECT_NO_THROW(touch->setHighlightOnButton(UIElement::AllHUD, true));
    EXPECT_THROW(touch->setHighlightOnButton(static_cast<UIElement>(2), true), ArgumentOutOfRangeException);
    EXPECT_TRUE(touch->shouldShowCrosshair());
}

TEST_F(InputKeysTest, TheHeldMouseMovesTheAimPointAsFarOnScreenAsTheSettingSays) {
    const auto rig = spawn("{position: [3, 1, -15], Camera: {}}");
    const Camera& camera = *rig->getComponent<Camera>();
    // Pivot plus offset is (3, 1), the camera's own x and y, so the aim point starts straight
    // ahead of the camera.
    const Vector2 pivot(2, 0), offset(1, 1);
    // Aim points are relative to the pivot, so it is added back before projecting from the plane
    // at z = 0.
    const auto screenOf = [&](Vector2 aim) { return camera.worldToScreenPoint({pivot + aim, 0}).xy(); };
    // Read from the template itself, so the expected distances hold for the sensitivity the layout
    // really carries.
    const float layout =
        Resources::require<SceneNode>("templates/input/keyboard")->getComponent<KeyboardInput>()->mouseSensitivity;
    for (const int setting : {40, 80}) {
        SettingsWindow::mouseSensitivityVal().setValue(setting);
        const float scale = layout * SettingsWindow::mouseSensitivity();
        const Vector2 moved = KeyboardInput::Init::movedAimPoint(camera, pivot, offset, Vector2(100, -50) * scale);
        // Subtracting the starting point's screen position leaves the movement alone, in pixels.
        // For a mouse movement of (100, -50), the setting 40 gives (100, -50) and 80 gives (200,
        // -100), each within half a pixel.
        const Vector2 onScreen = screenOf(moved) - screenOf(offset);
        EXPECT_NEAR(onScreen.x, 100 * setting / 40.f, 0.5f) << setting;
        EXPECT_NEAR(onScreen.y, -50 * setting / 40.f, 0.5f) << "at the stored 40 the point moves as the cursor would";
    }
}

} // namespace
} // namespace game
