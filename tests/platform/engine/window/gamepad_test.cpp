/*
 * Drives the engine's gamepad input through a virtual SDL joystick. Each change to the pad is
 * followed by a pump, which passes SDL's queued events to the engine and runs a frame before Input
 * is read. Setup needs its hints before SDL starts, and teardown unplugs the pad while the window
 * that the event handler takes still exists.
 */
#include <SDL.h>

#include "platform/engine/input/input.h"
#include "platform/engine/support/engine_test.h"
#include "platform/engine/window/desktop_events.h"

namespace kestrum {
namespace {

/// A gamepad that SDL makes up, read through the same events as a real one.
class GamepadTest : public EngineTest {
protected:
    void SetUp() override {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        // The hidden window never has the focus, without which SDL holds a gamepad's events back.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
        window = SDL_CreateWindow("gamepad", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                    SDL_CONTROLLER_BUTTON_MAX, 0);
        ASSERT_GE(index, 0) << SDL_GetError();
        pad = SDL_JoystickOpen(index);
        ASSERT_NE(pad, nullptr) << SDL_GetError();
        // Brings the news of the attached pad to the engine before a test sends its first input.
        pump();
    }

    void TearDown() override {
        // The pad is null when a test has unplugged it itself, or when setup stopped early, after
        // which GoogleTest still runs this.
        if (pad) {
            // The id has to be read before the pad is closed. Detaching takes a device index,
            // which can shift as devices come and go, so the loop finds it by this id.
            const SDL_JoystickID id = SDL_JoystickInstanceID(pad);
            SDL_JoystickClose(pad);
            for (int i = 0; i < SDL_NumJoysticks(); ++i) {
                if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
            }
            pump();
        }
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
        EngineTest::TearDown();
    }

    /// Hands SDL's events to the engine as the window does, then runs a frame so that `Input` shows them.
    void pump() const {
        SDL_PumpEvents();
        for (SDL_Event event; SDL_PollEvent(&event);) handleDesktopEvent(event, *window);
        step();
    }

    void tilt(SDL_GameControllerAxis axis, float value) const {
        // Maps -1 to 1 onto SDL's range: -0.5 becomes -16383. SDL applies the value at its next
        // update, which the pump brings about.
        SDL_JoystickSetVirtualAxis(pad, axis, static_cast<Sint16>(value * 32767));
        pump();
    }
    void press(SDL_GameControllerButton button, bool down) const {
        SDL_JoystickSetVirtualButton(pad, button, down);
        pump();
    }

    SDL_Window* window = nullptr;
    SDL_Joystick* pad = nullptr;
};

TEST_F(GamepadTest, SticksAreUpAndRightAndButtonsHaveBothNames) {
    tilt(SDL_CONTROLLER_AXIS_LEFTX, -1);
    tilt(SDL_CONTROLLER_AXIS_RIGHTY, -0.5f);
    EXPECT_FLOAT_EQ(Input::getAxis(GamepadAxis::LeftX), -1);
    // SDL's y points down; the dead zone takes a little off.
    EXPECT_GT(Input::getAxis(GamepadAxis::RightY), 0.3f);
    EXPECT_NEAR(Input::getAxis("Horizontal"), -1, 0.01f);

    press(SDL_CONTROLLER_BUTTON_A, true);
    press(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true);
    EXPECT_TRUE(Input::getKey(KeyCode::JoystickButton0) && Input::getKey(KeyCode::Joystick1Button0));
    // The engine's number is its own: SDL counts the right shoulder as button 10.
    EXPECT_TRUE(Input::getKey(KeyCode::JoystickButton5) && Input::getKey(KeyCode::Joystick1Button5));
    press(SDL_CONTROLLER_BUTTON_A, false);
    EXPECT_FALSE(Input::getKey(KeyCode::JoystickButton0));
    EXPECT_TRUE(Input::getKey(KeyCode::JoystickButton5));
}

TEST_F(GamepadTest, UnpluggingLetsGoOfEverything) {
    tilt(SDL_CONTROLLER_AXIS_RIGHTX, 1);
    press(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true);
    const SDL_JoystickID id = SDL_JoystickInstanceID(pad);
    SDL_JoystickClose(pad);
    // Tells TearDown that the pad is already closed and detached.
    pad = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    }
    pump();
    // No release was sent for the held button or the tilted stick, so the unplugging alone must
    // clear both.
    EXPECT_FALSE(Input::getKey(KeyCode::JoystickButton5));
    EXPECT_EQ(Input::getAxis(GamepadAxis::RightX), 0);
}

} // namespace
} // namespace kestrum
