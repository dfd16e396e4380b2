#pragma once

#include "platform/lockstep/physics/map.h"
#include "sim/data/bots/bot_waypoints.h"
#include "sim/data/map/body_data.h"
#include "sim/data/map/mob_spawner.h"
#include "sim/data/map/mode_settings.h"

namespace detrix {

/// The characters' drop from a ship that flies along a horizontal line.
struct Deployment {
    FP y, x1, x2, groundY;
    Percentage cameraYPosition;
    Duration total, allowAt, deployment;

    FPVector2 point1() const { return {x1, y}; }
    FPVector2 point2() const { return {x2, y}; }
    Duration forceAt() const { return Duration{allowAt.frames + deployment.frames}; }
    FPVector2 dropshipPosition(std::int32_t clock, bool leftToRight) const;

    QEL_FIELDS(y, x1, x2, groundY, cameraYPosition, total, allowAt, deployment)
};

/// What the rules need of a map besides its colliders. An object's index in its list is its identity.
struct MapExtraData final : AssetObject {
    /// What the map's designer sets, as opposed to what is derived from the map's objects.
    struct KestrumConfigureable {
        using BotDataLinkOption = Option<BotDifficultyDataLink>;

        GameConfigLink gameConfig;
        DurationOption overrideSpawnInvincibilityDuration;
        BotDataLinkOption botLinkTeamA, botLinkTeamB;
        bool teamBCanScore = true;
        GameModes gameModes;
        Deployment deployment;

        bool overridesInvincibilityLimit() const { return overrideSpawnInvincibilityDuration.isSome(); }
        /// The map's own, else the game configuration's.
        Duration spawnInvincibility() const;

        QEL_FIELDS(gameConfig, overrideSpawnInvincibilityDuration, botLinkTeamA, botLinkTeamB, teamBCanScore, gameModes,
                   deployment)
    };

    KestrumConfigureable kestrumConfigureable;
    std::vector<SpawnPoint> spawnPoints;
    std::vector<AnchorableBodyData> anchorableBodies;
    std::vector<MovingPlatformData> movingPlatforms;
    std::vector<TeleportData> teleports;
    std::vector<ItemSpawnPoint> itemSpawnPoints;
    Launchpads launchpads;
    StaticTriggers staticTriggers;
    StaticBoxes staticBoxes;
    std::vector<DelayedEffects> delayedEffects;
    std::vector<ItemSpawner> itemSpawners;
    std::vector<MobSpawner> mobSpawners;
    std::vector<MobSpawner::Path> mobSpawnerPaths;
    ItemTeleports itemTeleports;
    std::vector<BulletTriggerData> bulletTriggers;
    std::vector<TurretData> turrets;
    std::vector<AvoiderData> avoiders;
    BotWaypoints waypoints;

    const GameModes& gameModes() const { return kestrumConfigureable.gameModes; }

    /// The bots that the map names for the side, else the game configuration's.
    const BotDifficultyDataLink& botDifficulty(Team team) const;
    /// The side's bot of that difficulty, which is clamped to the list.
    const BotData& getBotData(std::int32_t difficulty, Team team) const;

    void loaded() override { waypoints.initialize(); }

    QEL_FIELDS(kestrumConfigureable, spawnPoints, anchorableBodies, movingPlatforms, teleports, itemSpawnPoints,
               launchpads, staticTriggers, staticBoxes, delayedEffects, itemSpawners, mobSpawners, mobSpawnerPaths,
               itemTeleports, bulletTriggers, turrets, avoiders, waypoints)
};

using GameMap = Map;

namespace MapExts {
/// Throws when the map links none.
const MapExtraData& extras(const Map& map);
} // namespace MapExts

} // namespace detrix
