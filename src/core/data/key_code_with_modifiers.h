/*
 * Tests a main key together with optional Shift, Alt and Ctrl requirements against whatever input
 * object the caller passes in. Each query asks the input about the main key first and then calls
 * modifiersValid, which looks at the modifiers as they are at that moment. The object holds only
 * the shortcut and no key state.
 */
#pragma once

#include <string>

#include "core/equality.h"
#include "core/fields/fields.h"
#include "core/math/key_code.h"
#include "core/text/format.h"

namespace qel::lib {

/// A keyboard shortcut. Holding more modifiers than it requires does not spoil it. The queries take the engine's
/// input, or anything else with `getKey`, `getKeyDown` and `getKeyUp`.
class KeyCodeWithModifiers {
public:
    constexpr KeyCodeWithModifiers() = default;
    constexpr explicit KeyCodeWithModifiers(KeyCode keyCode, bool shift = false, bool alt = false, bool ctrl = false)
        : keyCode_(keyCode), shift_(shift), alt_(alt), ctrl_(ctrl) {}

    constexpr KeyCode keyCode() const { return keyCode_; }
    constexpr bool shift() const { return shift_; }
    constexpr bool alt() const { return alt_; }
    constexpr bool ctrl() const { return ctrl_; }

    // A modifier that is not required passes unasked, and either side's key satisfies one that is.
    // So a plain S shortcut also fires while Ctrl+S is pressed.
    bool modifiersValid(const auto& input) const {
        const auto anyHeld = [&](auto... keys) { return (input.getKey(keys) || ...); };
        return (!shift_ || anyHeld(KeyCode::LeftShift, KeyCode::RightShift)) &&
               (!alt_ || anyHeld(KeyCode::LeftAlt, KeyCode::RightAlt, KeyCode::AltGr)) &&
               (!ctrl_ || anyHeld(KeyCode::LeftControl, KeyCode::RightControl));
    }
    bool getKey(const auto& input) const { return input.getKey(keyCode_) && modifiersValid(input); }
    // Only the main key must go down now; the modifiers must already be held. Pressing S and then
    // Ctrl does not trigger Ctrl+S.
    bool getKeyDown(const auto& input) const { return input.getKeyDown(keyCode_) && modifiersValid(input); }
    // Letting go of a required modifier before the main key means this release is not reported.
    bool getKeyUp(const auto& input) const { return input.getKeyUp(keyCode_) && modifiersValid(input); }

    constexpr bool operator==(const KeyCodeWithModifiers&) const = default;
    constexpr int GetHashCode() const {
        return combineHash(combineHash(combineHash(hashOf(keyCode_), shift_), alt_), ctrl_);
    }
    std::string ToString() const {
        return format("KeyCodeWithModifiers(_keyCode: {0}, _shift: {1}, _alt: {2}, _ctrl: {3})", keyCode_, shift_, alt_,
                      ctrl_);
    }
    QEL_FIELDS(keyCode_, shift_, alt_, ctrl_)

private:
    KeyCode keyCode_{};
    bool shift_ = false;
    bool alt_ = false;
    bool ctrl_ = false;
};

} // namespace qel::lib
