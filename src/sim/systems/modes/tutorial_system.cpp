/*
 * Runs a tutorial as a list of steps, with its progress kept in the frame's TutorialState. A start
 * trigger sets the guide bot walking, and an end trigger or a change at the outpost ends the step
 * by setting a frame for the next one, which the update then starts. The bot's walk is a small
 * state machine that shares this state with the triggers. Commands can skip or end things early,
 * and the match ends on the end collider, an exit command or the points limit.
 */
#include "sim/systems/modes/tutorial_system.h"

#include "platform/lockstep/assets/asset_database.h"
#include "platform/lockstep/session/log.h"
#include "sim/data/assets/weapon_data.h"
#include "sim/state/events/events.h"
#include "sim/state/frame_exts.h"
#include "sim/state/helpers/list_exts.h"
#include "sim/systems/commands.h"
#include "sim/systems/effects/map_effects.h"
#include "sim/systems/modes/conquest_system.h"
#include "sim/systems/system_dependencies.h"

namespace detrix {
namespace {

using StepState = TutorialStepState;

/// The guide stops scoring at this share of the points limit, so that it never wins.
constexpr FP guideScoreShare = 0.75_fp;

TutorialState& stateOf(Frame& f) { return f.Global().gameModeState.tutorial(); }

const TutorialStep& currentStep(Frame& f, const TutorialSettings& settings) {
    return IListExts::at(settings.steps, stateOf(f).currentStep);
}

bool isStepChangePending(const TutorialState& state) {
    return state.startNextStepAt != GameModeTutorialSystem::startNextStepAtNotSet;
}

bool isSkipped(const TutorialState& state, const TutorialStep& step) {
    return state.shouldSkipNonTouchSteps && step.shouldSkipOnNonTouchDevices;
}

bool isAtLastStep(const TutorialState& state, const TutorialSettings& settings) {
    return state.currentStep == std::ssize(settings.steps) - 1;
}

// Index 0 counts as no outpost, so collider 0 cannot serve as one.
bool hasOutpost(const TutorialSettings& settings) { return settings.maybeConquestOutpostColliderIdx >= 1; }

bool holdsRequiredWeapon(const Character& character, const TutorialStep& step) {
    const RangedWeaponDataLinkOption& required = step.requiresWeaponInHandToStart;
    return !required || AssetRefRangedWeaponData(required.get()) == character.inventory.ranged.weapon;
}

/// The bot that shows a step by walking between its two points.
struct Guide {
    // All references: what the walk changes in the state lands wherever the caller's state lives,
    // be it the frame or a copy.
    const Frame& f;
    const Character& bot;
    const TutorialSettings& settings;
    TutorialState& state;
    RNGSession& rng;
    /// Null when the walk is only tried out.
    FrameEvents* events;
    // Must stay below settings and state, since members are initialised in the order of
    // declaration and this one reads both.
    const TutorialStep& step = IListExts::at(settings.steps, state.currentStep);

    FPVector2 decide() const {
        switch (state.stepState) {
            case StepState::WaitingForStartAtStartPoint: return step.startPoint;
            case StepState::GoingToStartPoint: return walkTo(true);
            case StepState::WaitingAtStartPoint: return waitAt(true);
            case StepState::GoingToEndPoint: return walkTo(false);
            case StepState::WaitingAtEndPoint: return waitAt(false);
            case StepState::TutorialComplete: return step.endPoint;
        }
        failUnknownValue("stepState", state.stepState);
    }

    FPVector2 walkTo(bool toStart) const {
        const FPVector2 target = toStart ? step.startPoint : step.endPoint;
        // Compares squared distances, which spares a square root. Until the bot is close enough,
        // nothing changes and no random number is drawn.
        if (distanceSquared(bot.transform2D.position, target) > step.sqrPointCheckDistance()) return target;

        // Drawn once per arrival, as the new state leads to waitAt from the next decision on. The
        // hint gets the same pause that the wait uses.
        const Duration pause = step.timeSpentAtEachEnd.random(rng);
        state.stepState = toStart ? StepState::WaitingAtStartPoint : StepState::WaitingAtEndPoint;
        state.waitEndsAt = f.NumberGame() + pause;
        if (events) events->TutorialHint(state.currentStep, toStart, pause, f.SimulationRate());
        return target;
    }

