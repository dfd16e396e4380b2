#pragma once

#include <functional>

#include "game/components/effects/effects.h"
#include "game/input/input_elements.h"
#include "game/match/world/baked_entities.h"
#include "game/match/world/enabled_set.h"
#include "platform/lockstep/session/command.h"
#include "reactive/streams/subject.h"
#include "reactive/trackers/disposable_tracker.h"
#include "reactive/values/rx_ref.h"
#include "sim/state/events/event_types.h"
#include "toolkit/code_events/code_event.h"

namespace detrix {
class DetrixGame;
}

// What explains the game while a tutorial, or a match of a mode that a map explains, is played. The simulation decides
// when each step starts and ends; these only show it.

namespace game {

class ILocalInput;
class TutorialDialog;

/// The match's own highlight of HUD elements.
using HighlightUIElements = std::function<void(UIElement elements)>;
/// The analytics of a tutorial step, by its name.
using OnAnalyticsStep = std::function<void(const std::string& stepName)>;

/// Effects, and a dialog line, at a step's place.
struct EffectsForTutorialBase {
    /// Its particles stop with their children, emitting no more: the bundle's defaults.
    components::Effects effects;
    /// Radians.
    FP angle;
    Option<std::string> displayDialog, displayDialogForTouch, displayDialogForKeyboard;
    bool hideDialog = false;
    QEL_FIELDS(effects, angle, displayDialog, displayDialogForTouch, displayDialogForKeyboard, hideDialog)

    bool dialogIsForBoth() const { return displayDialog.isSome(); }
    bool dialogIsForTouchOrKeyboard() const {
        return displayDialogForTouch.isSome() || displayDialogForKeyboard.isSome();
    }

    /// The effects, then the dialog hidden when asked, then the text for every device.
    void play(Vector2 position, TutorialDialog* dialog) const;
};

/// The same with the controls that a step highlights or overrides.
struct EffectsForTutorial : EffectsForTutorialBase {
    UIElement highlightUIButtons = UIElement::None;
    EnabledControlsOverrideOption enabledControlsOverrideOption;
    Option<std::string> analyticsStepName;
    QEL_DERIVED_FIELDS(EffectsForTutorialBase, highlightUIButtons, enabledControlsOverrideOption, analyticsStepName)

    /// A replay shows the touch text whatever the device.
    void play(Vector2 position, TutorialDialog* dialog, ILocalInput& localInput, const OnAnalyticsStep& onAnalyticsStep,
              bool isReplay, const HighlightUIElements& highlight) const;
};

/// A start and an end effect around a hint.
class TutorialEffects final : public SceneComponent {
public:
    components::Effects startEffects, endEffects;
    /// Radians.
    FP angle;
    QEL_FIELDS(startEffects, endEffects, angle)

    /// The end effects follow `duration` seconds later; a second call moves that time.
    void play(float duration);
    Option<float> playEndEffectsAt() const { return playEndEffectsAt_; }

private:
    void update() override;

    Option<float> playEndEffectsAt_;
};

namespace components {

/// The presentation of one tutorial step.
class TutorialStep final : public SceneComponent {
public:
    Option<EffectsForTutorial> playerArrivedToStartsInEffects, stepStartedEffects, stepEndedEffects;
    Handle<TutorialEffects> startPointEffects, endPointEffects;
    QEL_FIELDS(playerArrivedToStartsInEffects, stepStartedEffects, stepEndedEffects, startPointEffects, endPointEffects)
};

} // namespace components

/// Turns the tutorial's events into effects, dialog lines, highlighted and overridden controls and analytics steps.
class TutorialControl final : public SceneComponent {
public:
    /// By the simulation's step index.
    std::vector<Handle<components::TutorialStep>> steps;
    Handle<TutorialDialog> tutorialDialog;
    /// Where the dialog goes, such as a canvas of the control's; the top of its scene when null.
    Handle<Transform> dialogParent;
    QEL_FIELDS(steps, tutorialDialog, dialogParent)

    static EnabledSet<TutorialControl>& instances();

    /// Sends `SkipNontouchTutorialSteps` for player slot 0 on the first step of a device without touch.
    void onTutorialStepStarted(const EventTutorialStepStarted& event, ILocalInput& localInput, DetrixGame& game,
                               bool isReplay, const HighlightUIElements& highlight);
    void onTutorialStepStarted(const EventTutorialStepStarted& event, ILocalInput& localInput,
                               const std::function<void(const Command&)>& sendCommand, bool isReplay,
                               const HighlightUIElements& highlight);
    void onTutorialStepEnded(const EventTutorialStepEnded& event, ILocalInput& localInput,
                             const OnAnalyticsStep& onAnalyticsStep, bool isReplay,
                             const HighlightUIElements& highlight);
    void onTutorialPlayerArrivedAtStepStartTrigger(const EventTutorialPlayerArrivedAtStepStartTrigger& event,
                                                   ILocalInput& localInput, const OnAnalyticsStep& onAnalyticsStep,
                                                   bool isReplay, const HighlightUIElements& highlight);
    void onTutorialHint(const EventTutorialHint& event);
    void hideDialog() const;
    /// `hideDialog` on every enabled control.
    static void hideEveryDialog();

