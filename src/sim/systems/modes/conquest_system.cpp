/*
 * Moves each outpost's progress between a scoring end for team A and one for team B, by how many
 * of each team touch it. Contacts fill the counts in the frame state and the slot sets in
 * `charactersNearOutposts_`; `UpdateGameMode` then uses up the counts, rewards captures, lets idle
 * progress drift and pays for owned outposts. The sets must be cleared before the contacts of a
 * step and read after them, since `rewardCapture` tells by them who took part.
 */
#include "sim/systems/modes/conquest_system.h"

#include "core/values/clamp.h"
#include "sim/data/map/map_extra_data.h"
#include "sim/state/events/events.h"
#include "sim/state/frame_exts.h"
#include "sim/values/fp_exts.h"

namespace detrix {
namespace {

using Outpost = ConquestOutpostState;

Outpost& outpostAt(Frame& f, int32_t index) { return f.Global().gameModeState.conquest().outpostsStates[index]; }

Option<Team> moveProgress(Outpost& outpost, FP progress) {
    // Reaching either end hands the outpost over and puts progress back to the middle, from where
    // the other team has to cover its whole half.
    if (progress <= Outpost::teamAScoringProgress || progress >= Outpost::teamBScoringProgress) {
        const Team capturer = progress < Outpost::neutralProgress ? Team::A : Team::B;
        outpost.owner = capturer;
        outpost.progress = Outpost::neutralProgress;
        return some(capturer);
    }
    // An owner can push back to the middle, but no further.
    const FP lower = outpost.owner == Team::A ? Outpost::neutralProgress : Outpost::teamAScoringProgress;
    // With ends at -1 and 1 and the middle at 0, an outpost of team A at 0.3 moved by -0.4 stops
    // at 0, while one without an owner goes on to -0.1.
    const FP upper = outpost.owner == Team::B ? Outpost::neutralProgress : Outpost::teamBScoringProgress;
    outpost.progress = FPMath::clamp(progress, lower, upper);
    return None;
}

void addToScore(int16_t& score, int32_t points) {
    score = static_cast<int16_t>(score + exts::Int32Exts::toShortClamped(points));
}

} // namespace

void GameModeConquestSystem::reset(Frame& f, const ConquestSettings& settings) {
    for (int32_t index = 0; index < settings.outposts.length(); ++index) outpostAt(f, index).reset();
}

Option<Team> GameModeConquestSystem::updateOutpostState(const Frame& f, Outpost& outpost) {
    const FP change = calculateProgressChange(outpost.teamACount, outpost.teamBCount, f.gameConfig().conquest);
    // Cleared even when nothing moves, or contacts would add up from step to step.
    outpost.teamACount = 0;
    outpost.teamBCount = 0;

    const FP before = outpost.progress;
    Option<Team> capturer;
    if (change != 0) {
        // A step without change, such as a contest that stops progress, does not renew this mark,
        // so progress can drift back while both teams are present.
        outpost.lastFrameWasBeingCaptured = f.NumberGame();
        capturer = moveProgress(outpost, before + change);
    }
    outpost.beingCapturedBy = None;
    if (outpost.progress != before) outpost.beingCapturedBy = outpost.progress > before ? Team::B : Team::A;
    return capturer;
}

FP GameModeConquestSystem::calculateProgressChange(int32_t teamACount, int32_t teamBCount,
                                                   const GameConfig::Conquest& config) {
    if (teamACount > 0 && teamBCount > 0 && config.stopProgressWhenBothTeamsArePresent) return 0;
    const FP share =
        majorityRate(teamBCount - teamACount, config.progressForOnePlayer, config.additionalProgressPerPlayer);
    // The rate is a share of the distance between the two ends: if they are at -1 and 1, a share
    // of 0.01 moves progress by 0.02, subject to the cap.
    const FP wholeRange = Outpost::teamBScoringProgress - Outpost::teamAScoringProgress;
    return FPExts::clampAround0(share * wholeRange, config.maxProgressChange);
}

void GameModeConquestSystem::maybeReduceProgress(const Frame& f, Outpost& outpost) {
    const GameConfig::Conquest& config = f.gameConfig().conquest;
    // With a delay of 180, progress last pushed in step 1000 begins to drift toward the middle in
    // step 1180.
    if (f.NumberGame() < wrappingAdd(outpost.lastFrameWasBeingCaptured, config.dropProgressAfter.frames)) return;
    outpost.progress = FPExts::moveTowards(outpost.progress, Outpost::neutralProgress, config.dropRate);
}

void GameModeConquestSystem::maybeGivePoints(Frame& f, int32_t ownedByTeamA, int32_t ownedByTeamB,
                                             int32_t outpostCount) {
    const GameConfig::Conquest& config = f.gameConfig().conquest;
    if (!config.shouldGivePointsThisFrame(f)) return;

    for (const Character& character : f.GetAllCharacters()) {
        if (character.team.isNone()) continue;
        const FP owned = character.team == Team::A ? ownedByTeamA : ownedByTeamB;
        // `owned` is an `FP`, so the fraction survives: 1 outpost of 4 at 20 points gives 5, where
        // whole numbers would give 0.
        character.stats(f).score += owned / outpostCount * config.playerPointsAddedForAllCapturedOutposts;
    }
    // Directly, so team B scores here whatever the map says.
    const int32_t perOutpost = config.teamScoreAddedForEveryCapturedOutpost;
    addToScore(f.Global().teamAScore, perOutpost * ownedByTeamA);
    addToScore(f.Global().teamBScore, perOutpost * ownedByTeamB);
    f.Events().GainedConquestScore(perOutpost);
}

void GameModeConquestSystem::StartOfFrame(Frame&) { charactersNearOutposts_ = {}; }

void GameModeConquestSystem::OnTriggerStaticCharacter(Frame& f, Character& character, StaticCollisionInfo info) {
    // The map's own settings, read in place: a look-up by mode weighs every mode, and this runs for every contact.
    const Option<ConquestSettings>& own = f.mapExtras().gameModes().conquest;
    const ConquestSettings& settings = own ? own.get() : modeData(f);
    const Option<int32_t> index = settings.outposts.localIndex(info.StaticData->colliderId);
    // A character that cannot interact neither moves progress nor counts as having taken part.
    if (!index || !character.canInteract()) return;

    Outpost& outpost = outpostAt(f, index.get());
    if (character.team == Team::A) ++outpost.teamACount;
    if (character.team == Team::B) ++outpost.teamBCount;
    charactersNearOutposts_[index.get()].Set(character.EntityIndex());
}

void GameModeConquestSystem::FirstOnEnableGameMode(Frame& f, const ConquestSettings& settings) {
    reset(f, settings);
    charactersNearOutposts_ = {};
}

void GameModeConquestSystem::UpdateGameMode(Frame& f, const ConquestSettings& settings) {
    simpleUpdate(f, settings.playerRespawnTime);

    int32_t ownedByTeamA = 0;
    int32_t ownedByTeamB = 0;
    for (int32_t index = 0; index < settings.outposts.length(); ++index) {
        Outpost& outpost = outpostAt(f, index);
        if (const Option<Team> capturer = updateOutpostState(f, outpost)) rewardCapture(f, capturer.get(), index);
        maybeReduceProgress(f, outpost);
        // Counted after the capture, so an outpost taken in this step already pays its new owner
        // if points fall due.
        if (outpost.owner == Team::A) ++ownedByTeamA;
        if (outpost.owner == Team::B) ++ownedByTeamB;
    }
    maybeGivePoints(f, ownedByTeamA, ownedByTeamB, settings.outposts.length());
}

void GameModeConquestSystem::rewardCapture(Frame& f, Team team, int32_t outpostIndex) const {
    const GameConfig::PointsFor& points = f.gameConfig().conquest.onCapturedOutpost;
    for (const Character& character : f.GetAllCharacters()) {
        if (character.team != team) continue;
        // Contact in this very step decides: a teammate who left just before the capture gets the
        // `team` amount.
        const bool tookPart = charactersNearOutposts_[outpostIndex].IsSet(character.EntityIndex());
        character.stats(f).score += tookPart ? points.you : points.team;
    }
}

} // namespace detrix
