#pragma once

#include <span>
#include <string>

#include "core/math/key_code.h"
#include "core/math/vector.h"
#include "platform/engine/base.h"

namespace kestrum {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };
QEL_ENUM_NAMES(TouchPhase, Began, Moved, Stationary, Ended, Canceled)

/// A finger. It is listed from the frame in which it begins to the later one in which it ends.
struct Touch {
    /// The lowest number that no other finger had when it began.
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    Vector2 position, deltaPosition;
    /// Counts quick presses on one spot.
    int tapCount = 1;
    /// What the finger was fed as; `InputFeed::mouseFinger` for the mouse.
    int64_t source = 0;

    bool isOver() const { return phase >= TouchPhase::Ended; }
};

/// A gamepad's sticks (-1..1, y up) and triggers (0..1).
enum class GamepadAxis { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger };
QEL_ENUM_NAMES(GamepadAxis, LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger)

/// For text fields: a key that went down or repeats, or else typed UTF-8.
struct TypingEvent {
    KeyCode key = KeyCode::None;
    std::string text;
};

struct InputSettings {
    /// The left mouse button is also a finger.
    bool mouseIsFinger = true;
    /// The first finger also moves the mouse and holds its left button.
    bool simulateMouseWithTouches = true;
    bool mousePresent = true;
    bool touchSupported = true;
};

/// No device here has one.
struct Gyroscope {
    bool enabled = false;
    /// Radians a second.
    Vector3 rotationRate;
};

/// The devices as they were at the start of the frame. Positions are screen pixels from the lower left; when the
/// picture changes size (a lowered resolution, a resized window), those held and those still to apply are rescaled.
/// A press lasts at least one frame. Gamepad buttons are A, B, X, Y, the two bumpers, back, start, the two sticks, and
/// the pad's up, down, left and right, as both `JoystickButton` and `Joystick1Button` 0 to 13.
namespace Input {

bool getKey(KeyCode key);
bool getKeyDown(KeyCode key);
bool getKeyUp(KeyCode key);
bool anyKeyDown();
std::span<const TypingEvent> typing();

/// 0 is left, 1 right, 2 middle, 3 and 4 the side buttons.
bool getMouseButton(int button);
bool getMouseButtonDown(int button);
bool getMouseButtonUp(int button);
Vector2 mousePosition();
/// Also while the cursor is locked.
Vector2 mouseDelta();
/// Notches; y is positive away from the user.
Vector2 mouseScrollDelta();

/// In the order they began.
std::span<const Touch> touches();

/// 0 inside the dead zone.
float getAxis(GamepadAxis axis);
/// "Horizontal" and "Vertical" (arrows, WASD, left stick), "joystickAxis4" and "joystickAxis5" (right stick), "Mouse X"
/// and "Mouse Y". Any other name throws.
float getAxis(std::string_view name);

InputSettings& settings();
Gyroscope& gyro();

} // namespace Input

/// Where the window, scripts, the key map and tests report what happens. It shows in `Input` from the next frame on.
namespace InputFeed {

/// Devices number their fingers from 0 up; other sources take negative numbers below this one.
constexpr int64_t mouseFinger = -1;

/// Also for mouse and gamepad buttons. A key that goes down again while held repeats.
void key(KeyCode key, bool down);
void text(std::string typed);
void mouseMove(Vector2 position);
/// Movement that leaves the position alone, as while the cursor is locked, in the window's pixels: it shows in the
/// picture's, so that it moves as far on the screen at a lowered resolution.
void mouseNudge(Vector2 delta);
void scroll(Vector2 notches);
void axis(GamepadAxis axis, float value);
/// Puts the finger down there, or moves it.
void touch(int64_t finger, Vector2 position);
void release(int64_t finger, bool canceled = false);
/// Lets go of every key and finger, as when the window loses focus.
void releaseAll();

/// Hides a press that is under way from `Input` until it ends, with the finger that it may be.
void claim(KeyCode key);
/// The claimed press has not ended.
bool holdsClaim(KeyCode key);

/// Applies what was fed within the current frame, for a hook in `Phase::Input` that turns input into further input.
void flush();

} // namespace InputFeed

void registerInput();

} // namespace kestrum