    Handle<TutorialDialog> dialogInstance() const { return dialogInstance_; }
    /// What its dialog must not hide, in world units: every character, with its plate, each lesson's arrow while it
    /// shows, and each thing of the world that a lesson names, such as the target to break.
    std::vector<Rect> lessonMarks() const;

private:
    void onEnable() override;
    void onDisable() override { instances().remove(this); }
    /// Null for an index out of range.
    components::TutorialStep* step(std::int32_t index) const;
    Vector2 position() const { return transform().position().xy(); }

    Handle<TutorialDialog> dialogInstance_;
};

/// A designer event that hides the tutorial's dialog.
class TutorialDialogHideEvent final : public CodeEvent {
public:
    void onEvent() override;
};

/// Explains a bombing-run, capture-the-flag, payload or harvest match whenever its state changes.
class TutorialGameModeEffects final : public SceneComponent {
public:
    struct BombingRunTutorial {
        enum class State { YouHaveTheBall, SomeoneElseHasTheBall, BallIsMissing, BallNotPickedUp };
        Team myTeam{};
        Handle<Transform> teleportToBall;
        EffectsForTutorialBase youHaveTheBall, someoneElseHasTheBall, ballIsMissing, ballNotPickedUp;
        QEL_FIELDS(myTeam, teleportToBall, youHaveTheBall, someoneElseHasTheBall, ballIsMissing, ballNotPickedUp)
        class Init;
    };
    struct CaptureTheFlagTutorial {
        Team myTeam{};
        Handle<Transform> teleportToEnemyFlag, teleportToMyFlag;
        EffectsForTutorialBase myFlagTakenEnemyTaken, myFlagTakenEnemyInBase, myFlagInBaseEnemyTaken,
            myFlagInBaseEnemyInBase;
        QEL_FIELDS(myTeam, teleportToEnemyFlag, teleportToMyFlag, myFlagTakenEnemyTaken, myFlagTakenEnemyInBase,
                   myFlagInBaseEnemyTaken, myFlagInBaseEnemyInBase)
        class Init;
    };
    struct PayloadTutorial {
        enum class State { YouOwn, EnemyOwn, NoOwner, BothOwn };
        Team myTeam{};
        EffectsForTutorialBase youOwn, enemyOwns, noOwner, bothOwn;
        QEL_FIELDS(myTeam, youOwn, enemyOwns, noOwner, bothOwn)
        class Init;
    };
    struct HarvestTutorial {
        Team myTeam{};
        EffectsForTutorialBase enemyHasRings, enemyHasNoRings;
        QEL_FIELDS(myTeam, enemyHasRings, enemyHasNoRings)
        class Init;
    };

    Handle<TutorialDialog> tutorialDialog;
    Option<BombingRunTutorial> bombingRunTutorial;
    Option<CaptureTheFlagTutorial> captureTheFlagTutorial;
    Option<PayloadTutorial> payloadTutorial;
    Option<HarvestTutorial> harvestTutorial;
    QEL_FIELDS(tutorialDialog, bombingRunTutorial, captureTheFlagTutorial, payloadTutorial, harvestTutorial)

    /// What every frame does with the running game's current frame; null while no game runs.
    void step(const Frame* current);
    Handle<TutorialDialog> dialog() const { return dialog_; }

    static BombingRunTutorial::State bombingRunState(const Frame& f, const BombingRunTutorial& settings);
    static std::pair<bool, bool> flagsTaken(const Frame& f, const CaptureTheFlagTutorial& settings);
    static PayloadTutorial::State payloadState(const Frame& f, Team myTeam);
    static bool enemyHasRings(const Frame& f, Team myTeam);

private:
    void update() override;
    void build(const Frame& current);

    Subject<const Frame*> onUpdate_;
    Handle<TutorialDialog> dialog_;
    bool built_ = false;
    std::vector<std::shared_ptr<void>> parts_;
};
QEL_ENUM_NAMES(TutorialGameModeEffects::BombingRunTutorial::State, YouHaveTheBall, SomeoneElseHasTheBall, BallIsMissing,
               BallNotPickedUp)
QEL_ENUM_NAMES(TutorialGameModeEffects::PayloadTutorial::State, YouOwn, EnemyOwn, NoOwner, BothOwn)

} // namespace game
