/*
 * Turns the on-screen sticks and buttons into one input record per poll, and keeps their visuals,
 * tutorial overlays and vibration in step. Each poll reads both sticks, settles the aim, lets
 * auto-move replace movement and jump, then applies the control overrides and adds automatic
 * pick-up and melee. Much of the outcome depends on state kept between polls: how far the ranged
 * stick has been pulled, when a stick jump began, and when melee was last checked. A separate view
 * update feeds cooldowns and ghost mode to the visuals. The code also reports which parts of the
 * picture the controls cover.
 */
#include "game/input/touch_input.h"

#include "core/functional/f.h"
#include "game/analytics/game_analytics.h"
#include "game/input/controls/buttons.h"
#include "game/input/controls/channel_buttons.h"
#include "game/input/controls/game_ui.h"
#include "game/input/controls/joystick.h"
#include "game/input/controls/tutorial_controls.h"
#include "game/match/player/cooldowns.h"
#include "platform/engine/system/application.h"
#include "platform/engine/system/vibration.h"
#include "platform/engine/ui/events/key_map.h"
#include "platform/engine/ui/graphics/canvas.h"
#include "platform/engine/ui/layout/rect_transform.h"
#include "platform/engine/ui/tools/shown_controls.h"
#include "platform/engine/window/screen.h"
#include "progression/data/assets/weapon_data_asset.h"
#include "progression/data/database/wrappers.h"
#include "progression/metagame/game_settings.h"
#include "reactive/log/log.h"
#include "sim/bots/bot_system.h"
#include "sim/data/assets/character_data.h"
#include "sim/data/assets/weapon_data.h"
#include "sim/state/frame.h"
#include "sim/systems/weapons/auto_aim.h"
#include "sim/systems/weapons/weapon_system.h"
#include "toolkit/android/android_activity.h"
#include "toolkit/android/system/context.h"

