#pragma once

#include <functional>
#include <vector>

#include "core/data/duration.h"
#include "core/math/rect.h"
#include "core/math/vector.h"
#include "game/base.h"
#include "game/input/input_elements.h"
#include "platform/engine/scene/component.h"
#include "reactive/trackers/disposable_tracker.h"
#include "reactive/values/rx_ref.h"
#include "sim/bots/path_search.h"
#include "sim/state/fwd.h"
#include "sim/state/records/bot_state.h"
#include "sim/state/records/input.h"
#include "sim/systems/weapons/shot_types.h"
#include "sim/values/duration.h"

namespace kestrum {
class Canvas;
class CanvasScaler;
} // namespace kestrum

namespace game {

class AbilityButton;
class IGameAnalytics;
class DownUpButton;
class Joystick;
class JoystickInput;
class ProgressVisual;
class RadiusButton;
class TouchButtonTutorial;
class TutorialMessage;

/// The on-screen controls: a movement stick, a ranged stick that aims by hand past its dead zone and else
/// automatically, the jump and ability buttons and the auto-move toggle. Melee and pick-up are pressed for the player.
class TouchInput final : public SceneComponent {
public:
    enum class AutoAimType { None, Front, Both };
    QEL_NESTED_ENUM_NAMES(AutoAimType, None, Front, Both)

    struct RangedStickState {
        enum class RangedThreshold { NeverCrossed, Crossed, Returned };
        QEL_NESTED_ENUM_NAMES(RangedThreshold, NeverCrossed, Crossed, Returned)

        FP aim;
        Option<bool> facingRight;
        RangedThreshold threshold = RangedThreshold::NeverCrossed;
        QEL_RECORD(RangedStickState, aim, facingRight, threshold)
    };

    using LocalPlayerState = game::LocalPlayerState;

    /// Milliseconds, as movement starts.
    qel::lib::Duration vibrationDuration{30};
    Handle<JoystickInput> movementInputArea;
    Handle<Joystick> joystickMovement, joystickRanged;
    /// Below this share of its reach the ranged stick aims automatically.
    float rangedJoystickAimDeadZone = 0.3f;
    Handle<RadiusButton> jump, ranged;
    Handle<DownUpButton> abilityDownUp, autoMove;
    Handle<AbilityButton> abilityButton;
    Handle<CanvasScaler> canvasScaler;
    std::int32_t referenceHeightMM = 60;
    FP autoAimMaxDistance = 20;
    AutoAimType useAutoAim = AutoAimType::Both;
    Handle<ProgressVisual> shootVisual1, shootVisual2;
    Handle<SceneNode> movementVisualWhenNotTouching;
    Handle<Canvas> canvas;
    Handle<TouchButtonTutorial> tutorialMovement, tutorialJumpWithStick, tutorialJumpButton, tutorialAbility,
        tutorialAutoAim, tutorialManualAim;
    Handle<TutorialMessage> tutorialTextMessage, tutorialHoldDevice;
    std::string tutorialHoldDeviceText = "Hold your device like this";
    /// Steps.
    detrix::Duration autoMeleeCheckEvery{5}, autoMeleeTimeout{30};
    QEL_FIELDS(vibrationDuration, required(movementInputArea), required(joystickMovement), required(joystickRanged),
               rangedJoystickAimDeadZone, required(jump), required(ranged), required(abilityDownUp), autoMove,
               abilityButton, canvasScaler, referenceHeightMM, autoAimMaxDistance, useAutoAim, shootVisual1,
               shootVisual2, movementVisualWhenNotTouching, canvas, tutorialMovement, tutorialJumpWithStick,
               tutorialJumpButton, tutorialAbility, tutorialAutoAim, tutorialManualAim, tutorialTextMessage,
               tutorialHoldDevice, tutorialHoldDeviceText, autoMeleeCheckEvery, autoMeleeTimeout)

    /// Off-on patterns in milliseconds, played once.
    static const std::vector<std::int64_t> patternCancel, patternJump;

    /// `analytics` hears the toggle's state now and at every change; it may be null.
    void init(bool autoMoveAvailable, std::shared_ptr<IGameAnalytics> analytics);
    /// Once a step, for the first local player.
    detrix::Input getPlayInput(const Character& c, Frame& f, const EnabledControlsOverrideOption& overrides);
    void update(const LocalPlayerState& state, const Frame& f, const Character& c);
    void setHighlightOnButtons(UIElement buttons) const;
    /// Throws `ArgumentOutOfRangeException` for an element that is none of the listed ones.
    void setHighlightOnButton(UIElement button, bool enabled) const;
    /// 1 presses pick-up once.
    void setAutoWeaponPickupProgress(Option<float> progress) { maybeAutoWeaponPickupProgress_ = progress; }
    /// False while a drag past the dead zone has been pulled back.
    bool shouldShowCrosshair() const;
    /// The ranged stick's direction while it aims by hand.
    Option<Vector2> aimVisualFeedbackPos() const { return aimVisualFeedbackPos_; }
    void setCamera(Handle<kestrum::Camera> camera) const;
    /// What its shown controls cover of the picture, in the picture's pixels from its bottom left (y up): the sticks'
    /// rings and knobs and the buttons, so that the camera keeps the followed character clear of them.
    std::vector<Rect> coveredOnScreen() const;

    RxRef<float>& deadZoneTurnAround() { return deadZoneTurnAround_; }
    RxRef<float>& width() { return width_; }
    const Option<RangedStickState>& rangedStickState() const { return rangedStickState_; }

    static void vibrate(qel::lib::Duration duration);
    static void vibratePattern(const std::vector<std::int64_t>& pattern);

private:
    struct Aim {
        FP aim;
        TargetingDirection direction = TargetingDirection::Default;
    };

    void start() override;
    MovementType movementFromStick(Vector2 stick);
    bool stickJump(const Character& c, const Frame& f, Vector2 stick, MovementType movement);
    Aim automaticAim(const Frame& f, const Character& c, bool enabled);
    bool autoMelee(const Frame& f, const Character& c);
    void autoMoveDriver(Frame& f, const Character& c, MovementType& movement, bool& jump);

    Option<Vector2> aimVisualFeedbackPos_;
    RxRef<float> deadZoneTurnAround_{0.4f};
    RxRef<float> width_{290};
    RxRef<bool> inGhostMode_{false};
    bool autoMoveAvailable_ = false;
    MovementType lastJoystickDirectionMovement_ = MovementType::Left;
    Option<RangedStickState> rangedStickState_;
    Option<std::int32_t> jumpStartedAtFrame_;
    bool leftStickJumpCrossed_ = false;
    Option<std::int32_t> thresholdReturnedAtFrame_;
    std::int32_t lastPolledFrame_ = -1;
    bool lastLeftStickJump_ = false;
    std::int32_t lastCanHitWithMeleeCheckFrame_ = 0, canHitWithMeleeDetectFrame_ = 0;
    bool canHitWithMeleeDetected_ = false;
    Option<float> maybeAutoWeaponPickupProgress_;
    bool automaticAimAsked_ = false;
    BotSystemCache botSystemCache_;
    BotState botState_{};
    std::vector<MeleeHitTarget> cache_handleMelee_;
    DisposableTracker tracker_;
};

} // namespace game
