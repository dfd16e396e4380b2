/*
 * Defines the state records of the game modes that need one and overlays them in `GameModeState`,
 * so that they share the same storage. Nothing here records which view is in use, and writing
 * through one changes bytes that the others read, so code must stay with the view of the mode
 * being played. The mob spawner and the conquest outpost add small tests on their own counters and
 * progress. The outpost record serves both the conquest and the tutorial state.
 */
#pragma once

#include "platform/lockstep/math/fp_math.h"
#include "sim/state/fields/flat_option.h"
#include "sim/state/fields/overlay.h"

namespace detrix {

struct BombingRunState {
    int32_t ballSpawnFrame = 0;
    int32_t ballItemOutsideSafeZoneAtFrame = 0;

    DETRIX_HASHED_FIELDS(251, ballSpawnFrame, ballItemOutsideSafeZoneAtFrame)
};

enum class PayloadStateType : uint8_t { Spawning, Normal, Finished };
QEL_ENUM_NAMES(PayloadStateType, Spawning, Normal, Finished)

struct PayloadState {
    /// The share of the track that lies behind the payload.
    FP payloadTraveledPercentage;
    FP payloadSpeed;
    int32_t payloadFinishTime = 0;
    int32_t payloadSpawnTime = 0;
    uint8_t teamACount = 0;
    uint8_t teamBCount = 0;
    // Starts as `Spawning`, the enumerator with the value zero.
    PayloadStateType type{};
    Padding<5> padding;

    DETRIX_HASHED_FIELDS(257, payloadTraveledPercentage, payloadSpeed, teamACount, teamBCount, payloadFinishTime,
                         payloadSpawnTime, type)
};

struct HarvestState {
    int32_t spawnAt = 0;
    int32_t teamScoreAt = 0;
    uint16_t tokensSpawned = 0;
    uint16_t tokensTeamA = 0;
    uint16_t tokensTeamB = 0;
    Padding<2> padding;

    DETRIX_HASHED_FIELDS(263, spawnAt, teamScoreAt, tokensSpawned, tokensTeamA, tokensTeamB)
};

// One spawner's progress through a sub-wave: with 3 of 5 mobs spawned it is still spawning, and at
// 5 it has finished.
struct MobSpawnerState {
    uint16_t mobsSpawned = 0;
    uint16_t mobsToSpawn = 0;
    uint16_t subWaveIndex = 0;
    Padding<2> padding;
    int32_t nextSpawnAt = 0;

    DETRIX_HASHED_FIELDS(229, mobsSpawned, mobsToSpawn, subWaveIndex, nextSpawnAt)

    bool stillSpawningSubWave() const { return mobsSpawned < mobsToSpawn; }
    // Also true for a fresh record, where both counts are 0.
    bool finishedSpawningSubWave() const { return !stillSpawningSubWave(); }
};

struct DefenderState {
    int32_t coreHP = 0;
    uint16_t waveIndex = 0;
    Padding<2> padding;
    int32_t nextWaveAt = 0;
    // The size is fixed at compile time, so a spawner's index must lie from 0 to 9.
    FixedArray<MobSpawnerState, 10> spawnerStates;

    DETRIX_HASHED_FIELDS(233, coreHP, waveIndex, nextWaveAt, spawnerStates)
};

struct ConquestOutpostState {
    // The sign of the progress tells the teams apart: negative leans to A, positive to B.
    static constexpr FP teamAScoringProgress = -1;
    static constexpr FP teamBScoringProgress = 1;
    // Works out as (-1 + 1) / 2 = 0.
    static constexpr FP neutralProgress = (teamAScoringProgress + teamBScoringProgress) / 2;

    /// From `teamAScoringProgress` to `teamBScoringProgress`.
    FP progress;
    int32_t lastFrameWasBeingCaptured = 0;
    /// Characters on the outpost.
    uint8_t teamACount = 0;
    uint8_t teamBCount = 0;
    NullableTeam owner;
    NullableTeam beingCapturedBy;
    Padding<6> padding;

