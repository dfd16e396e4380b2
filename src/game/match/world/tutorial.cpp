/*
 * Plays the effects, dialogs and input changes that teach the player, both in the tutorial's steps
 * and at the start of ordinary modes. TutorialControl is driven by simulation events: each handler
 * looks up a step by index and plays one of its effect sets with the control's dialog.
 * TutorialGameModeEffects instead polls the current frame, builds one part for the match's mode on
 * the first started frame, and then feeds that part a freshly computed state, whose changes play
 * the matching set.
 */
#include "game/match/world/tutorial.h"

#include "game/character/character_binding.h"
#include "game/input/local_input.h"
#include "game/match/hud/match_windows.h"
#include "game/match/session/detrix_runner.h"
#include "game/match/world/channel_mark.h"
#include "platform/engine/loop/time.h"
#include "platform/engine/render/components/sprite_renderer.h"
#include "reactive/log/log.h"
#include "sim/state/frame.h"
#include "sim/state/frame_exts.h"
#include "sim/systems/commands.h"
#include "sim/systems/detrix_game.h"
#include "sim/systems/modes/bombing_run_system.h"
#include "sim/systems/modes/ctf_system.h"
#include "sim/systems/modes/game_mode_system.h"
#include "toolkit/components/dispose_tracker.h"

