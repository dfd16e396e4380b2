/*
 * Reads keys, mouse and gamepad, either into an input record or into an aim point for the
 * crosshair. InputKeys and InputGamePad build records straight from the devices, while
 * KeyboardInput::Init returns a blank one and keeps the aim. Its pollDevices gathers mouse motion
 * at most once an engine frame, cameraUpdated later turns that motion into a world offset from the
 * gun's pivot, and crossHairPositionOverride hands the offset out while the mouse is the one
 * aiming. The rest of Init shows the tutorial hints and the ability display.
 */
#include "game/input/keyboard_input.h"

#include "core/functional/f.h"
#include "game/character/character_view.h"
#include "game/input/controls/buttons.h"
#include "game/input/controls/tutorial_controls.h"
#include "game/match/hud/match_windows.h"
#include "game/match/player/local_player_data.h"
#include "platform/engine/input/input.h"
#include "platform/engine/loop/time.h"
#include "platform/engine/window/screen.h"
#include "progression/data/assets/weapon_data_asset.h"
#include "progression/metagame/client_identity.h"
#include "progression/metagame/game_settings.h"
#include "toolkit/input/input_exts.h"

namespace game {
namespace {

bool anyBit(UIElement set, UIElement flags) { return (set & flags) != UIElement::None; }
// Differs from anyBit only for several flags: a set of Ranged alone passes anyBit for Ranged and
// AutoAim together, but fails here.
bool allBits(UIElement set, UIElement flags) { return (set & flags) == flags; }

lockstep::Button held(bool down) { return lockstep::Button::fromHeld(down); }

std::string listText(const std::vector<KeyCode>& keys) {
    std::string text;
    for (const KeyCode key : keys) {
        if (!text.empty()) text += ", ";
        text += toText(key);
    }
    return text;
}

} // namespace

namespace Ext {

// The enum's order is not that of the codes, as Y comes before X but maps to 3 against 2, so a
// cast with an offset cannot replace the switch.
KeyCode convertToKeycode(GamePadButton button) {
    switch (button) {
        case GamePadButton::A: return KeyCode::Joystick1Button0;
        case GamePadButton::B: return KeyCode::Joystick1Button1;
        case GamePadButton::Y: return KeyCode::Joystick1Button3;
        case GamePadButton::X: return KeyCode::Joystick1Button2;
        case GamePadButton::LeftBumper: return KeyCode::Joystick1Button4;
        case GamePadButton::RightBumper: return KeyCode::Joystick1Button5;
        case GamePadButton::Start: return KeyCode::Joystick1Button7;
        case GamePadButton::End: return KeyCode::Joystick1Button6;
        case GamePadButton::LeftStickButton: return KeyCode::Joystick1Button8;
        case GamePadButton::RightStickButton: return KeyCode::Joystick1Button9;
    }
    // Reached only by a number cast to the enum that names none of its values.
    F::matchErr<KeyCode>("button", std::to_string(static_cast<int>(button)));
}

bool getKey(KeyCode key) { return kestrum::Input::getKey(key); }

} // namespace Ext

std::int32_t InputKeys::GetHashCode() const {
    std::int32_t hash = 0;
    for (const auto* list : {&left, &right, &jump, &down, &up, &melee, &ranged, &ability, &pickUpWeapon}) {
        // Multiplied as unsigned, so that an overflow wraps instead of being undefined. The
        // running hash makes the order of the lists count: the same key under left and under right
        // generally hashes differently.
        hash = static_cast<std::int32_t>(static_cast<std::uint32_t>(hash) * 397u) ^ hashOf(*list);
    }
    return hash;
}

std::string InputKeys::ToString() const {
    return "InputKeys(left: [" + listText(left) + "], right: [" + listText(right) + "], jump: [" + listText(jump) +
           "], down: [" + listText(down) + "], up: [" + listText(up) + "], melee: [" + listText(melee) +
           "], ranged: [" + listText(ranged) + "], ability: [" + listText(ability) + "], pickUpWeapon: [" +
           listText(pickUpWeapon) + "])";
}

detrix::Input InputKeys::getPlayInput(FP aim, TargetingDirection direction) const {
    // Left wins while both directions are held.
    const MovementType movement = InputExts::getKey(left)    ? MovementType::Left
                                  : InputExts::getKey(right) ? MovementType::Right
                                                             : MovementType::Still;
    // The mouse buttons count whatever keys are bound, so an empty melee or ranged list still
    // leaves those actions on the mouse.
    return detrix::Input(detrix::Input::packPlayData(movement, direction), aim, held(InputExts::getKey(jump)),
                         held(InputExts::getKey(melee) || kestrum::Input::getMouseButton(1)),
                         held(InputExts::getKey(ranged) || kestrum::Input::getMouseButton(0)),
                         held(InputExts::getKey(pickUpWeapon) || kestrum::Input::getMouseButton(3)),
                         held(InputExts::getKey(down)), held(InputExts::getKey(up)), held(InputExts::getKey(ability)));
}

detrix::Input InputGamePad::getPlayInput() const {
    const float horizontal = kestrum::Input::getAxis("Horizontal"), vertical = kestrum::Input::getAxis("Vertical");
    // Tilts of up to 0.2 either way are a dead zone: 0.15 stands still and -0.3 goes left.
    const MovementType movement = horizontal > 0.2f    ? MovementType::Right
                                  : horizontal < -0.2f ? MovementType::Left
                                                       : MovementType::Still;
    const auto key = [](GamePadButton button) { return held(Ext::getKey(Ext::convertToKeycode(button))); };
    // Same order of buttons as in InputKeys::getPlayInput: a vertical axis above 0.5 fills the
    // place of down, one below -0.5 that of up. The ability has no gamepad button and is never
    // held.
    return detrix::Input(detrix::Input::packPlayData(movement, TargetingDirection::Default),
                         FP::fromFloatUnsafe(kestrum::Input::getAxis("joystickAxis5")), key(jump), key(melee),
                         key(ranged), key(dropSlot), held(vertical > 0.5f), held(vertical < -0.5f), held(false));
}

KeyboardInput::Init::Init(Handle<KeyboardInput> backing, bool touchIsActive)
    : backing_(backing), touchIsActive_(touchIsActive) {
    if (backing_->_tutorialButtonsPanel) backing_->_tutorialButtonsPanel->setActive(false);
    if (backing_->_tutorialDropWeaponPanel) backing_->_tutorialDropWeaponPanel->setActive(false);
    if (backing_->abilityButton) backing_->abilityButton->node().setActive(!touchIsActive_);
    if (ClientPlatform::current().isStandalone()) {
        const float scale = GameSettings::instance().inGameInterfaceScale.value();
        // Multiplies the scale already there, so each construction over the same component applies
        // the factor once more.
        for (const auto& transform : backing_->_uiToScale) transform->setLocalScale(transform->localScale() * scale);
    }
}

detrix::Input KeyboardInput::Init::getPlayInput(const Frame&, const Character&, const LocalPlayerData&,
                                                const EnabledControlsOverrideOption&) {
    pollDevices();
    // 128 is no aim, so that the touch controls' aim wins the join.
    detrix::Input blank;
    blank.aim = detrix::Input::defaultAim;
    return blank;
}

void KeyboardInput::Init::update(const Frame& f, const Character& character) const {
    if (backing_->abilityButton) backing_->abilityButton->updateState(f, character);
}

void KeyboardInput::Init::dtxUpdate(const RangedWeaponDataAsset& weapon) {
    crosshairDistanceLimitInSimulation_ = weapon.crosshairDistance;
    if (GameSettings::instance().limitMouseAim.value()) {
        // Shortens the offset but keeps its direction: with a limit of 10, (30, 40) becomes (6,
        // 8).
        mousePosition_ = Vector2::clampMagnitude(mousePosition_, crosshairDistanceLimitInSimulation_);
    }
}

void KeyboardInput::Init::cameraUpdated(const LocalPlayerData& player) {
    const DetrixCharacterInstance* instance = player.character();
    // Motion gathered so far stays pending until there is a character to aim from.
    if (!instance) return;
    const Vector2 pivot = instance->binding->gunRotationBase();
    const Camera& camera = *player.camera().camera();
    if (pendingMotion_ != Vector2::zero) {
        const float scale = backing_->mouseSensitivity * SettingsWindow::mouseSensitivity();
        // The exchange empties the pending motion as it is used, so no pixel is applied twice.
        // Moving comes before the clamp below, which then keeps the final point on the screen.
        mousePosition_ =
            movedAimPoint(camera, pivot, mousePosition_, std::exchange(pendingMotion_, Vector2::zero) * scale);
    }
    const Vector3 viewport = camera.worldToViewportPoint({pivot + mousePosition_, 0});
    const Vector2 clamped{math::clamp01(viewport.x), math::clamp01(viewport.y)};
    // A point already on the screen is left untouched, without rounding from a trip to the
    // viewport and back. Otherwise (1.2, 0.5) is pulled to (1, 0.5) at the same depth.
    if (clamped == viewport.xy()) return;
    mousePosition_ = camera.viewportToWorldPoint({clamped, viewport.z}).xy() - pivot;
}

Option<Vector2> KeyboardInput::Init::crossHairPositionOverride() {
    // Polled first, so the answer reflects the device used in this frame, whichever caller comes
    // first.
    pollDevices();
    return useAbsoluteAim_ ? None : some(mousePosition_);
}

void KeyboardInput::Init::setHighlightOnButtons(UIElement buttons) const {
    const KeyboardInput& k = *backing_;
    if (k._tutorialButtonsPanel) k._tutorialButtonsPanel->setActive(buttons != UIElement::None);
    const bool mouseLeft = anyBit(buttons, UIElement::Ranged | UIElement::AutoAim | UIElement::ManualAim);
    const bool mouseRight = allBits(buttons, UIElement::Melee);
    // Passes the state on even if it has not changed, so a key's enable or disable event fires
    // again on every call.
    const auto highlight = [](const Handle<KeyboardTutorialKey>& key, bool active) {
        if (key) key->setHighlight(active);
    };
    highlight(k._tutKeyMouseLeft, mouseLeft);
    highlight(k._tutKeyMouseRight, mouseRight);
    SceneNodeStateExts::apply(k._tutorialMouseActive, mouseLeft || mouseRight);
    // Both ways of jumping share the space bar, so either flag is enough.
    highlight(k._tutKeySpace, anyBit(buttons, UIElement::JumpButton | UIElement::JumpJoystick));
    highlight(k._tutKeyShift, allBits(buttons, UIElement::PickUp));
    const bool move = allBits(buttons, UIElement::MoveJoystick);
    highlight(k._tutKeyA, move);
    highlight(k._tutKeyD, move);
    highlight(k._tutKeyW, false);
    highlight(k._tutKeyE, false);
}

void KeyboardInput::Init::showPickUpWeaponTutorial(bool enabled) const {
    if (backing_->_tutorialDropWeaponPanel) {
        backing_->_tutorialDropWeaponPanel->setActive(enabled && !clickedPickUpWeaponAtLeastOnce_);
    }
}

void KeyboardInput::Init::setActive(bool active) const { backing_->node().setActive(active); }

void KeyboardInput::Init::destroy() const {
    if (backing_) kestrum::destroy(&backing_->node());
}

Vector2 KeyboardInput::Init::movedAimPoint(const Camera& camera, Vector2 pivot, Vector2 offset, Vector2 pixels) {
    // The offset goes to screen space, is moved there in pixels and comes back at the same depth,
    // so a motion covers the same distance on the screen at any zoom.
    const Vector3 from = camera.worldToScreenPoint({pivot + offset, 0});
    return camera.screenToWorldPoint({from.xy() + pixels, from.z}).xy() - pivot;
}

bool KeyboardInput::Init::holdsMouse() { return kestrum::Screen::settings().cursorLock == CursorLockMode::Locked; }

void KeyboardInput::Init::pollDevices() {
    const std::int32_t frame = Time::frameCount();
    // Several methods poll in one frame; without this check the same mouse motion would be added
    // once for each of them.
    if (frame == lastInputPollFrame_) return;
    lastInputPollFrame_ = frame;
    if (!holdsMouse()) {
        // A free cursor aims where it is pressed, not at the point that the held mouse left.
        useAbsoluteAim_ = true;
        // Motion left from the time the mouse was held must not move the aim point once it is held
        // again.
        pendingMotion_ = Vector2::zero;
    } else if (const Vector2 motion = kestrum::Input::mouseDelta(); motion != Vector2::zero) {
        // A held mouse at rest changes nothing, so the stick keeps the aim until the mouse moves.
        useAbsoluteAim_ = false;
        pendingMotion_ += motion;
    }
    const Vector2 stick(kestrum::Input::getAxis(GamepadAxis::RightX), kestrum::Input::getAxis(GamepadAxis::RightY));
    // Checked after the mouse, so the stick wins a frame in which both move. Letting it go keeps
    // the last direction, and its tilt does not count: (0.3, 0.4) becomes (0.6, 0.8).
    if (stick != Vector2::zero) {
        useAbsoluteAim_ = true;
        absoluteAim_ = stick.normalized();
    }
}

} // namespace game