    DETRIX_HASHED_FIELDS(241, teamACount, teamBCount, progress, owner, beingCapturedBy, lastFrameWasBeingCaptured)

    /// Keeps the owner and the capturing team.
    void reset() {
        // `lastFrameWasBeingCaptured` stays as well, so a wholly blank outpost needs a new record
        // instead of this call.
        teamACount = 0;
        teamBCount = 0;
        progress = neutralProgress;
    }

    // Both comparisons are strict, so an outpost at exactly neutral progress counts for neither
    // team.
    bool progressByTeamA() const { return progress < neutralProgress; }
    bool progressByTeamB() const { return progress > neutralProgress; }
    // Every value other than `Team::A` is treated as team B.
    bool progressByTeam(Team team) const { return team == Team::A ? progressByTeamA() : progressByTeamB(); }
    // Drops the side and keeps the distance: -0.25 and 0.25 both give 0.25. The result runs from 0
    // to 1 only while the scoring ends are -1 and 1, so changing those constants means changing
    // this too.
    FP normalizedProgress() const { return FPMath::abs(progress); }
};

struct ConquestState {
    // Outposts are told apart by their place in this array, from 0 to 4.
    FixedArray<ConquestOutpostState, 5> outpostsStates;

    DETRIX_HASHED_FIELDS(239, outpostsStates)
};

// The first enumerator is the zero value, so a default `TutorialState` begins with
// `WaitingForStartAtStartPoint`.
enum class TutorialStepState : uint8_t {
    WaitingForStartAtStartPoint,
    GoingToStartPoint,
    WaitingAtStartPoint,
    GoingToEndPoint,
    WaitingAtEndPoint,
    TutorialComplete
};
QEL_ENUM_NAMES(TutorialStepState, WaitingForStartAtStartPoint, GoingToStartPoint, WaitingAtStartPoint, GoingToEndPoint,
               WaitingAtEndPoint, TutorialComplete)

struct TutorialState {
    bool endReached = false;
    bool shouldSkipNonTouchSteps = false;
    uint16_t currentStep = 0;
    TutorialStepState stepState{};
    Padding<3> padding;
    int32_t waitEndsAt = 0;
    int32_t startNextStepAt = 0;
    /// The outpost of a step that teaches capturing.
    ConquestOutpostState maybeConquestOutpostState;

    DETRIX_HASHED_FIELDS(271, endReached, shouldSkipNonTouchSteps, currentStep, stepState, waitEndsAt, startNextStepAt,
                         maybeConquestOutpostState)
};

/// The state of the mode being played; a match uses one view only. The other modes need only the team scores and
/// flag owners of `Globals`.
struct GameModeState
    : Overlay<BombingRunState, PayloadState, DefenderState, TutorialState, HarvestState, ConquestState> {
    // The names follow the order of the types in the `Overlay` list above, and the two must be
    // kept in step.
    DETRIX_VIEWS(269, bombingRun, payload, defender, tutorial, harvest, conquest)

    BombingRunState& bombingRun() { return as<BombingRunState>(); }
    // Like its neighbours, this gives a reference into the shared storage and does not test the
    // mode here; the caller must know which mode is running.
    PayloadState& payload() { return as<PayloadState>(); }
    DefenderState& defender() { return as<DefenderState>(); }
    TutorialState& tutorial() { return as<TutorialState>(); }
    HarvestState& harvest() { return as<HarvestState>(); }
    ConquestState& conquest() { return as<ConquestState>(); }

    const BombingRunState& bombingRun() const { return as<BombingRunState>(); }
    const PayloadState& payload() const { return as<PayloadState>(); }
    const DefenderState& defender() const { return as<DefenderState>(); }
    const TutorialState& tutorial() const { return as<TutorialState>(); }
    const HarvestState& harvest() const { return as<HarvestState>(); }
    const ConquestState& conquest() const { return as<ConquestState>(); }
};

} // namespace detrix
