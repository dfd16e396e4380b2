#pragma once

#include "core/fields/fields.h"
#include "core/values/option.h"
#include "game/base.h"

// What tutorials and overrides say of the controls, and what the controls know of the local character.

namespace game {

/// The input and HUD elements that tutorials highlight; a set of flags.
enum class UIElement : std::uint32_t {
    None = 0,
    Melee = 1,
    JumpButton = 4,
    Ranged = 8,
    PickUp = 16,
    MoveJoystick = 32,
    AbilityButton = 64,
    JumpJoystick = 128,
    AutoAim = 256,
    ManualAim = 512,
    HoldDeviceLikeThis = 1024,
    MiniMap = 2048,
    ConquestYourBar = 4096,
    ConquestEnemyBar = 8192,
    SkipButton = 16384,
    AllHUD = 32768,
};
QEL_ENUM_NAMES(UIElement, None, Melee, JumpButton, Ranged, PickUp, MoveJoystick, AbilityButton, JumpJoystick, AutoAim,
               ManualAim, HoldDeviceLikeThis, MiniMap, ConquestYourBar, ConquestEnemyBar, SkipButton, AllHUD)

constexpr UIElement operator|(UIElement a, UIElement b) {
    return static_cast<UIElement>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
constexpr UIElement operator&(UIElement a, UIElement b) {
    return static_cast<UIElement>(static_cast<std::uint32_t>(a) & static_cast<std::uint32_t>(b));
}

/// What the local character is doing, for the controls.
struct LocalPlayerState {
    bool isGrounded = false, isAlive = false, isOnZipLine = false, isOnLedge = false;
    QEL_RECORD(LocalPlayerState, isGrounded, isAlive, isOnZipLine, isOnLedge)
};

/// Set by a tutorial step: without it every control shows; with it, a control shows only where it has options.
struct ControlOptions {
    /// Shown but disabled; this is what a press tells the player.
    Option<std::string> _disableControl;
    QEL_FIELDS(_disableControl)

    const Option<std::string>& disableControl() const { return _disableControl; }
};

/// Empty hides the control.
using ControlVisible = Option<ControlOptions>;

struct ControlsOverrides {
    ControlVisible _pickUp, _melee, _movement, _ability, _jumpJoystick, _autoAim, _manualAim, _jumpButton;
    QEL_FIELDS(_pickUp, _melee, _movement, _ability, _jumpJoystick, _autoAim, _manualAim, _jumpButton)
};

/// What the overrides say of one control.
struct ControlState {
    bool isVisible = true, isEnabled = true;
    std::string clickedOnDisabledButVisibleText;
};

/// Empty while no override is in force.
struct EnabledControlsOverrideOption {
    Option<ControlsOverrides> value;
    QEL_FIELDS(value)

    ControlState pickUp() const { return query(&ControlsOverrides::_pickUp); }
    ControlState melee() const { return query(&ControlsOverrides::_melee); }
    ControlState movement() const { return query(&ControlsOverrides::_movement); }
    ControlState ability() const { return query(&ControlsOverrides::_ability); }
    ControlState jumpJoystick() const { return query(&ControlsOverrides::_jumpJoystick); }
    ControlState autoAim() const { return query(&ControlsOverrides::_autoAim); }
    ControlState manualAim() const { return query(&ControlsOverrides::_manualAim); }
    ControlState jumpButton() const { return query(&ControlsOverrides::_jumpButton); }

private:
    ControlState query(ControlVisible ControlsOverrides::*control) const;
};

} // namespace game