namespace game {
namespace {

Vector2 toVector2(FPVector2 v) { return {v.x.asFloat(), v.y.asFloat()}; }

// Only x and y follow the simulation; z stays as placed, so the node keeps its depth. A missing
// transform is skipped.
void moveTo(Handle<Transform> transform, FPVector2 to) {
    if (transform) transform->setPosition({to.x.asFloat(), to.y.asFloat(), transform->position().z});
}

// A missing transform gives the default position, so effects still play when no node was assigned.
Vector2 position2D(Handle<Transform> transform) { return transform ? transform->position().xy() : Vector2{}; }

} // namespace

void EffectsForTutorialBase::play(Vector2 position, TutorialDialog* dialog) const {
    effects.play(angle, position);
    if (!dialog) return;
    // Hiding comes before showing, so a set that asks for both ends with its new dialog on screen.
    if (hideDialog) dialog->hideDialog();
    if (displayDialog) dialog->showDialog(displayDialog.get());
}

// The base part runs first, so a dialog for touch or keyboard shown at the end takes the place of
// the general one. Highlights and the controls override are passed on at every call, even when
// this set leaves them empty, so they do not linger from the previous set.
void EffectsForTutorial::play(Vector2 position, TutorialDialog* dialog, ILocalInput& localInput,
                              const OnAnalyticsStep& onAnalyticsStep, bool isReplay,
                              const HighlightUIElements& highlight) const {
    EffectsForTutorialBase::play(position, dialog);
    localInput.setHighlightOnButtons(highlightUIButtons);
    if (highlight) highlight(highlightUIButtons);
    localInput.setEnabledControlsOverrideOption(enabledControlsOverrideOption);
    if (analyticsStepName && onAnalyticsStep) onAnalyticsStep(analyticsStepName.get());
    if (!dialog) return;
    // Touch is tested first, so a device with both inputs gets the touch dialog if there is one,
    // and the keyboard dialog otherwise. A replay counts as touch whatever the viewer's device
    // has.
    if (displayDialogForTouch && (localInput.hasTouchInput() || isReplay)) {
        dialog->showDialog(displayDialogForTouch.get());
    } else if (displayDialogForKeyboard && localInput.hasKeyBoardInput()) {
        dialog->showDialog(displayDialogForKeyboard.get());
    }
}

// Starts the hint and sets when `update` plays its end: `play(2)` at time 10 ends at the first
// update at or after 12. Playing again before then moves the deadline, so the end effects play
// once, for the later call.
void TutorialEffects::play(float duration) {
    startEffects.play(angle, transform().position().xy());
    playEndEffectsAt_ = some(Time::time() + duration);
}

void TutorialEffects::update() {
    if (!playEndEffectsAt_ || Time::time() < playEndEffectsAt_.get()) return;
    endEffects.play(angle, transform().position().xy());
    // Clearing the deadline keeps the end effects from playing again at each later update.
    playEndEffectsAt_ = None;
}

EnabledSet<TutorialControl>& TutorialControl::instances() {
    static auto* set = new EnabledSet<TutorialControl>;
    return *set;
}

// Registers the control and makes its dialog the first time only; enabling it again reuses the
// instance, so no second dialog appears.
void TutorialControl::onEnable() {
    instances().add(this);
    if (tutorialDialog && !dialogInstance_) {
        // In the control's own scene, so that it goes with the map.
        dialogInstance_ = instantiate(tutorialDialog, &node());
        if (dialogParent)
            dialogInstance_->node().setParent(&dialogParent->node(), false);
        else
            dialogInstance_->node().setParent(nullptr, false);
        // The dialog is moved away from the control's node, so it may outlive the control. The
        // callback therefore holds a handle and checks it, giving no rectangles once the control
        // is gone; a captured `this` could dangle.
        dialogInstance_->keepClearOf = [control = Handle<TutorialControl>(this)] {
            return control ? control->lessonMarks() : std::vector<Rect>();
        };
    }
}

// Collects the rectangles that the dialog should keep clear of: the shown characters, the sprites
// drawn by the lessons and the marks that belong to a step. They are measured anew at each call,
// so moving characters are followed.
std::vector<Rect> TutorialControl::lessonMarks() const {
    std::vector<Rect> marks;
    for (const auto& binding : CharacterBinding::instances().snapshot()) {
        if (const auto shown = binding->shownRect()) marks.push_back(shown.get());
    }
    for (const auto& lesson : steps) {
        for (const auto& sprite : lesson->getComponentsInChildren<SpriteRenderer>(false)) {
            // Sprites that are switched off or have no image draw nothing, and would only take
            // room from the dialog.
            if (!sprite->isActiveAndEnabled() || !sprite->sprite) continue;
            const Bounds drawn = sprite->bounds();
            marks.push_back(Rect::minMax(drawn.min().xy(), drawn.max().xy()));
        }
    }
    // What the lessons ask the player to hit, such as the range's target: a press on the box never reached it.
    for (const auto& mark : ChannelMark::instances().snapshot()) {
        // Marks without a step are no part of a lesson, so the dialog may cover them.
        if (!mark->step || !mark->isActiveAndEnabled()) continue;
        if (const auto drawn = mark->drawnRect()) marks.push_back(drawn.get());
    }
    return marks;
}

// Gives null for an index out of range and for an empty slot, so callers need one check for both.
// With three steps, 0 to 2 may give a step, while -1 and 3 give null.
components::TutorialStep* TutorialControl::step(std::int32_t index) const {
    if (index < 0 || index >= static_cast<std::int32_t>(steps.size()) || !steps[index]) return nullptr;
    return steps[index].operator->();
}

// Wraps the session as a plain function and forwards to the overload below. Capturing `game` by
// reference holds because that overload calls the function before it returns and does not keep it.
void TutorialControl::onTutorialStepStarted(const EventTutorialStepStarted& event, ILocalInput& localInput,
                                            DetrixGame& game, bool isReplay, const HighlightUIElements& highlight) {
    onTutorialStepStarted(
        event, localInput, [&game](const Command& command) { game.Session().sendCommand(0, command); }, isReplay,
        highlight);
}

// Plays the step's start effects. The empty analytics callback means that a step name set on a
// start set is not reported; the end and arrival handlers do report theirs.
void TutorialControl::onTutorialStepStarted(const EventTutorialStepStarted& event, ILocalInput& localInput,
                                            const std::function<void(const Command&)>& sendCommand, bool isReplay,
                                            const HighlightUIElements& highlight) {
    if (const auto* entry = step(event.currentStepIndex); entry && entry->stepStartedEffects)
        entry->stepStartedEffects.get().play(position(), dialogInstance_.operator->(), localInput, {}, isReplay,
                                             highlight);
    // Sent once the first step starts, whether or not that step has effects here. Touch devices
    // keep the touch lessons, and a replay sends no command of its own.
    if (event.currentStepIndex == 0 && !localInput.hasTouchInput() && !isReplay)
        sendCommand(SkipNontouchTutorialSteps());
}

void TutorialControl::onTutorialStepEnded(const EventTutorialStepEnded& event, ILocalInput& localInput,
                                          const OnAnalyticsStep& onAnalyticsStep, bool isReplay,
                                          const HighlightUIElements& highlight) {
    if (const auto* entry = step(event.currentStepIndex); entry && entry->stepEndedEffects)
        entry->stepEndedEffects.get().play(position(), dialogInstance_.operator->(), localInput, onAnalyticsStep,
                                           isReplay, highlight);
}

void TutorialControl::onTutorialPlayerArrivedAtStepStartTrigger(
    const EventTutorialPlayerArrivedAtStepStartTrigger& event, ILocalInput& localInput,
    const OnAnalyticsStep& onAnalyticsStep, bool isReplay, const HighlightUIElements& highlight) {
    if (const auto* entry = step(event.stepIndex); entry && entry->playerArrivedToStartsInEffects)
        entry->playerArrivedToStartsInEffects.get().play(position(), dialogInstance_.operator->(), localInput,
                                                         onAnalyticsStep, isReplay, highlight);
}

void TutorialControl::onTutorialHint(const EventTutorialHint& event) {
    const auto* entry = step(event.stepIndex);
    // Besides an index out of range, an empty slot in `steps` ends here and logs the same message.
    if (!entry) {
        vrk::Log::d().error(format("Out of bounds tutorial hint index {0}!", event.stepIndex), LogContext::of(name()));
        return;
    }
    const auto& effects = event.atStart ? entry->startPointEffects : entry->endPointEffects;
    if (!effects) return;
    // The duration comes in simulation frames and `play` wants seconds: 90 frames at rate 60 give
    // 1.5. A rate of zero or less falls back to 60, which also avoids dividing by zero.
    const float rate = event.simulationRate > 0 ? static_cast<float>(event.simulationRate) : 60.f;
    effects->play(static_cast<float>(event.duration) / rate);
}

void TutorialControl::hideDialog() const {
    if (dialogInstance_) dialogInstance_->hideDialog();
}

// Static, so a designer event can close the dialogs without a reference to any control.
void TutorialControl::hideEveryDialog() {
    for (const auto& control : instances().snapshot()) control->hideDialog();
}

void TutorialDialogHideEvent::onEvent() { TutorialControl::hideEveryDialog(); }

/// The runtime part of one mode's explanation: a state that plays its effect set whenever it changes.
template <class State>
class ModeTutorialPart {
public:
    using Show = std::function<void(const State&)>;

