#pragma once

#include "sim/data/map/map_objects.h"

namespace detrix {

struct MatchTimeLimit {
    /// 0 is no limit.
    Duration limit;

    static const MatchTimeLimit NO_LIMIT;

    /// In 60ths of a second.
    IntOption asInt() const;

    QEL_FIELDS(limit)
};

/// The play area: a box around `offset`. Leaving it kills.
struct MapSize {
    FPVector2 extents, offset;

    QEL_FIELDS(extents, offset)
};

/// What a map sets for every mode it supports.
struct GameModeSettings {
    MatchTimeLimit matchTimeLimit;
    UShortOption pointsLimit;
    Duration playerRespawnTime;
    MapSize _2, _3, _4;

    const MapSize& mapSize(PlayersInTeam playersInTeam) const;

    QEL_FIELDS(matchTimeLimit, pointsLimit, playerRespawnTime, _2, _3, _4)
};

struct DeathmatchSettings : GameModeSettings {};

struct TeamDeathMatchSettings : GameModeSettings {};

struct BombingRunSettings : GameModeSettings {
    ItemTypeDataLink ballItem;
    bool ballSpawnsLocked = false;
    FP ballItemSafeZoneRadius = 5;
    Duration ballRespawnTime, ballItemMaxFloorTime;
    FPVector2 ballSpawnPoint, teamAGate, teamBGate;

    QEL_DERIVED_FIELDS(GameModeSettings, ballItem, ballSpawnsLocked, ballItemSafeZoneRadius, ballRespawnTime,
                       ballItemMaxFloorTime, ballSpawnPoint, teamAGate, teamBGate)
};

struct CTFFlagData {
    ItemTypeDataFlagLink flagItem;
    FPVector2 flagSpawnPoint;

    QEL_FIELDS(flagItem, flagSpawnPoint)
};

struct CaptureTheFlagSettings : GameModeSettings {
    CTFFlagData flagA, flagB;
    Duration flagItemMaxFloorTime;

    const CTFFlagData& flagDataForTeam(Team team) const { return team == Team::A ? flagA : flagB; }

    QEL_DERIVED_FIELDS(GameModeSettings, flagA, flagB, flagItemMaxFloorTime)
};

struct PayloadSettings : GameModeSettings {
    Duration payloadSpawnTime{180};
    Duration payloadFinishTime{180};
    /// What is in the slot of the cart, live or not.s track.
    std::vector<FPVector2> nodes;
    FP totalLength;
    std::int32_t anchorableBodyIndex = 0;

    /// What is in the slot of the cart, live or not.
    AnchorableBody& anchorableBody(Frame& f) const;
    const AnchorableBody& anchorableBody(const Frame& f) const;

    QEL_DERIVED_FIELDS(GameModeSettings, payloadSpawnTime, payloadFinishTime, nodes, totalLength, anchorableBodyIndex)
};

struct DefenderSettings : GameModeSettings {
    std::int32_t coreHP = 0;
    Duration pauseBetweenWavesTime;

    QEL_DERIVED_FIELDS(GameModeSettings, coreHP, pauseBetweenWavesTime)
};

struct HarvestSettings : GameModeSettings {
    FPVector2 spawnPosition;
    ThrowRange spawnThrowRange;

    QEL_DERIVED_FIELDS(GameModeSettings, spawnPosition, spawnThrowRange)
};

struct ConquestSettings : GameModeSettings {
    using ConquestOutposts = StaticColliderExtra<ConquestOutpostsData>;

    ConquestOutposts outposts;

    QEL_DERIVED_FIELDS(GameModeSettings, outposts)
};

struct TutorialStep {
    std::int32_t startStaticColliderIndex = 0, endStaticColliderIndex = 0;
    RangedWeaponDataLinkOption requiresWeaponInHandToStart;
    Duration delayBeforeStart;
    bool conquestOutpostActiveInThisStep = false;
    bool botCanActivateConquestOutpostInThisStep = false;
    bool shouldSkipOnNonTouchDevices = false;
    /// The guide walks between these two points.
    FPVector2 startPoint, endPoint;
    DurationRange timeSpentAtEachEnd;
    FP pointCheckDistance;
    /// Indices into the tutorial's `effects`.
    std::int32_t startEffectsIndicesStart = 0, endEffectsIndicesStart = 0, endEffectsIndicesEnd = 0;

    FP sqrPointCheckDistance() const { return pointCheckDistance * pointCheckDistance; }

    QEL_FIELDS(startStaticColliderIndex, endStaticColliderIndex, requiresWeaponInHandToStart, delayBeforeStart,
               conquestOutpostActiveInThisStep, botCanActivateConquestOutpostInThisStep, shouldSkipOnNonTouchDevices,
               startPoint, endPoint, timeSpentAtEachEnd, pointCheckDistance, startEffectsIndicesStart,
               endEffectsIndicesStart, endEffectsIndicesEnd)
};

struct TutorialSettings : GameModeSettings {
    std::int32_t endColliderIndex = 0;
    std::vector<TutorialStep> steps;
    bool autoAimAnchorableBodies = false;
    std::vector<Effect> effects;
    std::int32_t maybeConquestOutpostColliderIdx = 0;

    QEL_DERIVED_FIELDS(GameModeSettings, endColliderIndex, steps, autoAimAnchorableBodies, effects,
                       maybeConquestOutpostColliderIdx)
};

/// A map supports exactly the modes whose settings are present.
struct GameModes {
    Option<DeathmatchSettings> deathmatch;
    Option<TutorialSettings> tutorial;
    Option<BombingRunSettings> bombingRun;
    Option<CaptureTheFlagSettings> captureTheFlag;
    Option<PayloadSettings> payload;
    Option<DefenderSettings> defender;
    Option<HarvestSettings> harvest;
    Option<TeamDeathMatchSettings> teamDeathMatch;
    Option<ConquestSettings> conquest;

    /// Null for a mode that the map does not support.
    const GameModeSettings* find(GameMode mode) const;
    /// Throws for a mode that the map does not support, as do the two limits.
    const GameModeSettings& gameModeSettings(GameMode mode) const;
    MatchTimeLimit timeLimit(GameMode mode) const { return gameModeSettings(mode).matchTimeLimit; }
    UShortOption pointsLimit(GameMode mode) const { return gameModeSettings(mode).pointsLimit; }

    /// In the order of the fields.
    std::vector<GameMode> supported() const;
    std::vector<std::pair<GameMode, const GameModeSettings*>> supportedWithSettings() const;

    QEL_FIELDS(deathmatch, tutorial, bombingRun, captureTheFlag, payload, defender, harvest, teamDeathMatch, conquest)
};

} // namespace detrix
