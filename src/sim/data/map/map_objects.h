#pragma once

#include "platform/lockstep/physics/material.h"
#include "sim/data/map/effects.h"
#include "sim/data/map/game_mode_blacklist.h"
#include "sim/values/layers.h"
#include "sim/values/throw_range.h"

namespace detrix {

struct SpawnPoint {
    FPVector2 position;
    Layer playerLayer;
    TeamOption team;
    bool isFacingRight = false;
    bool initiallyEnabled = false;
    GameModeBlacklist gameModeBlacklist;

    std::string ToString() const;

    QEL_FIELDS(position, playerLayer, team, isFacingRight, initiallyEnabled, gameModeBlacklist)
};

enum class MovingPlatformMode : std::uint8_t {
    PingPongWhileTriggering,
    ToEndWhileTriggering,
    FullPingPongOnce,
    StopAtBothEnds
};
QEL_ENUM_NAMES(MovingPlatformMode, PingPongWhileTriggering, ToEndWhileTriggering, FullPingPongOnce, StopAtBothEnds)

enum class MovingPlatformDefaultTrigger : std::uint8_t { WhenPlayerIsTouching, Always, None };
QEL_ENUM_NAMES(MovingPlatformDefaultTrigger, WhenPlayerIsTouching, Always, None)

enum class MovingPlatformMovementType : std::uint8_t { Linear, SmoothStep };
QEL_ENUM_NAMES(MovingPlatformMovementType, Linear, SmoothStep)

struct MovingPlatformData {
    PhysicsMaterialLink physicsMaterial;
    FPVector2 extents;
    Rotation startingRotation;
    /// Degrees.
    FP deltaRotation;
    Layer layer;
    FPVector2 startingPosition, deltaPosition;
    FPVector2 rotatedPivot;
    MovingPlatformMode mode{};
    MovingPlatformDefaultTrigger defaultTrigger{};
    FP speed;
    Duration delayBeforeNextMove;
    MovingPlatformMovementType movementType{};
    Effects effectsOnEnd;

    /// The share of the path covered in one step of `frameLength` seconds. Distance and turn add up to one length.
    FP unitSpeedPerFrame(FP frameLength) const;
    FPVector2 endPoint() const { return startingPosition + deltaPosition; }

    QEL_FIELDS(physicsMaterial, extents, startingRotation, deltaRotation, layer, startingPosition, deltaPosition,
               rotatedPivot, mode, defaultTrigger, speed, delayBeforeNextMove, movementType, effectsOnEnd)
};

struct TeleportData {
    FPVector2 position, teleportTo;
    FP radius;
    Layer layer;

    QEL_FIELDS(position, teleportTo, radius, layer)
};

struct MapShrinkingPoint {
    FPVector2 position;

    std::string ToString() const { return format("MapShrinkingPoint[{0}]", position); }
};

struct ItemSpawnPoint {
    FPVector2 position;
    Layer layer;
    RandomnessTableLink table;

    QEL_FIELDS(position, layer, table)
};

struct ItemSpawner {
    /// Relative to the carrying body when there is one.
    FPVector2 position;
    Layer layer;
    /// Items stay where they appear and are not thrown.
    bool lockItemPosition = false;
    ThrowRange throwRange;
    Duration firstDelay;
    /// The pause after an item is gone, in 60ths of a second.
    IntRange otherDelay;
    RandomnessTableLink table;
    IntOption maybeAnchorableBodyIndex;
    /// In Defender, the first wave in which the spawner works.
    std::uint32_t startSpawningFromWave = 0;
    GameModeBlacklist gameModeBlacklist;

    QEL_FIELDS(position, layer, lockItemPosition, throwRange, firstDelay, otherDelay, table, maybeAnchorableBodyIndex,
               startSpawningFromWave, gameModeBlacklist)
};

/// Data for one unbroken run of a map's static colliders, an entry for each.
template <class A>
struct StaticColliderExtra {
    std::int32_t firstColliderIdx = 0;
    std::vector<A> data;

    std::int32_t length() const { return static_cast<std::int32_t>(data.size()); }

    /// The entry's index for a collider's id, which counts from 1.
    IntOption localIndex(std::int32_t colliderId) const {
        const std::int32_t index = colliderId - 1 - firstColliderIdx;
        return index >= 0 && index < length() ? some(index) : IntOption();
    }

    /// Null for a collider outside the run.
    const A* find(std::int32_t colliderId) const {
        const IntOption index = localIndex(colliderId);
        return index.isSome() ? &data[static_cast<std::size_t>(index.get())] : nullptr;
    }

    QEL_FIELDS(firstColliderIdx, data)
};

struct LaunchpadData {
    FPVector2Option velocity;
    FPVector2 force;
    bool trigger = false;

    QEL_FIELDS(velocity, force, trigger)
};

/// Which of a box's ledges characters can grab.
struct StaticBoxData {
    bool canGrabLeft = false;
    bool canGrabRight = false;

    QEL_FIELDS(canGrabLeft, canGrabRight)
};

struct StaticTriggerData {
    enum class TriggersOnCharacter : std::uint8_t { No, BotAndPlayer, OnlyPlayer };
    QEL_NESTED_ENUM_NAMES(TriggersOnCharacter, No, BotAndPlayer, OnlyPlayer)

    Effects onEnter, onExit, onStay;
    Duration minimalActiveDuration;
    bool initialEnabledState = false;
    TriggersOnCharacter triggersOnCharacter{};
    /// Bodies with this tag set the trigger off.
    IntOption triggersOnTag;

    QEL_FIELDS(onEnter, onExit, onStay, minimalActiveDuration, initialEnabledState, triggersOnCharacter, triggersOnTag)
};

struct ItemTeleportData {
    /// Relative to the collider.
    FPVector2 teleportTo;
    FP velocityRatio;
    /// The item keeps its offset from the collider.
    bool teleportWithOfset = false;
    GameModeBlacklist gameModeBlacklist;

    QEL_FIELDS(teleportTo, velocityRatio, teleportWithOfset, gameModeBlacklist)
};

struct ConquestOutpostsData {
    FPVector2 position;

    QEL_FIELDS(position)
};

using Launchpads = StaticColliderExtra<LaunchpadData>;
using StaticBoxes = StaticColliderExtra<StaticBoxData>;
using StaticTriggers = StaticColliderExtra<StaticTriggerData>;
using ItemTeleports = StaticColliderExtra<ItemTeleportData>;

} // namespace detrix