    // The subscription captures `this`, so a part must stay at one address while the tracker keeps
    // it; `build` holds parts by shared pointer for that. Subscribing without emitting means the
    // empty initial state does not hide the dialog.
    ModeTutorialPart(IDisposableTracker& tracker, Handle<TutorialDialog> dialog, Show show) : dialog_(dialog) {
        state_.subscribeWithoutEmit(tracker, [this, show = std::move(show)](const Option<State>& state) {
            if (!state) {
                if (dialog_) dialog_->hideDialog();
                return;
            }
            show(state.get());
        });
    }

    void set(Option<State> state) { state_.setValue(std::move(state)); }
    TutorialDialog* dialog() const { return dialog_ ? dialog_.operator->() : nullptr; }

private:
    Handle<TutorialDialog> dialog_;
    // Starts empty, so the first state set is itself a change and plays its effects.
    RxRef<Option<State>> state_;
};

// Besides naming the state, this moves `teleportToBall` to the ball. It happens before the state
// is set, so the effects of a change play where the ball is now. With no ball the node stays at
// its last place, and the missing-ball effects play there.
TutorialGameModeEffects::BombingRunTutorial::State TutorialGameModeEffects::bombingRunState(
    const Frame& f, const BombingRunTutorial& settings) {
    const auto* mode = FrameExts::isBombingRun(f);
    if (!mode) return BombingRunTutorial::State::BallIsMissing;
    const auto ball = GameModeBombingRunSystem::ballState(f, *mode);
    using Ball = GameModeBombingRunSystem::BallState;
    switch (ball.state) {
        case Ball::NoBall: return BombingRunTutorial::State::BallIsMissing;
        case Ball::PickedUp:
            moveTo(settings.teleportToBall, ball.character->transform2D.position);
            // A carrier without a team counts as someone else.
            return ball.character->team.isSome() && ball.character->team.value() == settings.myTeam
                       ? BombingRunTutorial::State::YouHaveTheBall
                       : BombingRunTutorial::State::SomeoneElseHasTheBall;
        case Ball::AsItem:
            moveTo(settings.teleportToBall, ball.item->transform2D.position);
            return BombingRunTutorial::State::BallNotPickedUp;
    }
    failUnknownValue("ballState", ball.state);
}

// The first value is for the flag of `myTeam`, the second for the enemy's. Any owner other than
// the spawn point counts as taken.
std::pair<bool, bool> TutorialGameModeEffects::flagsTaken(const Frame& f, const CaptureTheFlagTutorial& settings) {
    const auto* mode = FrameExts::isCaptureTheFlag(f);
    if (!mode) return {false, false};
    const auto state = GameModeCTFSystem::ctfState(f, *mode);
    const auto taken = [](const CTFState::CTFFlagState& flag) {
        return flag.flagOwner != CTFState::FlagOwner::SpawnPoint;
    };
    return {taken(state.flagStateFor(settings.myTeam)),
            taken(state.flagStateFor(TeamExts::enemyTeam(settings.myTeam)))};
}

TutorialGameModeEffects::PayloadTutorial::State TutorialGameModeEffects::payloadState(const Frame& f, Team myTeam) {
    const auto& payload = f.Global().gameModeState.payload();
    // Tested before ownership, so players of both teams at the payload give BothOwn whichever team
    // owns it: counts of 1 and 2 are enough.
    if (payload.teamACount > 0 && payload.teamBCount > 0) return PayloadTutorial::State::BothOwn;
    const auto owner = GameModeSystemBase::payloadOwningTeam(f);
    if (!owner) return PayloadTutorial::State::NoOwner;
    return owner.get() == myTeam ? PayloadTutorial::State::YouOwn : PayloadTutorial::State::EnemyOwn;
}

// Sums the tokens of all enemies, so one enemy with 3 and another with 0 give true.
bool TutorialGameModeEffects::enemyHasRings(const Frame& f, Team myTeam) {
    std::int32_t sum = 0;
    for (const auto& character : f.GetAllCharacters())
        if (TeamExts::isEnemyWith(character.team, NullableTeam(myTeam))) sum += character.stats(f).harvestTokens();
    return sum > 0;
}

void TutorialGameModeEffects::update() {
    const auto runner = DetrixRunner::Default();
    step(runner && runner->hasSession() ? runner->Game().Frames().Current : nullptr);
}

// Does nothing until a started game's frame arrives, since the mode's part is chosen from that
// frame. The first such frame is also pushed right after building, so the opening state shows
// without waiting for another update.
void TutorialGameModeEffects::step(const Frame* current) {
    if (!current || !current->gameStarted()) return;
    if (!built_) {
        built_ = true;
        build(*current);
    } else if (FrameExts::matchEnded(*current) && dialog_) {
        dialog_->hideDialog();
    }
    onUpdate_.push(current);
}

// Runs once and builds at most one part, for the first mode that matches and has settings. The
// lambdas keep references to those settings, so the settings must stay in place as long as the
// subscriptions live. Without a dialog template the effects still play, with a null dialog.
void TutorialGameModeEffects::build(const Frame& current) {
    if (tutorialDialog) dialog_ = instantiate(tutorialDialog, &node());
    auto& tracker = asDisposableTracker(&node());
    TutorialDialog* dialog = dialog_ ? dialog_.operator->() : nullptr;
    const auto follow = [&](auto part, auto compute) {
        onUpdate_.subscribe(tracker, [part, compute](const Frame* f) mutable {
            // After the match ends the state becomes empty, which hides the dialog, and nothing
            // more is computed, so later frames play no effects.
            if (FrameExts::matchEnded(*f)) return part->set(None);
            compute(*f, *part);
        });
        parts_.push_back(part);
    };

    if (FrameExts::isBombingRun(current) && bombingRunTutorial) {
        const auto& set = bombingRunTutorial.get();
        using State = BombingRunTutorial::State;
        const auto part = std::make_shared<ModeTutorialPart<State>>(tracker, dialog_, [&set, dialog](State state) {
            const EffectsForTutorialBase* effects = state == State::YouHaveTheBall          ? &set.youHaveTheBall
                                                    : state == State::SomeoneElseHasTheBall ? &set.someoneElseHasTheBall
                                                    : state == State::BallIsMissing         ? &set.ballIsMissing
                                                                                            : &set.ballNotPickedUp;
            // Read when the state changes, after `bombingRunState` has moved the node to the ball.
            effects->play(position2D(set.teleportToBall), dialog);
        });
        follow(part, [&set](const Frame& f, auto& p) { p.set(some(bombingRunState(f, set))); });
    } else if (FrameExts::isCaptureTheFlag(current) && captureTheFlagTutorial) {
        const auto& set = captureTheFlagTutorial.get();
        using State = std::pair<bool, bool>;
        // Where the flags were at the previous update: a change plays there.
        const auto places = std::make_shared<std::pair<Vector2, Vector2>>();
        const auto part =
            std::make_shared<ModeTutorialPart<State>>(tracker, dialog_, [&set, dialog, places](State state) {
                const auto [mine, enemy] = state;
                const EffectsForTutorialBase* effects = mine && enemy    ? &set.myFlagTakenEnemyTaken
                                                        : mine && !enemy ? &set.myFlagTakenEnemyInBase
                                                        : !mine && enemy ? &set.myFlagInBaseEnemyTaken
                                                                         : &set.myFlagInBaseEnemyInBase;
                // Plays at the player's own flag when it is taken, otherwise at the enemy's. When
                // the enemy's flag returns while the other is home, the state goes from (false,
                // true) to (false, false) and the effects play where the enemy's flag last was.
                effects->play(mine ? places->first : places->second, dialog);
            });
        follow(part, [&set, places](const Frame& f, auto& p) {
            // The state is set before `places` is refreshed, because setting it plays the effects
            // at once. In the other order a returned flag would play at its base instead of where
            // it was taken back.
            p.set(some(flagsTaken(f, set)));
            const auto* mode = FrameExts::isCaptureTheFlag(f);
            if (!mode) return;
            const auto state = GameModeCTFSystem::ctfState(f, *mode);
            const FPVector2 mine = state.flagStateFor(set.myTeam).position;
            const FPVector2 enemy = state.flagStateFor(TeamExts::enemyTeam(set.myTeam)).position;
            *places = {toVector2(mine), toVector2(enemy)};
            moveTo(set.teleportToMyFlag, mine);
            moveTo(set.teleportToEnemyFlag, enemy);
        });
    } else if (FrameExts::isPayload(current) && payloadTutorial) {
        const auto& set = payloadTutorial.get();
        using State = PayloadTutorial::State;
        const auto part = std::make_shared<ModeTutorialPart<State>>(tracker, dialog_, [&set, dialog](State state) {
            const EffectsForTutorialBase* effects = state == State::YouOwn     ? &set.youOwn
                                                    : state == State::EnemyOwn ? &set.enemyOwns
                                                    : state == State::NoOwner  ? &set.noOwner
                                                                               : &set.bothOwn;
            // No node is followed for the payload, so its effects get a default position.
            effects->play({}, dialog);
        });
        follow(part, [&set](const Frame& f, auto& p) { p.set(some(payloadState(f, set.myTeam))); });
    } else if (FrameExts::isHarvest(current) && harvestTutorial) {
        const auto& set = harvestTutorial.get();
        // The state is only whether enemies hold tokens, so going from 2 to 5 plays nothing, while
        // going from 0 to 1 or back to 0 does.
        const auto part = std::make_shared<ModeTutorialPart<bool>>(tracker, dialog_, [&set, dialog](bool rings) {
            (rings ? set.enemyHasRings : set.enemyHasNoRings).play({}, dialog);
        });
        follow(part, [&set](const Frame& f, auto& p) { p.set(some(enemyHasRings(f, set.myTeam))); });
    }
}

} // namespace game
