/*
 * Numbers the keys, mouse buttons and joystick buttons in one enum and lists their names for
 * conversion to text. The codes have gaps, so a number below `keyCodeLimit` need not be a key. A
 * table indexed by code needs `keyCodeLimit` slots, and that limit follows the last joystick
 * button, so a larger code must move it.
 */
#pragma once

#include "core/text/to_text.h"

namespace qel::lib {

// clang-format off
/// Keys and buttons. A printable key has the code of its lower-case character.
enum class KeyCode {
    // An entry without a number is one more than the entry before it, so Tab is 9 and Comma is 44.
    // Inserting a name inside a run shifts those after it up to the next explicit number.
    None, Backspace = 8, Tab, Return = 13, Pause = 19, Escape = 27, Space = 32, Quote = 39, Plus = 43, Comma, Minus,
    // The digits run from 48 to 57 without a gap, so `Alpha0` plus a digit gives its key.
    Period, Slash, Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9, Semicolon = 59,
    // Letters follow `BackQuote`, which puts A at 97 and Z at 122.
    Equals = 61, LeftBracket = 91, Backslash, RightBracket, BackQuote = 96, A, B, C, D, E, F, G, H, I, J, K, L, M, N,
    // The keypad starts above the character codes, so `Keypad0` (256) stays distinct from `Alpha0`
    // (48).
    O, P, Q, R, S, T, U, V, W, X, Y, Z, Delete = 127, Keypad0 = 256, Keypad1, Keypad2, Keypad3, Keypad4, Keypad5,
    Keypad6, Keypad7, Keypad8, Keypad9, KeypadPeriod, KeypadDivide, KeypadMultiply, KeypadMinus, KeypadPlus,
    // Continues the keypad run: `KeypadEnter` is 271, `UpArrow` 273 and F1 282.
    KeypadEnter, KeypadEquals, UpArrow, DownArrow, RightArrow, LeftArrow, Insert, Home, End, PageUp, PageDown, F1, F2,
    // F12 ends at 293, short of `CapsLock`.
    F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, CapsLock = 301, RightShift = 303, LeftShift, RightControl, LeftControl,
    RightAlt, LeftAlt, RightCommand, LeftCommand, AltGr = 313, Print = 316, Menu = 319, Mouse0 = 323, Mouse1, Mouse2,
    // Mouse buttons end at 327, and the first joystick run covers 330 to 345.
    Mouse3, Mouse4, JoystickButton0 = 330, JoystickButton1, JoystickButton2, JoystickButton3, JoystickButton4,
    JoystickButton5, JoystickButton6, JoystickButton7, JoystickButton8, JoystickButton9, JoystickButton10,
    // The second run, 350 to 365, repeats the sixteen buttons as separate codes, 20 above the
    // first.
    JoystickButton11, JoystickButton12, JoystickButton13, JoystickButton14, JoystickButton15, Joystick1Button0 = 350,
    Joystick1Button1, Joystick1Button2, Joystick1Button3, Joystick1Button4, Joystick1Button5, Joystick1Button6,
    Joystick1Button7, Joystick1Button8, Joystick1Button9, Joystick1Button10, Joystick1Button11, Joystick1Button12,
    Joystick1Button13, Joystick1Button14, Joystick1Button15
};
// Repeats the enumerators by name, so a key added above belongs here too.
QEL_ENUM_NAMES(KeyCode,
    None, Backspace, Tab, Return, Pause, Escape, Space, Quote, Plus, Comma, Minus, Period, Slash, Alpha0, Alpha1,
    Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9, Semicolon, Equals, LeftBracket, Backslash,
    RightBracket, BackQuote, A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z, Delete,
    Keypad0, Keypad1, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9, KeypadPeriod,
    KeypadDivide, KeypadMultiply, KeypadMinus, KeypadPlus, KeypadEnter, KeypadEquals, UpArrow, DownArrow, RightArrow,
    LeftArrow, Insert, Home, End, PageUp, PageDown, F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, CapsLock,
    RightShift, LeftShift, RightControl, LeftControl, RightAlt, LeftAlt, RightCommand, LeftCommand, AltGr, Print,
    Menu, Mouse0, Mouse1, Mouse2, Mouse3, Mouse4, JoystickButton0, JoystickButton1, JoystickButton2, JoystickButton3,
    JoystickButton4, JoystickButton5, JoystickButton6, JoystickButton7, JoystickButton8, JoystickButton9,
    JoystickButton10, JoystickButton11, JoystickButton12, JoystickButton13, JoystickButton14, JoystickButton15,
    Joystick1Button0, Joystick1Button1, Joystick1Button2, Joystick1Button3, Joystick1Button4, Joystick1Button5,
    Joystick1Button6, Joystick1Button7, Joystick1Button8, Joystick1Button9, Joystick1Button10, Joystick1Button11,
    Joystick1Button12, Joystick1Button13, Joystick1Button14, Joystick1Button15)
// clang-format on

/// One more than the largest code.
constexpr int keyCodeLimit = static_cast<int>(KeyCode::Joystick1Button15) + 1;

} // namespace qel::lib
