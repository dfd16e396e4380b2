/*
 * Turns the local player's keyboard and touch state into one input record per poll, and owns the
 * controls that supply it from creation to disposal. A poll joins both devices field by field,
 * publishes the fresh aim to the relay room, then decides whether the record carries that aim or
 * repeats the last one sent. Where simpler rules leave this open, the ranged weapon's update is
 * tried on copied state to see whether it would have an effect. The last sent aim byte links one
 * poll to the next. Either device may be absent, so the methods check for it first.
 */
#include "game/input/local_input.h"

#include "game/analytics/game_analytics.h"
#include "game/character/appearance.h"
#include "game/character/character_view.h"
#include "game/match/player/local_player_data.h"
#include "game/match/session/corvex_client.h"
#include "game/networking/corvex/corvex_catalogue.h"
#include "game/utils/dev_switches.h"
#include "platform/engine/input/input.h"
#include "platform/engine/scene/scene.h"
#include "platform/engine/system/application.h"
#include "platform/engine/system/random.h"
#include "platform/engine/ui/events/key_map.h"
#include "platform/engine/window/screen.h"
#include "platform/relay/client/relay_client.h"
#include "progression/data/assets/weapon_data_asset.h"
#include "reactive/log/log.h"
#include "reactive/values/rx_val_ops.h"
#include "sim/data/assets/ability_data.h"
#include "sim/data/assets/character_data.h"
#include "sim/data/assets/game_config.h"
#include "sim/data/assets/weapon_data.h"
#include "sim/state/frame.h"
#include "sim/systems/detrix_game.h"
#include "sim/systems/weapons/weapon_system.h"
#include "toolkit/console/dconsole.h"
#include "toolkit/console/dconsole_registrar.h"

namespace game {
namespace {

// The member pointer lets one helper serve all seven buttons. The result is rebuilt from the held
// state alone.
lockstep::Button pressedIn(const detrix::Input& a, const detrix::Input& b, lockstep::Button detrix::Input::*button) {
    return lockstep::Button::fromHeld((a.*button).isDown() || (b.*button).isDown());
}

/// Puts the frame's step and game clock back, however the trial ends.
class FrameClockRestore {
public:
    explicit FrameClockRestore(Frame& f) : f_(f), number_(f.Number()), clock_(f.NumberGame()) {}
    FrameClockRestore(const FrameClockRestore&) = delete;
    ~FrameClockRestore() { restore(); }

