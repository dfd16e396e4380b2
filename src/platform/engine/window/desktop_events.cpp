/*
 * Translates SDL events into the engine's own input feed and application state.
 * `handleDesktopEvent` picks a helper by event type; the helpers look keys and buttons up in the
 * tables and turn positions into picture pixels with y up. Nothing is stored here: what is held
 * down lives behind `InputFeed`, and the window's size and the picture's place in it come from
 * `Screen`, which must be up to date before a pointer event is handled.
 */
#include "platform/engine/window/desktop_events.h"

#include <algorithm>

#include <SDL.h>

#include "platform/engine/input/input.h"
#include "platform/engine/system/application.h"
#include "platform/engine/window/screen.h"

namespace kestrum {
namespace {

/// `count` keys that follow each other in both numberings.
struct KeyRun {
    SDL_Scancode first;
    KeyCode key;
    // Stays 1 for a key whose neighbours differ between SDL and `KeyCode`.
    int count = 1;
};

// Keys go by their place on the keyboard, so that WASD stays together in every layout.
// clang-format off
constexpr KeyRun keyRuns[] = {
    {SDL_SCANCODE_A, KeyCode::A, 26}, {SDL_SCANCODE_1, KeyCode::Alpha1, 9}, {SDL_SCANCODE_0, KeyCode::Alpha0},
    {SDL_SCANCODE_F1, KeyCode::F1, 12}, {SDL_SCANCODE_KP_1, KeyCode::Keypad1, 9}, {SDL_SCANCODE_KP_0, KeyCode::Keypad0},
    {SDL_SCANCODE_KP_DIVIDE, KeyCode::KeypadDivide, 5}, {SDL_SCANCODE_KP_PERIOD, KeyCode::KeypadPeriod},
    {SDL_SCANCODE_KP_EQUALS, KeyCode::KeypadEquals}, {SDL_SCANCODE_RETURN, KeyCode::Return},
    {SDL_SCANCODE_ESCAPE, KeyCode::Escape}, {SDL_SCANCODE_AC_BACK, KeyCode::Escape},
    {SDL_SCANCODE_BACKSPACE, KeyCode::Backspace}, {SDL_SCANCODE_TAB, KeyCode::Tab}, {SDL_SCANCODE_SPACE, KeyCode::Space},
    {SDL_SCANCODE_MINUS, KeyCode::Minus}, {SDL_SCANCODE_EQUALS, KeyCode::Equals},
    {SDL_SCANCODE_LEFTBRACKET, KeyCode::LeftBracket}, {SDL_SCANCODE_RIGHTBRACKET, KeyCode::RightBracket},
    {SDL_SCANCODE_BACKSLASH, KeyCode::Backslash}, {SDL_SCANCODE_SEMICOLON, KeyCode::Semicolon},
    {SDL_SCANCODE_APOSTROPHE, KeyCode::Quote}, {SDL_SCANCODE_GRAVE, KeyCode::BackQuote},
    {SDL_SCANCODE_COMMA, KeyCode::Comma}, {SDL_SCANCODE_PERIOD, KeyCode::Period, 2},
    {SDL_SCANCODE_CAPSLOCK, KeyCode::CapsLock}, {SDL_SCANCODE_PRINTSCREEN, KeyCode::Print},
    {SDL_SCANCODE_PAUSE, KeyCode::Pause}, {SDL_SCANCODE_INSERT, KeyCode::Insert, 2}, {SDL_SCANCODE_END, KeyCode::End},
    {SDL_SCANCODE_PAGEUP, KeyCode::PageUp}, {SDL_SCANCODE_PAGEDOWN, KeyCode::PageDown},
    {SDL_SCANCODE_DELETE, KeyCode::Delete}, {SDL_SCANCODE_RIGHT, KeyCode::RightArrow, 2},
    {SDL_SCANCODE_DOWN, KeyCode::DownArrow}, {SDL_SCANCODE_UP, KeyCode::UpArrow},
    {SDL_SCANCODE_LCTRL, KeyCode::LeftControl}, {SDL_SCANCODE_RCTRL, KeyCode::RightControl},
    {SDL_SCANCODE_LSHIFT, KeyCode::LeftShift}, {SDL_SCANCODE_RSHIFT, KeyCode::RightShift},
    {SDL_SCANCODE_LALT, KeyCode::LeftAlt}, {SDL_SCANCODE_RALT, KeyCode::RightAlt}, {SDL_SCANCODE_MODE, KeyCode::AltGr},
    {SDL_SCANCODE_LGUI, KeyCode::LeftCommand}, {SDL_SCANCODE_RGUI, KeyCode::RightCommand},
    {SDL_SCANCODE_APPLICATION, KeyCode::Menu}};

// A button's index here is its distance from `KeyCode::Mouse0`, so the order counts. SDL numbers
// the middle button 2 and the right one 3, while here right comes second and middle third.
constexpr int mouseButtons[] = {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE, SDL_BUTTON_X1, SDL_BUTTON_X2};

// The index is again the distance from the first key code: X stands at 2 and so becomes
// `JoystickButton0` plus 2. Reordering the list would remap the pads.
constexpr int gamepadButtons[] = {
    SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_X, SDL_CONTROLLER_BUTTON_Y,
    SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, SDL_CONTROLLER_BUTTON_BACK,
    SDL_CONTROLLER_BUTTON_START, SDL_CONTROLLER_BUTTON_LEFTSTICK, SDL_CONTROLLER_BUTTON_RIGHTSTICK,
    SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_BUTTON_DPAD_LEFT,
    SDL_CONTROLLER_BUTTON_DPAD_RIGHT};
// clang-format on

KeyCode after(KeyCode first, ptrdiff_t steps) { return static_cast<KeyCode>(static_cast<int>(first) + steps); }

// Finds the run that holds the scancode and steps equally far into the key codes: `SDL_SCANCODE_C`
// lies 2 after `SDL_SCANCODE_A`, which gives `KeyCode::A` plus 2. A key in no run gives
// `KeyCode::None`, which the caller still passes on.
KeyCode keyOf(SDL_Scancode scancode) {
    for (const auto& [first, key, count] : keyRuns) {
        if (scancode >= first && scancode < first + count) return after(key, scancode - first);
    }
    return KeyCode::None;
}

// A button that the table doesn't list is ignored.
void feedButton(std::span<const int> buttons, int button, KeyCode first, bool down) {
    const auto found = std::ranges::find(buttons, button);
    if (found != buttons.end()) InputFeed::key(after(first, found - buttons.begin()), down);
}

/// From fractions of the window, y down; a point on the bars beside the picture lands outside it.
Vector2 screenPoint(float x, float y) {
    // With a window 800 high and a picture 600 high starting at 100, y = 0.5 gives (400 - 100) /
    // 600 = 0.5, the middle. The window's top edge gives -1/6, hence 7/6 of the picture's height,
    // which is above it.
    const auto area = Screen::pictureInWindow();
    const float across = (x * static_cast<float>(Screen::windowWidth()) - area.x) / area.width;
    const float down = (y * static_cast<float>(Screen::windowHeight()) - area.y) / area.height;
    return Vector2(across, 1 - down) * Screen::size();
}

// In SDL's window points, the unit of its mouse events, which can differ from the pixels that
// `Screen` counts.
Vector2 sizeOf(SDL_Window& window) {
    int width = 1, height = 1;
    SDL_GetWindowSize(&window, &width, &height);
    return Vector2(width, height);
}

void feedMousePosition(int x, int y, SDL_Window& window) {
    // The half aims at the middle of a point: in a window 100 wide, x = 0 becomes 0.005 and x = 99
    // becomes 0.995, so neither falls on an edge.
    const auto fraction = Vector2(x + 0.5f, y + 0.5f) / sizeOf(window);
    // In relative mode the cursor is hidden and held, so its position says nothing; motion goes
    // through `mouseNudge` instead.
    if (!SDL_GetRelativeMouseMode()) InputFeed::mouseMove(screenPoint(fraction.x, fraction.y));
}

void handleFinger(const SDL_TouchFingerEvent& event) {
    // Only a touch screen reports places in the window; fingers on a trackpad are left out.
    if (SDL_GetTouchDeviceType(event.touchId) != SDL_TOUCH_DEVICE_DIRECT) return;
    // Clears the sign bit, so that the feed never gets a negative finger id.
    const int64_t finger = event.fingerId & INT64_MAX;
    InputFeed::touch(finger, screenPoint(event.x, event.y));
    // The last position is fed before the release, so the finger lifts where it really left the
    // screen.
    if (event.type == SDL_FINGERUP) InputFeed::release(finger);
}

void handleAxis(const SDL_ControllerAxisEvent& event) {
    // The cast below relies on `GamepadAxis` following SDL's order up to the right trigger; later
    // axes are dropped.
    if (event.axis > SDL_CONTROLLER_AXIS_TRIGGERRIGHT) return;
    // SDL counts a stick's y downwards, so it is negated to make up positive. A full push up,
    // -32768, comes out as about 1.00003, a hair above 1.
    const bool pointsDown = event.axis == SDL_CONTROLLER_AXIS_LEFTY || event.axis == SDL_CONTROLLER_AXIS_RIGHTY;
    InputFeed::axis(static_cast<GamepadAxis>(event.axis), event.value / (pointsDown ? -32767.f : 32767.f));
}

void handleWindowEvent(const SDL_WindowEvent& event) {
    switch (event.event) {
        case SDL_WINDOWEVENT_MINIMIZED: return Application::setPaused(true);
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_FOCUS_GAINED: return Application::setPaused(false);
        // Losing focus doesn't pause. It lets go of everything held, since a key released over
        // another window might otherwise stay down.
        case SDL_WINDOWEVENT_FOCUS_LOST: return InputFeed::releaseAll();
        default: return;
    }
}

} // namespace

void handleDesktopEvent(const SDL_Event& event, SDL_Window& window) {
    switch (event.type) {
        case SDL_QUIT: return Application::quit();
        case SDL_WINDOWEVENT: return handleWindowEvent(event.window);
        case SDL_KEYDOWN:
        case SDL_KEYUP: return InputFeed::key(keyOf(event.key.keysym.scancode), event.key.state);
        case SDL_TEXTINPUT: return InputFeed::text(event.text.text);
        case SDL_MOUSEMOTION:
            if (SDL_GetRelativeMouseMode()) {
                // SDL measures motion in the window's points, which a dense display draws with more pixels.
                const Vector2 pixels(Screen::windowWidth(), Screen::windowHeight());
                // If 800 points are drawn with 1600 pixels, a motion of 3 points nudges by 6. The
                // y is negated because SDL counts it downwards.
                InputFeed::mouseNudge(Vector2(event.motion.xrel, -event.motion.yrel) * pixels / sizeOf(window));
            }
            return feedMousePosition(event.motion.x, event.motion.y, window);
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // The position goes first, so that the press or release happens where the pointer was
            // at the click.
            feedMousePosition(event.button.x, event.button.y, window);
            return feedButton(mouseButtons, event.button.button, KeyCode::Mouse0, event.button.state);
        case SDL_MOUSEWHEEL: return InputFeed::scroll({event.wheel.preciseX, event.wheel.preciseY});
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: return handleFinger(event.tfinger);
        // SDL sends a pad's axis and button events only once it is opened. Here `which` is a
        // device index, but on removal it is an instance id, hence the lookup there.
        case SDL_CONTROLLERDEVICEADDED: SDL_GameControllerOpen(event.cdevice.which); return;
        case SDL_CONTROLLERDEVICEREMOVED:
            SDL_GameControllerClose(SDL_GameControllerFromInstanceID(event.cdevice.which));
            // Lets go of all input, not just the removed pad's, as its buttons will send no
            // release.
            return InputFeed::releaseAll();
        case SDL_CONTROLLERAXISMOTION: return handleAxis(event.caxis);
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            // Each button is fed twice, under the general joystick codes and under those of
            // joystick 1, whichever pad sent it.
            feedButton(gamepadButtons, event.cbutton.button, KeyCode::JoystickButton0, event.cbutton.state);
            return feedButton(gamepadButtons, event.cbutton.button, KeyCode::Joystick1Button0, event.cbutton.state);
        default: return;
    }
}

} // namespace kestrum