    FPVector2 waitAt(bool atStart) const {
        if (f.NumberGame() < state.waitEndsAt) return atStart ? step.startPoint : step.endPoint;
        // The turn and the first decision of the new walk fall in one call. If the two points lie
        // within the check distance of each other, walkTo arrives at once and starts the other
        // pause; it does not call back here, so there is no endless loop.
        state.stepState = atStart ? StepState::GoingToEndPoint : StepState::GoingToStartPoint;
        return walkTo(!atStart);
    }
};

void setRangedWeapon(Frame& f, int32_t player, const SetRangedWeapon& command) {
    // Both fields come from a peer.
    const auto* weapon = assetCast<RangedWeaponData>(AssetDatabase::current().tryFind(command.weaponData.guid));
    if (!weapon) return gameLog().warn(format("Ignoring SetRangedWeapon of player {0}: no such weapon.", player));
    // Checked for starter weapons too, though they do not use the spawner, so a bad spawner index
    // drops the whole command.
    if (command.spawnerId < 0 || command.spawnerId >= f.Global().itemSpawnerState.size()) {
        return gameLog().warn(format("Ignoring SetRangedWeapon of player {0}: no such spawner.", player));
    }

    // A starter weapon goes straight to the player's characters, and any other is laid out as an
    // item at the chosen spawner.
    if (!weapon->isStarterWeapon()) {
        ItemSpawnerState& spawner = f.Global().itemSpawnerState[command.spawnerId];
        return f.setItemSpawnerItemOverrideAndDestroyPreviousItems(spawner, weapon->item, command.spawnerId);
    }
    for (Character& character : f.GetAllCharacters()) {
        if (!character.type.isAssignedPlayer().exists(player)) continue;
        // Stored before the switch, so that the override is already in place when the default
        // weapon is taken up.
        character.starterWeaponOverride = weapon;
        character.switchToDefaultWeapon(f, Character::SwitchToDefaultWeaponReason::SwappedDefaultWeapon);
    }
}

} // namespace

FPVector2 GameModeTutorialSystem::botDecision(Frame& f, const Character& bot, const TutorialSettings& settings) {
    // Not a plain query: it can change the step state, draw from the frame's random numbers and
    // raise a hint.
    return Guide{f, bot, settings, stateOf(f), rng(f), &f.Events()}.decide();
}

FPVector2 GameModeTutorialSystem::previewBotDecision(const Frame& f, const Character& bot,
                                                     const TutorialSettings& settings, RNGSession& rng) {
    // The walk may change its state, so it works on a copy that is thrown away. With the caller's
    // random numbers and no events, the frame is left untouched.
    TutorialState copy = f.Global().gameModeState.tutorial();
    return Guide{f, bot, settings, copy, rng, nullptr}.decide();
}

void GameModeTutorialSystem::GameControllerInitialized(Frame& f) {
    GameModeSystem::GameControllerInitialized(f);
    // Announces the first step here, because startNextStep raises the index before it announces
    // one.
    if (f.SystemIsEnabled(RuntimeIndex())) f.Events().TutorialStepStarted(0);
}

void GameModeTutorialSystem::OnTriggerStaticCharacter(Frame& f, Character& character, StaticCollisionInfo info) {
    const TutorialSettings& settings = modeData(f);
    const TutorialStep& step = currentStep(f, settings);
    TutorialState& state = stateOf(f);
    // Collider ids count from 1 and the indices in the settings from 0: id 7 is index 6.
    const int32_t collider = info.StaticData->colliderId - 1;
    if (!f.Global().staticColliderEnabled.IsSet(collider) || isSkipped(state, step)) return;

    const bool mayCapture =
        character.isBot() ? step.botCanActivateConquestOutpostInThisStep : step.conquestOutpostActiveInThisStep;
    if (mayCapture && hasOutpost(settings) && collider == settings.maybeConquestOutpostColliderIdx) {
        ConquestOutpostState& outpost = state.maybeConquestOutpostState;
        // Bots count for team B and players for team A. Returning here means that the outpost's
        // collider cannot also act as a start, end or exit trigger while it may be captured.
        ++(character.isBot() ? outpost.teamBCount : outpost.teamACount);
        return;
    }
    if (character.isBot()) return;

    // Stands before the pending check, so the player can leave the tutorial even while the next
    // step is being waited for.
    if (collider == settings.endColliderIndex) state.endReached = true;
    if (isStepChangePending(state)) return;
    // The state check lets the start trigger work once per step. The end trigger has no such
    // check, so reaching it first ends the step as well.
    if (collider == step.startStaticColliderIndex && state.stepState == StepState::WaitingForStartAtStartPoint) {
        state.stepState = StepState::GoingToEndPoint;
        f.Events().TutorialPlayerArrivedAtStepStartTrigger(state.currentStep);
    } else if (collider == step.endStaticColliderIndex) {
        maybeProgressToNextStep(f, settings, &character);
    }
}

void GameModeTutorialSystem::CommandArrived(Frame& f, int32_t player, const Command& command) {
    TutorialState& state = stateOf(f);
    if (const auto* choice = commandCast<SetRangedWeapon>(command)) setRangedWeapon(f, player, *choice);
    if (commandCast<ExitTutorial>(command)) state.endReached = true;
    if (commandCast<SkipNontouchTutorialSteps>(command)) state.shouldSkipNonTouchSteps = true;
    // Only shortens the wait after a finished step: the next update finds the change due. It does
    // nothing while the step is still being played.
    if (commandCast<SkipTutorialStep>(command) && isStepChangePending(state)) state.startNextStepAt = f.NumberGame();
}

void GameModeTutorialSystem::FirstOnEnableGameMode(Frame& f, const TutorialSettings&) {
    TutorialState& state = stateOf(f);
    state.stepState = StepState::WaitingForStartAtStartPoint;
    state.startNextStepAt = startNextStepAtNotSet;
    state.maybeConquestOutpostState.reset();
}

void GameModeTutorialSystem::UpdateGameMode(Frame& f, const TutorialSettings& settings) {
    simpleUpdate(f, settings.playerRespawnTime);
    const TutorialState& state = stateOf(f);
    if (isStepChangePending(state) && f.NumberGame() >= state.startNextStepAt) startNextStep(f, settings);
    if (hasOutpost(settings)) updateOutpost(f, settings);
}

bool GameModeTutorialSystem::checkIfMatchEnds(Frame& f) {
    int32_t topScore = 0;
    // The order matters, as hasEqualScores fills topScore for the limit check. A tie at the limit
    // lets the match go on.
    return stateOf(f).endReached || (!f.hasEqualScores(topScore) && pointLimitReached(f, topScore));
}

void GameModeTutorialSystem::startNextStep(Frame& f, const TutorialSettings& settings) {
    TutorialState& state = stateOf(f);
    // Stays in range because a change is not scheduled from the last step, and a skipped last step
    // clears the pending change below.
    ++state.currentStep;
    state.stepState = StepState::WaitingForStartAtStartPoint;
    const TutorialStep& step = currentStep(f, settings);

    if (!isSkipped(state, step)) {
        state.startNextStepAt = startNextStepAtNotSet;
        f.Events().TutorialStepStarted(state.currentStep);
        // The effects of a step lie in one list, with the end of the start range as the beginning
        // of the end range. With 3, 5 and 8, effects 3 and 4 run at the start and 5 to 7 at the
        // end.
        return activateEffects(f, settings, step.startEffectsIndicesStart, step.endEffectsIndicesStart);
    }
    // The change stays pending, and so moves on again in the next simulation step, as long as there is a step to go to.
    if (isAtLastStep(state, settings)) {
        state.stepState = StepState::TutorialComplete;
        state.startNextStepAt = startNextStepAtNotSet;
    }
}

void GameModeTutorialSystem::updateOutpost(Frame& f, const TutorialSettings& settings) {
    ConquestOutpostState& outpost = stateOf(f).maybeConquestOutpostState;
    // Null stands for no character, so the weapon requirement does not apply to a step that ends
    // through the outpost.
    if (GameModeConquestSystem::updateOutpostState(f, outpost)) maybeProgressToNextStep(f, settings, nullptr);
    GameModeConquestSystem::maybeReduceProgress(f, outpost);

    const Option<uint16_t> limit = f.pointsLimit();
    // With a limit of 100 the guide may score while it has fewer than 75 points; without a limit
    // it may always score.
    const bool guideMayScore = !limit || FP(f.Global().teamBScore) < guideScoreShare * limit.get();
    const bool playerScores = outpost.owner == Team::A;
    const bool guideScores = outpost.owner == Team::B && guideMayScore;
    GameModeConquestSystem::maybeGivePoints(f, playerScores ? 1 : 0, guideScores ? 1 : 0, 1);
}

void GameModeTutorialSystem::maybeProgressToNextStep(Frame& f, const TutorialSettings& settings,
                                                     const Character* maybeCharacter) {
    TutorialState& state = stateOf(f);
    // Completing the last step does not set endReached, so the match itself runs on until one of
    // its own end conditions holds.
    if (isAtLastStep(state, settings)) {
        state.stepState = StepState::TutorialComplete;
        return;
    }
    const TutorialStep& step = currentStep(f, settings);
    // A change already pending is left alone; otherwise standing in the end trigger would push the
    // start of the next step back again and again.
    if (isStepChangePending(state) || (maybeCharacter && !holdsRequiredWeapon(*maybeCharacter, step))) return;

    // Even a delay of 0 waits for one simulation step, so that the change is picked up by a later
    // update.
    state.startNextStepAt = f.NumberGame() + std::max(Duration::frameRateFactor, step.delayBeforeStart.frames);
    f.Events().TutorialStepEnded(state.currentStep);
    activateEffects(f, settings, step.endEffectsIndicesStart, step.endEffectsIndicesEnd);
}

void GameModeTutorialSystem::activateEffects(Frame& f, const TutorialSettings& settings, int32_t first, int32_t end) {
    // The end is exclusive, and an empty range does nothing.
    for (int32_t index = first; index < end; ++index) {
        EffectsExts::activate(IListExts::at(settings.effects, index), f, rngCache_, dependencies_.damageDoneThisFrame);
    }
}

} // namespace detrix