    // Writes back saved values, so it may run twice: the trial calls it before comparing
    // checksums, and the destructor repeats it harmlessly.
    void restore() const {
        f_.setNumber(number_);
        f_.Global().runningGameFrameNumber = clock_;
    }
    // Counts from the saved numbers, so a second call does not move the frame any further.
    void advanceOneStep() const {
        f_.setNumber(number_ + 1);
        f_.Global().runningGameFrameNumber = clock_ + 2;
    }

private:
    Frame& f_;
    std::int32_t number_, clock_;
};

/// A period of 0 frames is reached only at 0.
bool reached(std::int32_t counter, std::int32_t period) { return period == 0 ? counter == 0 : counter % period == 0; }

} // namespace

// Four outcomes: without overrides the default state, for an absent control hidden and disabled,
// for one with a disable text visible but disabled, and otherwise visible and enabled. The text
// travels along so that a press on the disabled control can be answered with it.
ControlState EnabledControlsOverrideOption::query(ControlVisible ControlsOverrides::*control) const {
    if (!value) return {};
    const ControlVisible& visible = value.unsafeGet().*control;
    if (!visible) return {false, false, {}};
    const auto& text = visible.unsafeGet().disableControl();
    if (text) return {true, false, text.unsafeGet()};
    return {true, true, {}};
}

// Dividing by the screen size turns pixels into viewport fractions: (960, 270) on a 1920 x 1080
// screen becomes (0.5, 0.25). The camera must be set.
Vector2 LocalInputSO::PlayerData::aimingVector(Vector2 startPoint, Vector2 mousePosition) const {
    const Vector2 viewport = mousePosition / Screen::size();
    return camera->viewportToWorldPoint(viewport).xy() - startPoint;
}

float LocalInputSO::PlayerData::angle(Vector2 mousePosition) const {
    const Vector2 pivot = toVector2(character->gunRotationBase());
    const Vector2 vector = aimingVector(pivot, mousePosition);
    const float angle = std::atan2(vector.y, vector.x);
    // Mirroring makes "straight ahead" 0 for either facing. For a character facing left, a mouse
    // straight to the left gives pi - pi = 0, and one up to the left gives pi - 3pi/4 = pi/4.
    // Mirrored results run from 0 to 2pi, not from -pi to pi.
    return character->isFacingRight ? angle : math::pi - angle;
}

detrix::Input LocalInputSO::joinInputs(const detrix::Input& first, const detrix::Input& second) {
    // Each field falls back by itself, so the result can mix devices: a first record with Right
    // and no direction, joined with a second holding Left and direction Left, moves right while
    // targeting left.
    const MovementType movement =
        first.movementType() != MovementType::Still ? first.movementType() : second.movementType();
    const TargetingDirection direction = first.targetingDirection() != TargetingDirection::Default
                                             ? first.targetingDirection()
                                             : second.targetingDirection();
    // "Not set" is judged on the packed byte, so a first record that aims at exactly the default
    // value yields to the second.
    const FP aim = first.aim != detrix::Input::defaultAim ? first.unpackedAim() : second.unpackedAim();
    return detrix::Input(
        detrix::Input::packPlayData(movement, direction), aim, pressedIn(first, second, &detrix::Input::jump),
        pressedIn(first, second, &detrix::Input::melee), pressedIn(first, second, &detrix::Input::ranged),
        pressedIn(first, second, &detrix::Input::pickUpWeapon), pressedIn(first, second, &detrix::Input::down),
        pressedIn(first, second, &detrix::Input::up), pressedIn(first, second, &detrix::Input::ability));
}

// Each call makes its own sink, and equality compares the pointers, so two results of this call
// held side by side are not equal.
LocalInputSO::Args LocalInputSO::Args::empty() { return {true, std::make_shared<NoOpGameAnalytics>()}; }

std::string LocalInputSO::Args::ToString() const {
    return format("Args(autoMoveAvailable: {0}, analytics: {1})", autoMoveAvailable,
                  static_cast<const void*>(analytics.get()));
}

bool& LocalInputSO::Init::fakeAim() {
    // One switch for the whole process, shared by all schemes. The console callbacks capture no
    // instance, so they stay valid after a scheme is gone.
    static bool on = false;
    return on;
}

LocalInputSO::Init::Init(const LocalInputSO& backing, const Args& args) {
    // The static initialiser registers the console page with the first scheme built; later ones
    // skip it.
    static const bool pageRegistered = [] {
        DConsole::instance().registrarOnShow(
            NeverDisposeDisposableTracker::instance(), "Input", [](DConsole&, DConsoleRegistrar& registrar) {
                registrar.registerToggle(
                    "Fake aim", [] { return fakeAim(); }, [](bool on) { fakeAim() = on; });
            });
        return true;
    }();
    (void)pageRegistered;
    // Forcing touch input replaces only the device's own report; the Windows player still gets no
    // touch controls.
    if (Application::platform() != RuntimePlatform::WindowsPlayer &&
        (kestrum::Input::settings().touchSupported || backing.forceTouchInput())) {
        touchInput_ = instantiate(backing._touchInput.get());
        touchInput_->init(args.autoMoveAvailable, args.analytics);
        dontDestroyOnLoad(&touchInput_->node());
    }
    // Must follow the touch block, because the keyboard is told whether touch controls exist. Both
    // devices can be present at once, or neither.
    if (!Application::isMobilePlatform() && !backing.disableKeyboardInput()) {
        const auto keyboard = instantiate(backing._keyboardInput.get());
        // Kept across scene loads, so nothing but Dispose removes the controls.
        dontDestroyOnLoad(&keyboard->node());
        keyboard_ = std::make_unique<KeyboardInput::Init>(keyboard, touchInput_.exists());
    }
    const RxVal<bool> hide = RxValOps::zip(disableUI_.activated(), DisplaySwitches::showInputUI(),
                                           [](bool disabled, bool shown) { return disabled || !shown; });
    // The callback captures this, so the subscription must end with the scheme, which tracker_
    // sees to. It checks both devices because either may be missing.
    hide.subscribe(tracker_, [this](bool hidden) {
        if (keyboard_) keyboard_->setActive(!hidden);
        if (touchInput_) touchInput_->node().setActive(!hidden);
    });
}

LocalInputSO::Init::~Init() { Dispose(); }

// Clears each reference after destroying what it points to, so the destructor's second pass finds
// no controls left to destroy.
void LocalInputSO::Init::Dispose() {
    if (touchInput_) kestrum::destroy(&touchInput_->node());
    touchInput_ = nullptr;
    if (keyboard_) keyboard_->destroy();
    keyboard_.reset();
    tracker_.Dispose();
}

void LocalInputSO::Init::setHighlightOnButtons(UIElement buttons) {
    if (touchInput_) touchInput_->setHighlightOnButtons(buttons);
    if (keyboard_) keyboard_->setHighlightOnButtons(buttons);
}

void LocalInputSO::Init::setHighlightOnButton(UIElement button, bool enabled) {
    if (touchInput_) touchInput_->setHighlightOnButton(button, enabled);
    // The keyboard answers only for the pick-up button here; other buttons concern the touch
    // controls alone.
    if (button == UIElement::PickUp && keyboard_) keyboard_->showPickUpWeaponTutorial(enabled);
}

void LocalInputSO::Init::setAutoWeaponPickupProgress(Option<float> progress) {
    if (touchInput_) touchInput_->setAutoWeaponPickupProgress(progress);
}

void LocalInputSO::Init::update(const LocalPlayerState& state, const Frame& f, const Character& character) {
    if (touchInput_) touchInput_->update(state, f, character);
    if (keyboard_) keyboard_->update(f, character);
}

void LocalInputSO::Init::kestrumUpdate() {
    if (!keyboard_) return;
    keyboard_->kestrumUpdate();
    // A held mouse aims wherever it is pressed; a free one points and clicks, and its press that takes the mouse
    // again does not fire.
    if (const auto fingers = touchInput_ ? touchInput_->getComponent<KeyFingers>() : nullptr) {
        fingers->mouse = KeyboardInput::Init::holdsMouse() ? KeyFingers::Mouse::Aims : KeyFingers::Mouse::Points;
    }
}

bool LocalInputSO::Init::shouldShowCrosshair() const { return touchInput_ ? touchInput_->shouldShowCrosshair() : true; }

Option<Vector2> LocalInputSO::Init::aimVisualFeedbackPos() const {
    return touchInput_ ? touchInput_->aimVisualFeedbackPos() : None;
}

Option<Vector2> LocalInputSO::Init::crossHairPositionOverride() {
    return keyboard_ ? keyboard_->crossHairPositionOverride() : None;
}

void LocalInputSO::Init::dtxUpdate(const RangedWeaponDataAsset& weapon) {
    if (keyboard_) keyboard_->dtxUpdate(weapon);
}

std::vector<Rect> LocalInputSO::Init::coveredOnScreen() const {
    return touchInput_ ? touchInput_->coveredOnScreen() : std::vector<Rect>();
}

void LocalInputSO::Init::cameraUpdated(const LocalPlayerData& player) {
    if (keyboard_) keyboard_->cameraUpdated(player);
    // Keys and the mouse work the touch controls; the mouse aims from the gun.
    const DetrixCharacterInstance* instance = player.character();
    const auto fingers = touchInput_ ? touchInput_->getComponent<KeyFingers>() : nullptr;
    if (!fingers || !instance) return;
    const Camera& camera = *player.camera().camera();
    const Vector2 pivot = instance->binding->gunRotationBase();
    // Being held implies a keyboard, which makes the dereference below valid.
    const bool held = keyboard_ && KeyboardInput::Init::holdsMouse();
    // Both points are passed in screen pixels. The mouse position is an offset from the gun's
    // pivot in world units, so the pivot is added before projecting; a free mouse passes no aim
    // point.
    fingers->setAim(
        some(camera.worldToScreenPoint({pivot, 0}).xy()),
        held ? some(camera.worldToScreenPoint({pivot + keyboard_->mousePosition(), 0}).xy()) : Option<Vector2>());
}

PolledInput LocalInputSO::Init::pollInput(const DetrixGame& game, std::int32_t player, Character& character, Frame& f,
                                          const LocalPlayerData& playerData) {
    // Set again at every poll, so a change made elsewhere lasts only until the next one.
    kestrum::Input::settings().simulateMouseWithTouches = false;
    const auto& locals = game.GetLocalPlayers();
    // The devices drive the first local player only. Any other player, or an empty list, gets the
    // default bot record.
    const bool first = !locals.empty() && player == locals.front();
    detrix::Input input = first ? controlsInput(f, character, playerData) : detrix::Input::DEFAULT_BOT_INPUT;
    if (fakeAim()) input.aim = static_cast<std::uint8_t>(Random::range(0, 255));
    // Taken before the byte may be swapped below, so lastAim() follows the hand even while the
    // record repeats an older aim.
    lastAim_ = input.unpackedAim();

    if (corvex::RelayClient* relay = CorvexClient::current(); relay && relay->inRoom()) {
        CorvexLogic::EVENT_AIM().raise(*relay, CorvexLogic::PlayerAim{input.aim});
    }
    // Only the aim byte is held back; movement, targeting direction and buttons go out fresh. If
    // 120 was sent last and the poll reads 124 without a refresh, the record carries 120 while the
    // relay event and lastAim() have 124.
    if (refreshesAim(input, character, f)) {
        lastSentAimByte_ = input.aim;
    } else {
        input.aim = lastSentAimByte_;
    }
    return {input, InputFlags::Repeatable};
}

detrix::Input LocalInputSO::Init::controlsInput(Frame& f, Character& character, const LocalPlayerData& playerData) {
    Option<detrix::Input> joined;
    // The keyboard comes first in the join, so its movement and aim win over the touch controls.
    // Touch is still polled, because its timers and stick states advance inside that call.
    if (keyboard_) joined = some(keyboard_->getPlayInput(f, character, playerData, overrides_));
    if (touchInput_) joined = some(joinInputs(joined, touchInput_->getPlayInput(character, f, overrides_)));
    return joined.getOrElse(detrix::Input::DEFAULT_PLAYING_INPUT);
}

bool LocalInputSO::Init::refreshesAim(const detrix::Input& fresh, Character& character, Frame& f) {
    const CharacterAbility* ability = character.data->ability.instance();
    // A weapon-firing ability uses the aim at once, so the record must not carry an old one.
    if (fresh.ability.isDown() && assetCast<CharacterAbilityFireWeapon>(ability) && character.ability.canBeActivated(f))
        return true;
    const GameConfig& config = f.gameConfig();
    if (!fresh.ranged.isDown()) {
        // Without a configured period, an idle weapon does not refresh the aim at all. With a
        // period of 30 frames, step 60 refreshes and step 61 repeats.
        const auto& period = config.forceSendAimEveryWhileNotFiring;
        return period && reached(f.Number(), period.unsafeGet().roundedFrames());
    }
    // Before the trial, which would start the dash.
    if (assetCast<CharacterAbilityDash>(ability)) return true;
    // Off the period this falls through to the trial, so an automatic weapon can still refresh on
    // a step where it fires.
    if (character.inventory.ranged.weapon->automatic &&
        reached(f.NumberGame(), config.forceSendAimEveryWhileFiring.roundedFrames()))
        return true;
    // A failed trial counts as "does not fire" and repeats the old aim, so the poll still yields a
    // record. The frame's clock is already back by then, through the guard's destructor.
    try {
        return trialRunFires(fresh, character, f);
    } catch (const std::exception&) {
        vrk::Log::d().error("Error while trying to determine whether going to shoot", std::current_exception());
        return false;
    }
}

bool LocalInputSO::Init::trialRunFires(const detrix::Input& fresh, Character& character, Frame& f) {
    // Copies take the handler's changes to weapon and wait state, so the character keeps its own.
    RangedWeaponState state = character.inventory.ranged;
    WaitStateOption waitState = character.waitState;
    damageDoneThisFrame_.clearDamageDoneThisFrame();
    // Only the editor pays for the checksums. This one is taken before the clock moves.
    const Option<std::uint64_t> checksumBefore = Application::isEditor() ? some(f.CalculateChecksum()) : None;
    const FrameClockRestore clock(f);
    clock.advanceOneStep();
    const auto result = WeaponSystem::handleRangedOnUpdate(f, character, fresh.ranged, state, waitState, nullptr);
    // Has to come before the second checksum, or the moved clock itself would count as a change.
    clock.restore();
    if (checksumBefore && f.CalculateChecksum() != checksumBefore.unsafeGet()) {
        // Caught in refreshesAim, where it is logged and read as no shot.
        throw InvalidOperationException(format("{0} changed frame state!", "handleRangedOnUpdate"));
    }
    return result != HandleRangedOnUpdateResult::NoEffect;
}

} // namespace game