namespace game {
namespace {

using Threshold = TouchInput::RangedStickState::RangedThreshold;

bool anyBit(UIElement set, UIElement flags) { return (set & flags) != UIElement::None; }

lockstep::Button held(bool down) { return lockstep::Button::fromHeld(down); }

// Accepts an empty handle, so a layout may leave out optional parts such as tutorial overlays.
void setActive(const auto& component, bool active) {
    if (component) component->node().setActive(active);
}

/// Whether a jump is allowed now, and whether it pushes off a wall: the rules of the movement system.
std::pair<bool, bool> allowJump(const Character& c, MovementType movement) {
    const WallTouchState wall = c.wallTouchState;
    // Pushing off means moving away from the touched wall: a wall on the left needs movement to
    // the right. Hanging on a ledge rules it out.
    const bool offWall =
        c.ledgeState == LedgeState::None && ((wall == WallTouchState::Left && movement == MovementType::Right) ||
                                             (wall == WallTouchState::Right && movement == MovementType::Left));
    // From a ledge a jump is allowed whatever the jump state, and does not count as a wall jump.
    if (c.ledgeState != LedgeState::None) return {true, false};
    const CharacterPhysicsData& physics = *c.data->characterPhysics;
    // The second jump needs a vertical speed above the threshold. With a threshold of -5, a
    // character falling at 4 may still jump and one falling at 6 may not. Once InAirJumped, only a
    // wall allows another.
    const bool allowed =
        c.jumpState == JumpState::Grounded || (physics.allowDoubleJumping && c.jumpState == JumpState::InAir &&
                                               c.dynamicBody.velocity.y > physics.doubleJumpThresholdVelocity);
    return {allowed || offWall, offWall};
}

TargetingDirection directionOf(const TouchInput::RangedStickState& state) {
    if (!state.facingRight) return TargetingDirection::Default;
    return state.facingRight.unsafeGet() ? TargetingDirection::Right : TargetingDirection::Left;
}

} // namespace

// Android reads these as milliseconds, starting with a wait and then alternating on and off: no
// wait, 3 on, 60 off, 3 on. The jump pattern below has the same shape with a gap of 6, so it feels
// like a single tick.
const std::vector<std::int64_t> TouchInput::patternCancel{0, 3, 60, 3};
const std::vector<std::int64_t> TouchInput::patternJump{0, 2, 6, 2};

void TouchInput::init(bool autoMoveAvailable, std::shared_ptr<IGameAnalytics> analytics) {
    autoMoveAvailable_ = autoMoveAvailable;
    setActive(autoMove, autoMoveAvailable);
    // The callback holds its own share of the analytics, which therefore lives as long as the
    // subscription.
    if (autoMoveAvailable && autoMove && analytics) {
        autoMove->isToggledRx().subscribe(
            tracker_, [analytics](bool on) { analytics->logEvent(GameEvent::AutoMoveToggled{on}); });
    }
}

void TouchInput::start() {
    joystickMovement->update(None);
    joystickRanged->update(None);
    if (canvasScaler) {
        const float dpi = Screen::dpi();
        // A screen that reports no density is left at the laid-out scale, which also avoids
        // dividing by zero.
        if (dpi > 0) {
            const Vector2 mm = Screen::size() / dpi * 25.4f;
            // Only screens taller than the reference are adjusted, and only in reference height.
            // For example, 1600 pixels at 254 dpi are 160 mm; with a reference of 80 mm the
            // reference height doubles.
            if (mm.y > static_cast<float>(referenceHeightMM)) {
                const Vector2 reference = canvasScaler->referenceResolution;
                canvasScaler->referenceResolution = {reference.x,
                                                     reference.y * mm.y / static_cast<float>(referenceHeightMM)};
            }
        }
    }
    // Overlays start hidden and appear only through the highlight calls.
    for (const auto& tutorial : {tutorialMovement, tutorialJumpWithStick, tutorialJumpButton, tutorialAbility,
                                 tutorialAutoAim, tutorialManualAim})
        setActive(tutorial, false);
    setActive(tutorialHoldDevice, false);
    if (tutorialTextMessage) tutorialTextMessage->setInitialState();
    width_.subscribe(tracker_, [this](float width) {
        joystickMovement->setWidth(width);
        joystickMovement->setHeight(width * 1.2f);
    });
    // Unlike the width above, this skips the current value, so the jump visuals stay as laid out
    // until ghost mode first changes.
    inGhostMode_.subscribeWithoutEmit(tracker_, [this](bool ghost) { jump->setVisualsActive(!ghost); });
    listOnTestChannel(tracker_, {jump, ranged});
}

// Not a plain read: it moves the stick, jump, melee and pick-up states on, so skipped or extra
// polls change the result. Visibility from the overrides decides which controls are shown, while
// enabling decides what reaches the record.
detrix::Input TouchInput::getPlayInput(const Character& c, Frame& f, const EnabledControlsOverrideOption& overrides) {
    const ControlState ability = overrides.ability(), movement = overrides.movement(), melee = overrides.melee(),
                       jumpJoystick = overrides.jumpJoystick(), jumpButton = overrides.jumpButton(),
                       pickUp = overrides.pickUp(), autoAim = overrides.autoAim(), manualAim = overrides.manualAim();
    const bool withOverrides = overrides.value.isSome();

    const Vector2 stick =
        joystickMovement->getPosition(movementInputArea->calculateTouchPosition()).getOrElse(Vector2::zero);
    // Read after getPosition, so that it reflects this poll's touch.
    const bool stickTouched = joystickMovement->currentPosition().isSome();
    const std::int32_t clock = f.NumberGame();
    // The same game frame can be polled twice. Running stickJump again would find the jump it has
    // just started and, on the ground, answer false, losing the press; the first answer is reused
    // instead.
    const bool repeatedPoll = clock == lastPolledFrame_;
    lastPolledFrame_ = clock;

    // Computed even when movement is disabled, since the tutorial overlay must notice the attempt.
    const MovementType stickMovement = movementFromStick(stick);
    MovementType movementType = movement.isEnabled ? stickMovement : MovementType::Still;
    const bool rangedShown = autoAim.isVisible || manualAim.isVisible;
    bool leftStickJump = repeatedPoll ? lastLeftStickJump_ : stickJump(c, f, stick, movementType);
    lastLeftStickJump_ = leftStickJump;

    Option<Vector2> v = rangedShown ? joystickRanged->getPosition(ranged->touchPosition()) : None;
    // The ring appears where a finger lands, so it shows the pull of a key's or the mouse's finger only from a later
    // frame on; the finger pulls from its first.
    if (v && v.unsafeGet().magnitude() < rangedJoystickAimDeadZone) {
        const auto fingers = getComponent<KeyFingers>();
        if (const auto pull = fingers ? fingers->pullOn(ranged->node()) : None) v = pull;
    }
    // Decides the firing style below: an automatic weapon fires while the stick is held, any other
    // when it is released.
    const bool automatic = c.inventory.ranged.weapon->automatic;

    jump->node().setActive(jumpButton.isVisible);
    ranged->node().setActive(rangedShown);
    abilityDownUp->node().setActive(ability.isVisible);
    const bool movementShown = movement.isVisible || jumpJoystick.isVisible;
    joystickMovement->node().setActive(movementShown);
    if (movementVisualWhenNotTouching) {
        // The resting hint gives way to the real stick during a touch, and hides in ghost mode.
        movementVisualWhenNotTouching->setActive(movementShown && !stickTouched && !c.isInGhostMode());
    }
    if (ranged->visuals) ranged->setVisualsActive(rangedShown && !v && !c.isInGhostMode());

    // Cleared for each poll and set by automaticAim. The override rules and the auto-aim overlay
    // below read it to learn which kind of aiming was used.
    automaticAimAsked_ = false;
    // An enabled ability also needs a target, so it turns the search on even with auto-aim
    // disabled. Shots stay blocked then, because the ranged rule below asks for autoAim itself.
    const bool autoAimEnabled = autoAim.isEnabled || ability.isEnabled;
    Aim aim;
    bool rangedPress = false, manualAimUsed = false, stateAtRelease = false;
    // Pulled out of the dead zone: the player aims by hand. The aim is stored because the release
    // poll no longer has a stick position to read.
    if (v && v.unsafeGet().magnitude() >= rangedJoystickAimDeadZone) {
        aimVisualFeedbackPos_ = v;
        const AutoAim::Aim manual =
            AutoAim::vectorToAim(FPVector2(FP::fromFloatUnsafe(v.unsafeGet().x), FP::fromFloatUnsafe(v.unsafeGet().y)));
        const bool facingRight = manual.direction == TargetingDirection::Right;
        rangedStickState_ = some(RangedStickState{manual.aim, some(facingRight), Threshold::Crossed});
        aim = {manual.aim, facingRight ? TargetingDirection::Right : TargetingDirection::Left};
        manualAimUsed = true;
        rangedPress = automatic;
    } else if (v) {
        // Touched but inside the dead zone. Either the stick has not been pulled yet, which makes
        // a release a tap, or it has come back from a pull, which makes a release a cancelled
        // shot.
        aimVisualFeedbackPos_ = None;
        aim = automaticAim(f, c, autoAimEnabled);
        Threshold threshold = Threshold::NeverCrossed;
        // Only weapons that fire on release can be cancelled. Coming back at clock 100 marks the
        // stick Returned; the cancel vibration follows at the first poll from 102 on, and clearing
        // the frame keeps it to one buzz.
        if (rangedStickState_ && !automatic) {
            threshold = rangedStickState_.unsafeGet().threshold;
            if (threshold == Threshold::Crossed) {
                threshold = Threshold::Returned;
                thresholdReturnedAtFrame_ = some(clock);
            } else if (threshold == Threshold::Returned && thresholdReturnedAtFrame_ &&
                       clock >= thresholdReturnedAtFrame_.unsafeGet() + 2) {
                thresholdReturnedAtFrame_ = None;
                if (GameSettings::instance().vibrateOnRightStickReturn.value()) vibratePattern(patternCancel);
            }
        }
        rangedStickState_ = some(RangedStickState{aim.aim, None, threshold});
        rangedPress = automatic;
    } else {
        aimVisualFeedbackPos_ = None;
        // A state left from the previous poll means that the finger has just lifted. It is cleared
        // below, so a release lasts for one poll.
        stateAtRelease = rangedStickState_.isSome();
        // A tap (NeverCrossed) and a release from a full pull (Crossed) both fire; a stick that
        // came back to the middle does not.
        rangedPress = !automatic && rangedStickState_ && rangedStickState_.unsafeGet().threshold != Threshold::Returned;
        // A release from a full pull keeps the last aim set by hand. Other cases, including an
        // untouched stick, ask for the automatic aim.
        if (rangedStickState_ && rangedStickState_.unsafeGet().threshold == Threshold::Crossed) {
            aim = {rangedStickState_.unsafeGet().aim, directionOf(rangedStickState_.unsafeGet())};
            manualAimUsed = true;
        } else {
            aim = automaticAim(f, c, autoAimEnabled);
        }
        rangedStickState_ = None;
        thresholdReturnedAtFrame_ = None;
    }

    // A touch on the move stick takes control back without switching the toggle off.
    if (autoMoveAvailable_ && autoMove && autoMove->isToggled() && !stickTouched) {
        autoMoveDriver(f, c, movementType, leftStickJump);
    } else if (autoMoveAvailable_) {
        // Forgets the bot's state whenever auto-move is not driving, so that it starts afresh next
        // time.
        botState_ = {};
    }

    const bool jumpButtonOn = jump->isOn();
    bool jumpPress, rangedOut;
    if (!withOverrides) {
        jumpPress = jumpButtonOn || leftStickJump;
        rangedOut = rangedPress;
    } else {
        // The button and the stick are enabled separately, so a tutorial can teach one way of
        // jumping while the other does nothing.
        jumpPress = (jumpButtonOn && jumpButton.isEnabled) || (jumpJoystick.isEnabled && leftStickJump);
        // The shot passes only if the way it was aimed is enabled. With manual aim alone, a tap is
        // dropped because it used the automatic aim, while a release from a full pull fires.
        rangedOut =
            rangedPress && ((manualAim.isEnabled && manualAimUsed) || (automaticAimAsked_ && autoAim.isEnabled));
        // Overlays get the raw press even when the control is disabled, together with the text for
        // that case.
        const auto tutorial = [](const Handle<TouchButtonTutorial>& overlay, bool pressed, const ControlState& state) {
            if (overlay) overlay->updateState(pressed, state.isEnabled, state.clickedOnDisabledButVisibleText);
        };
        tutorial(tutorialJumpWithStick, stick.y >= 0.8f, jumpJoystick);
        tutorial(tutorialJumpButton, jumpButtonOn, jumpButton);
        tutorial(tutorialAbility, abilityDownUp->isOn(), ability);
        tutorial(tutorialAutoAim, stateAtRelease && automaticAimAsked_, autoAim);
        // With a weapon that fires on release, pulling alone does not count; the overlay sees the
        // press when the shot is let go.
        tutorial(tutorialManualAim, manualAimUsed && rangedPress, manualAim);
        tutorial(tutorialMovement, stickMovement != MovementType::Still, movement);
    }

    bool pickUpPress = false;
    // A full progress presses once. Clearing it prevents a repeat until a new progress is set.
    if (pickUp.isEnabled && maybeAutoWeaponPickupProgress_ && maybeAutoWeaponPickupProgress_.unsafeGet() >= 1) {
        pickUpPress = true;
        maybeAutoWeaponPickupProgress_ = None;
    }
    // While melee is disabled autoMelee is not called, so its check timer and detection stand
    // still.
    const bool meleePress = melee.isEnabled && autoMelee(f, c);
    return detrix::Input(detrix::Input::packPlayData(movementType, aim.direction), aim.aim, held(jumpPress),
                         held(meleePress), held(rangedOut), held(pickUpPress), held(stick.y < -0.8f),
                         held(stick.y > 0.8f), held(abilityDownUp->isOn() && ability.isEnabled));
}

MovementType TouchInput::movementFromStick(Vector2 stick) {
    const float deadZone = deadZoneTurnAround_.value();
    const MovementType movement = stick.x > deadZone    ? MovementType::Right
                                  : stick.x < -deadZone ? MovementType::Left
                                                        : MovementType::Still;
    // Vibrates when a direction begins, including a direct change from left to right. Returning to
    // the middle is silent but remembered, so the next push in the same direction vibrates again.
    // The comparison with the dead zone is strict: a stick exactly on it is Still.
    if (movement != MovementType::Still && movement != lastJoystickDirectionMovement_ &&
        GameSettings::instance().vibrateOnMovementStart.value()) {
        vibrate(vibrationDuration);
    }
    lastJoystickDirectionMovement_ = movement;
    return movement;
}

// Turns a stick held up into button presses: one press per push, held for a while, then repeated.
// The caller must not run it twice for one game frame.
bool TouchInput::stickJump(const Character& c, const Frame& f, Vector2 stick, MovementType movement) {
    // Dropping below 0.8 ends the push and re-arms both the vibration and the jump.
    if (stick.y < 0.8f) {
        leftStickJumpCrossed_ = false;
        jumpStartedAtFrame_ = None;
        return false;
    }
    if (!leftStickJumpCrossed_ && GameSettings::instance().vibrateOnLeftStickJump.value()) vibratePattern(patternJump);
    leftStickJumpCrossed_ = true;
    const std::int32_t clock = f.NumberGame();
    const auto [allowed, wallJump] = allowJump(c, movement);
    if (c.jumpState == JumpState::Grounded || wallJump) {
        // A started jump is answered with one released poll, so that the next one counts as a new
        // press. Held on the ground, clock 100 presses, 101 releases and 102 presses again.
        if (jumpStartedAtFrame_) {
            jumpStartedAtFrame_ = None;
            return false;
        }
        if (!allowed) return false;
        jumpStartedAtFrame_ = some(clock);
        return true;
    }
    // Reached in the air by a push that has not started a jump yet, which makes it the double
    // jump.
    if (allowed && !jumpStartedAtFrame_) {
        jumpStartedAtFrame_ = some(clock);
        return true;
    }
    if (jumpStartedAtFrame_) {
        // A jump started at clock 100 stays pressed up to 119, is released from 120 to 129, and is
        // pressed anew at 130 unless the character is already InAirJumped. A negative difference,
        // from a clock that went back, does not count as held.
        const std::int32_t since = clock - jumpStartedAtFrame_.unsafeGet();
        if (since >= 0 && since <= 19) return true;
        if (c.jumpState != JumpState::InAirJumped && since >= 30) {
            jumpStartedAtFrame_ = some(clock);
            return true;
        }
    }
    return false;
}

TouchInput::Aim TouchInput::automaticAim(const Frame& f, const Character& c, bool enabled) {
    // Set before any early return, so a poll that found no target still counts as aimed
    // automatically.
    automaticAimAsked_ = true;
    const auto asset = GetKestrumAsset(c.inventory.ranged.weapon);
    // A weapon without an asset is treated as having auto-aim off.
    const auto autoAimTo = asset ? asset->autoAimTo : RangedWeaponDataAsset::AutoAimTo::Off;
    switch (autoAimTo) {
        case RangedWeaponDataAsset::AutoAimTo::Enemies: {
            if (useAutoAim == AutoAimType::None || !enabled) return {};
            const AutoAim::Aim found = AutoAim::get(f, c, useAutoAim != AutoAimType::Front, autoAimMaxDistance);
            return {found.aim, found.direction};
        }
        case RangedWeaponDataAsset::AutoAimTo::Off: return {};
    }
    // Reached only by a value that is not in the enum.
    F::matchErr<Aim>("autoAimTo", std::to_string(static_cast<int>(autoAimTo)));
}

// Strikes in two steps: the first check that finds a target only notes the frame, and a later one
// strikes if a target is still in reach. With checks every 5 frames and a timeout of 12, detection
// at 100 passes over 105 and 110 and is confirmed at 115.
bool TouchInput::autoMelee(const Frame& f, const Character& c) {
    const std::int32_t frame = f.Number();
    if (frame < lastCanHitWithMeleeCheckFrame_ + autoMeleeCheckEvery.frames) return false;
    lastCanHitWithMeleeCheckFrame_ = frame;
    const MeleeWeaponData& melee = *c.getMeleeWeapon(f);
    if (!canHitWithMeleeDetected_) {
        if (WeaponSystem::canHitWithMelee(f, c, melee, cache_handleMelee_)) {
            canHitWithMeleeDetected_ = true;
            canHitWithMeleeDetectFrame_ = frame;
        }
        return false;
    }
    if (frame < canHitWithMeleeDetectFrame_ + autoMeleeTimeout.frames) return false;
    // Cleared before the second test, so both a hit and a miss return to detection.
    canHitWithMeleeDetected_ = false;
    return WeaponSystem::canHitWithMelee(f, c, melee, cache_handleMelee_);
}

void TouchInput::autoMoveDriver(Frame& f, const Character& c, MovementType& movement, bool& jumpOut) {
    const BotSystem* bots = f.FindSystem<BotSystem>();
    if (!bots) {
        movement = MovementType::Still;
        jumpOut = false;
        return;
    }
    // The bot fills a scratch record of which only movement and jump are used; its aim and attacks
    // are dropped, so those stay with the player.
    detrix::Input scratch = detrix::Input::DEFAULT_BOT_INPUT;
    // The bot works on a copy that is stored afterwards, so botState_ stays as it was if the run
    // throws.
    BotState state = botState_;
    Character& character = const_cast<Character&>(c);
    BotSystem::runBot(f, f.getBotData(100, Team::A).configuration, character, scratch, None, botSystemCache_,
                      bots->connections(), true, state);
    botState_ = state;
    movement = scratch.movementType();
    jumpOut = scratch.jump.isDown();
}

void TouchInput::update(const LocalPlayerState&, const Frame& f, const Character& c) {
    // Setting the value is what makes the subscription from start() show or hide the jump visuals.
    inGhostMode_.setValue(c.isInGhostMode());
    if (abilityButton) abilityButton->updateState(f, c);
    // A remaining cooldown of 0.25 gives a fill of 0.75; no cooldown gives a full one.
    const float fill = 1 - PlayerCooldowns::weaponCooldown(f, c).getOrElse(0.f);
    if (shootVisual1) shootVisual1->setFill(fill);
    if (shootVisual2) shootVisual2->setFill(fill);
    if (autoMoveAvailable_ && autoMove) autoMove->setHighlight(autoMove->isToggled());
}

// Describes the whole set: overlays whose flag is missing are switched off. The ranged highlight
// is not touched here, only by the single-button call below.
void TouchInput::setHighlightOnButtons(UIElement buttons) const {
    setActive(tutorialJumpButton, anyBit(buttons, UIElement::JumpButton));
    setActive(tutorialMovement, anyBit(buttons, UIElement::MoveJoystick));
    setActive(tutorialAbility, anyBit(buttons, UIElement::AbilityButton));
    setActive(tutorialAutoAim, anyBit(buttons, UIElement::AutoAim));
    setActive(tutorialJumpWithStick, anyBit(buttons, UIElement::JumpJoystick));
    setActive(tutorialManualAim, anyBit(buttons, UIElement::ManualAim));
    setActive(tutorialHoldDevice, anyBit(buttons, UIElement::HoldDeviceLikeThis));
    // The text plays only if the node really ended up active.
    if (tutorialHoldDevice && tutorialHoldDevice->node().activeSelf()) tutorialHoldDevice->play(tutorialHoldDeviceText);
}

void TouchInput::setHighlightOnButton(UIElement button, bool enabled) const {
    // Expects exactly one flag. Combined flags match no case and end in the error below, as None
    // does.
    switch (button) {
        case UIElement::JumpButton: return setActive(tutorialJumpButton, enabled);
        case UIElement::MoveJoystick: return setActive(tutorialMovement, enabled);
        case UIElement::AbilityButton: return setActive(tutorialAbility, enabled);
        case UIElement::JumpJoystick: return setActive(tutorialJumpWithStick, enabled);
        case UIElement::AutoAim: return setActive(tutorialAutoAim, enabled);
        case UIElement::ManualAim: return setActive(tutorialManualAim, enabled);
        case UIElement::HoldDeviceLikeThis: return setActive(tutorialHoldDevice, enabled);
        case UIElement::Ranged: return ranged->setHighlightActive(enabled);
        // These elements have no overlay among the touch controls, so the request is ignored.
        case UIElement::Melee:
        case UIElement::PickUp:
        case UIElement::MiniMap:
        case UIElement::ConquestYourBar:
        case UIElement::ConquestEnemyBar:
        case UIElement::SkipButton:
        case UIElement::AllHUD: return;
        case UIElement::None: break;
    }
    F::matchErr<void>("button", std::to_string(static_cast<std::uint32_t>(button)));
}

bool TouchInput::shouldShowCrosshair() const {
    // In the Returned state a release would not fire, so the crosshair is hidden to show the
    // cancel.
    return !(rangedStickState_ && rangedStickState_.unsafeGet().threshold == Threshold::Returned);
}

void TouchInput::setCamera(Handle<kestrum::Camera> camera) const {
    if (canvas) canvas->worldCamera = camera;
}

// Collects rectangles in window pixels, y down, and converts them to picture pixels, y up. Entries
// may overlap, and hidden controls add nothing.
std::vector<Rect> TouchInput::coveredOnScreen() const {
    std::vector<Rect> covered;
    // The picture can be drawn smaller than the window and stretched over its part of it.
    const Rect area = Screen::pictureInWindow();
    // An empty picture area would make the scales below divide by zero.
    if (area.width <= 0 || area.height <= 0) return covered;
    const float toX = static_cast<float>(Screen::width()) / area.width;
    const float toY = static_cast<float>(Screen::height()) / area.height;
    const auto addShown = [&](const WindowRect& shown) {
        if (shown.width <= 0 || shown.height <= 0) return;
        // Flips the axis by measuring from the bottom edge. With a picture 480 high drawn at y 60
        // over 960 window pixels, the scale is 0.5; a control at y 920 and 100 high has its bottom
        // at 960, which becomes 480 - 480 = 0, and it is 50 high.
        const float bottom = static_cast<float>(shown.y + shown.height) - area.y;
        covered.emplace_back((static_cast<float>(shown.x) - area.x) * toX,
                             static_cast<float>(Screen::height()) - bottom * toY, static_cast<float>(shown.width) * toX,
                             static_cast<float>(shown.height) * toY);
    };
    const auto add = [&](const SceneNode* node) {
        if (!node || !node->activeInHierarchy()) return;
        if (const RectTransform* rect = RectTransform::of(*node)) addShown(windowRectOf(*rect));
    };
    // Where a stick's ring shows once pressed at its rest, as keys, the mouse and a thumb on the button press it, with
    // its knob pulled fully to either side: held for as long as the stick shows, so that a press neither covers what
    // stands beside the rest on the same floor nor moves the view. Higher up the knob's pull is its own, and a thing
    // there eases out from under it.
    const auto addPressedAt = [&](const Handle<Joystick>& stick, const SceneNode* rest, const SceneNode& control) {
        if (!stick || !stick->bounds || !rest || !control.activeInHierarchy()) return;
        const RectTransform* at = RectTransform::of(*rest);
        if (!at) return;
        const WindowRect centre = windowRectOf(*at), ring = windowRectOf(*stick->bounds);
        // A full pull puts the knob's middle on the ring's edge.
        int knob = 0;
        if (stick->stick) {
            // The widest child stands for the knob's size.
            for (int i = 0; i < stick->stick->childCount(); ++i)
                if (const auto* part = RectTransform::of(stick->stick->child(i).node()))
                    knob = std::max(knob, windowRectOf(*part).width);
        }
        // Half a knob sticks out on each side: a ring of 200 with a knob of 80 covers 280. The
        // height stays the ring's own.
        const int width = ring.width + knob;
        addShown({centre.centreX() - width / 2, centre.centreY() - ring.height / 2, width, ring.height});
    };
    add(movementVisualWhenNotTouching.operator->());
    // The move stick's hint marks its rest, and hides while the stick is held.
    if (joystickMovement)
        addPressedAt(joystickMovement, movementVisualWhenNotTouching.operator->(), joystickMovement->node());
    // The ranged button itself marks where its stick rests.
    if (ranged) addPressedAt(joystickRanged, &ranged->node(), ranged->node());
    for (const auto& stick : {joystickMovement, joystickRanged}) {
        if (!stick || !stick->bounds) continue;
        add(&stick->bounds->node());
        // The knob, which a full pull takes past the ring's edge by half its size.
        if (stick->stick)
            for (int i = 0; i < stick->stick->childCount(); ++i) add(&stick->stick->child(i).node());
    }
    // The visuals are measured, not the buttons, so a button whose visuals are hidden, as in ghost
    // mode, covers nothing.
    for (const auto& button : {jump, ranged})
        if (button && button->visuals) add(&button->visuals->node());
    if (abilityDownUp) add(&abilityDownUp->node());
    if (autoMove) add(&autoMove->node());
    return covered;
}

namespace {

/// The device's, on first use; null where the program runs without the phone's runtime.
const android::Vibrator& vibrator() {
    // Created once and not deleted, so the returned reference stays valid for the rest of the run.
    // Callers must test java() before using it.
    static const auto* instance = [] {
        const auto& context = android::AndroidActivity::appContext();
        return new android::Vibrator(context.java() ? context.vibrator() : android::Vibrator());
    }();
    return *instance;
}

bool vibratesHere() {
    if (!Application::isEditor()) return true;
    vrk::Log::d().debug("BZZ (vibrate on android)");
    return false;
}

} // namespace

void TouchInput::vibrate(qel::lib::Duration duration) {
    if (!vibratesHere()) return;
    if (vibrator().java()) {
        vibrator().vibrate(duration.millis());
    } else {
        // Without the Android service the duration is lost and the engine's plain vibration stands
        // in.
        Vibration::vibrate();
    }
}

void TouchInput::vibratePattern(const std::vector<std::int64_t>& pattern) {
    if (!vibratesHere()) return;
    if (vibrator().java()) {
        // On Android -1 means that the pattern is played once and not repeated.
        vibrator().vibrate(pattern, -1);
    } else {
        Vibration::vibrate();
    }
}

} // namespace game
