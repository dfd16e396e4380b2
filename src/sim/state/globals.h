#pragma once

#include "platform/lockstep/math/rng_session.h"
#include "platform/lockstep/physics/settings.h"
#include "sim/state/fields/bit_set.h"
#include "sim/state/records/bot_state.h"
#include "sim/state/records/damage.h"
#include "sim/state/records/game_mode_state.h"
#include "sim/state/records/input.h"
#include "sim/state/records/partial_checksum.h"
#include "sim/state/records/player_stats.h"
#include "sim/state/records/world_state.h"

namespace lockstep {
struct Map;
}

namespace detrix {

/// All of a match's state that is not an entity. Times are of the game clock unless stated.
struct Globals {
    PhysicsSettings physicsSettings;
    /// The length of a step in seconds: `timescale` over the simulation rate.
    FP deltaTime;
    FP timescale;
    GameModeState gameModeState;
    FixedArray<PartialChecksum, 20> stepChecksums;
    /// By character slot.
    FixedArray<PlayerStats, maxPlayers> playerStats;
    PlayAreaData playArea;

    /// By player slot.
    FixedArray<Input, maxPlayers> input;
    /// Always zero.
    Input emptyInput;
    /// Change it through `Frame::setMap`.
    AssetRef<Map> map;
    RNGSession rngSession;
    RNGSession rngItems;
    RNGSession rngFire;
    RNGSession rngSpawnPoints;
    RNGSession rngGameMode;

    /// By runtime index: which systems are enabled, and which have ever been.
    BitSet256 systems;
    BitSet256 systemFirstOnEnabledRan;
    /// By player slot.
    BitSet8 runtimePlayerDataValidated;
    BitSet8 performanceStabilized;
    /// By character slot.
    BitSet8 characterDead;

    /// By index in the map's lists.
    BitSet32 spawnPointEnabled;
    BitSet512 staticColliderEnabled;
    /// The triggers that a character has touched in this step.
    BitSet64 staticTriggerTriggered;
    /// When each trigger's leaving effects fire; 0 while idle.
    FixedArray<int32_t, 64> staticTriggerState;
    /// When each delayed effect was set off; 0 while idle.
    FixedArray<int32_t, 64> delayedEffectState;
    FixedArray<ItemSpawnerState, 64> itemSpawnerState;

    /// Lists, of which the first so many entries are in use.
    FixedArray<OneWayPlatformContactState, 100> oneWayContacts;
    int32_t oneWayContactsCount = 0;
    FixedArray<DOTContactState, 100> DOTContacts;
    int32_t DOTContactsCount = 0;
    FixedArray<EntityOnConnection, 256> entityConnections;
    int16_t entityConnectionsCount = 0;

    int16_t teamAScore = 0;
    int16_t teamBScore = 0;
    bool preGameStarted = false;
    bool gameStarted = false;
    /// The tick at which the wait for the players began.
    int32_t firstFrameNumber = 0;
    /// The game clock: 60ths of a second since `gameStarted`.
    int32_t runningGameFrameNumber = 0;
    NullableInt frameMatchEnded;
    int32_t characterDestroyedFrame = 0;
    /// Who carries each team's flag.
    EntityRefCharacter teamAFlagOwner;
    EntityRefCharacter teamBFlagOwner;
    int32_t shotsFiredByEnvironment = 0;
    int32_t activeProjectilesFromMobs = 0;

    /// No rule uses these three; they keep their places in snapshots.
    BitSet256 lootBoxExists;
    BitSet256 lootBoxOpened;
    bool matchEnded = false;
    Padding<3> padding;

    DETRIX_FIELDS(input, physicsSettings, rngSession, map, systems, deltaTime, rngItems, shotsFiredByEnvironment,
                  activeProjectilesFromMobs, rngFire, spawnPointEnabled, staticColliderEnabled, delayedEffectState,
                  itemSpawnerState, entityConnections, entityConnectionsCount, runtimePlayerDataValidated,
                  performanceStabilized, firstFrameNumber, preGameStarted, gameStarted, runningGameFrameNumber,
                  gameModeState, teamAScore, teamBScore, frameMatchEnded, teamAFlagOwner, teamBFlagOwner,
                  characterDestroyedFrame, systemFirstOnEnabledRan, stepChecksums, playerStats, characterDead,
                  matchEnded, timescale, rngSpawnPoints, rngGameMode, staticTriggerState, staticTriggerTriggered,
                  playArea, emptyInput, oneWayContactsCount, oneWayContacts, DOTContactsCount, DOTContacts,
                  lootBoxExists, lootBoxOpened)
};

} // namespace detrix
