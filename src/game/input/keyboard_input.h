#pragma once

#include "core/math/key_code.h"
#include "game/base.h"
#include "game/input/input_elements.h"
#include "platform/engine/scene/component.h"
#include "sim/state/fwd.h"
#include "sim/state/records/input.h"
#include "toolkit/references/scene_node_state.h"

namespace game {

class AbilityButton;
class KeyboardTutorialKey;
class LocalPlayerData;
class RangedWeaponDataAsset;

/// The first gamepad's buttons.
enum class GamePadButton { A, B, Y, X, LeftBumper, RightBumper, Start, End, LeftStickButton, RightStickButton };
QEL_ENUM_NAMES(GamePadButton, A, B, Y, X, LeftBumper, RightBumper, Start, End, LeftStickButton, RightStickButton)

namespace Ext {

/// The engine's code of the button on the first joystick. Throws `ArgumentOutOfRangeException` for another value.
KeyCode convertToKeycode(GamePadButton button);
/// Held in this engine frame.
bool getKey(KeyCode key);

} // namespace Ext

/// Keys and mouse buttons turned into a record.
struct InputKeys {
    std::vector<KeyCode> left, right, jump, down, up, melee, ranged, ability, pickUpWeapon;
    QEL_FIELDS(left, right, jump, down, up, melee, ranged, ability, pickUpWeapon)

    bool operator==(const InputKeys&) const = default;
    std::int32_t GetHashCode() const;
    std::string ToString() const;

    /// `aim` runs from -1 to 1. The right mouse button swings, the left fires, the fourth picks up.
    detrix::Input getPlayInput(FP aim, TargetingDirection direction) const;
};

/// Gamepad buttons and axes turned into a record.
struct InputGamePad {
    GamePadButton jump = GamePadButton::A, melee = GamePadButton::X, ranged = GamePadButton::RightBumper,
                  dropSlot = GamePadButton::Y;
    QEL_FIELDS(jump, melee, ranged, dropSlot)

    /// "Horizontal" moves, "joystickAxis5" aims, "Vertical" is down and up.
    detrix::Input getPlayInput() const;
};

/// The keyboard and mouse layout: its hints for tutorials and its ability display.
class KeyboardInput final : public SceneComponent {
public:
    Handle<AbilityButton> abilityButton;
    /// Times the player's setting (`SettingsWindow::mouseSensitivity`): screen pixels that the aim point moves for each
    /// pixel of mouse motion.
    float mouseSensitivity = 100;
    Handle<SceneNode> _tutorialButtonsPanel, _tutorialDropWeaponPanel;
    /// Scaled by the interface scale on the desktop.
    std::vector<Handle<Transform>> _uiToScale;
    Handle<KeyboardTutorialKey> _tutKeyW, _tutKeyA, _tutKeyD, _tutKeyE, _tutKeyShift, _tutKeySpace, _tutKeyMouseLeft,
        _tutKeyMouseRight;
    /// Applied while a mouse hint is highlighted, inverted otherwise.
    std::vector<SceneNodeState> _tutorialMouseActive;
    bool forceAutoAim = false;
    QEL_FIELDS(abilityButton, mouseSensitivity, _tutorialButtonsPanel, _tutorialDropWeaponPanel, _uiToScale, _tutKeyW,
               _tutKeyA, _tutKeyD, _tutKeyE, _tutKeyShift, _tutKeySpace, _tutKeyMouseLeft, _tutKeyMouseRight,
               _tutorialMouseActive, forceAutoAim)

    class Init;
};

/// The keyboard scheme at run time. Its record is blank: the touch controls, which the keys work, steer.
class KeyboardInput::Init {
public:
    Init(Handle<KeyboardInput> backing, bool touchIsActive);
    Init(const Init&) = delete;

    /// Every byte 0, but for the aim byte 128, which is no aim.
    detrix::Input getPlayInput(const Frame& f, const Character& character, const LocalPlayerData& playerData,
                               const EnabledControlsOverrideOption& overrides);
    void update(const Frame& f, const Character& character) const;
    void kestrumUpdate() { pollDevices(); }
    void dtxUpdate(const RangedWeaponDataAsset& weapon);
    /// Keeps the mouse's aim point on the screen.
    void cameraUpdated(const LocalPlayerData& player);
    /// None while aiming by controller, as at first, and while the mouse is free.
    Option<Vector2> crossHairPositionOverride();
    void setHighlightOnButtons(UIElement buttons) const;
    void showPickUpWeaponTutorial(bool enabled) const;
    void setActive(bool active) const;
    void destroy() const;

    Vector2 mousePosition() const { return mousePosition_; }
    Handle<KeyboardInput> backing() const { return backing_; }

    /// The match holds the mouse and hides its cursor, so that its motion moves the aim point; else the cursor is free
    /// and the mouse points and clicks.
    static bool holdsMouse();
    /// The aim point `offset` from `pivot` (world units) moved by `pixels` on the camera's screen, as an offset again.
    static Vector2 movedAimPoint(const Camera& camera, Vector2 pivot, Vector2 offset, Vector2 pixels);

private:
    /// Once an engine frame: mouse motion while held, and the gamepad's right stick.
    void pollDevices();

    Handle<KeyboardInput> backing_;
    bool touchIsActive_;
    /// From the gun's pivot.
    Vector2 mousePosition_{0, 10};
    Vector2 absoluteAim_{1, 0};
    float crosshairDistanceLimitInSimulation_ = 10;
    bool useAbsoluteAim_ = true;
    std::int32_t lastInputPollFrame_ = -1;
    bool clickedPickUpWeaponAtLeastOnce_ = false;
    /// Screen pixels the held mouse has moved since the last camera update.
    Vector2 pendingMotion_;
};

} // namespace game
