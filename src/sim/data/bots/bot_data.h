#pragma once

#include "sim/data/bots/move_to.h"
#include "sim/data/match/overriden_tech_values.h"
#include "sim/values/path_weight_modifiers.h"

namespace detrix {

/// How one kind of bot moves, aims and decides.
struct BotStuff {
    struct Tactical {
        struct Harvest {
            Duration timeBeforeSpawnToTreatSpawnPointAsToken{300};

            QEL_FIELDS(timeBeforeSpawnToTreatSpawnPointAsToken)
        };

        Duration makeDecisionEvery;
        /// Below this share of its health the bot looks for a health pack.
        Percentage seekHpAt;
        Harvest harvest;
        /// When present, these weights decide in place of the mode's own rules.
        MoveToOption maybeMoveTo;

        QEL_FIELDS(makeDecisionEvery, seekHpAt, harvest, maybeMoveTo)
    };

    /// The bot shoots for one span, then pauses for the other.
    struct ShootToggle {
        DurationRange shootDuration{60, 60};
        DurationRange delayDuration;

        QEL_FIELDS(shootDuration, delayDuration)
    };

    struct Conquest {
        FP priorityDistance = 1000;
        FP priorityDefend = FP(3) / 2;
        FP priorityTakeEnemyOutposts = FP(5) / 2;
        FP priorityTakeUnclaimed = FP(9) * 2 / 10;

        QEL_FIELDS(priorityDistance, priorityDefend, priorityTakeEnemyOutposts, priorityTakeUnclaimed)
    };

    bool scorePoints = true;
    bool takeItems = true;
    DurationRange meleeCheckInterval;
    Percentage meleeCheckChance;
    FP waypointReachedThresholdRadius = 2;
    FP waypointReachedThresholdHeight = 4;
    FP stopMovingWithinWaypointRadius = 0.5_fp;
    FP stopMovingWithinWaypointHeight = 1.5_fp;
    /// Angles towards the next node that call for a jump.
    RotationRange jumpAngleThreshold;
    FP leaveZipLineDistance = 3;
    FP jumpHeightThreshold = 3;
    /// Further than this from its path, the bot picks a new node.
    FP distanceFromPathBeforeCanDetach = 5;
    FP shootingRange = 5;
    Duration firstJumpDuration{30};
    Duration aimRescanEvery{10};
    Duration delayShotAfterDirectionChange{10};
    DurationRange activatableWeaponDelay;
    /// How fast the aim turns, per second.
    Rotation aimMoveTowards;
    FP stayOnPointXThreshold = 2;
    FP stopMovingOnPointThreshold = 0.5_fp;
    FP movePredictionRatio = 1;
    FPRange stayOnPointYRange;
    /// A bot that has not moved this far within `stuckCheckerDuration` is stuck.
    FP stuckCheckerThreshold = 2;
    Duration stuckCheckerDuration{30};
    FP goDownOneWayThreshold = 1;
    Tactical tactical;
    PathWeightModifiers avoidEnemies;
    /// The largest aim error, drawn anew every `badAimRecalculate`.
    Rotation maxBadAim = Rotation::degrees(30);
    Duration badAimRecalculate{30};
    DurationRange firstJumpDelay{5, 15};
    DurationRange secondJumpDelay{10, 20};
    Percentage chanceToJumpWhenTouchesFire{1};
    FP closestXDistanceToTarget = 2;
    Duration shootDelay;
    /// Within this angle the aim is on target.
    Rotation targetAngleRange = Rotation::degrees(15);
    DurationRange moveAwayEvery, moveAwayFor;
    ShootToggle shootToggle;
    DurationRange tryToUseAbilityEvery{180, 200};
    Percentage tryToUseAbilityChance{0.75_fp};
    Percentage iceBlockArmorUpIfHpBelow{0.25_fp};
    Percentage iceBlockArmorUpIfArmorBelow{0.1_fp};
    FP dashWhenEnemiesInRange = 10;
    DurationRange ghostUseAbilityAfterEntering{40, 140};
    DurationRange iceBlockUseAbilityAfterStarting{5, 30};
    bool explodeIceBlockIfEnemyIsInRange = true;
    DurationRange tryToUseAbilityEveryXFramesAssassin{15, 80};
    DurationRange tryToUseAbilityFireWeaponEveryXFrames{60, 120};
    PercentageOption ghostHostEnteringMaxHpPercentage = some(Percentage{0.5_fp});
    Percentage ghostLeaveHostMaxHpPercentage{1};
    FP minDistanceFromTargetToFireWeapon = 1;
    Conquest conquest;
    OverridenTechValues overridenValues;

    FP sqrShootingRange() const { return shootingRange * shootingRange; }
    FP sqrMinDistanceFromTargetToFireWeapon() const {
        return minDistanceFromTargetToFireWeapon * minDistanceFromTargetToFireWeapon;
    }

    QEL_FIELDS(scorePoints, takeItems, meleeCheckInterval, meleeCheckChance, waypointReachedThresholdRadius,
               waypointReachedThresholdHeight, stopMovingWithinWaypointRadius, stopMovingWithinWaypointHeight,
               jumpAngleThreshold, leaveZipLineDistance, jumpHeightThreshold, distanceFromPathBeforeCanDetach,
               shootingRange, firstJumpDuration, aimRescanEvery, delayShotAfterDirectionChange, activatableWeaponDelay,
               aimMoveTowards, stayOnPointXThreshold, stopMovingOnPointThreshold, movePredictionRatio,
               stayOnPointYRange, stuckCheckerThreshold, stuckCheckerDuration, goDownOneWayThreshold, tactical,
               avoidEnemies, maxBadAim, badAimRecalculate, firstJumpDelay, secondJumpDelay, chanceToJumpWhenTouchesFire,
               closestXDistanceToTarget, shootDelay, targetAngleRange, moveAwayEvery, moveAwayFor, shootToggle,
               tryToUseAbilityEvery, tryToUseAbilityChance, iceBlockArmorUpIfHpBelow, iceBlockArmorUpIfArmorBelow,
               dashWhenEnemiesInRange, ghostUseAbilityAfterEntering, iceBlockUseAbilityAfterStarting,
               explodeIceBlockIfEnemyIsInRange, tryToUseAbilityEveryXFramesAssassin,
               tryToUseAbilityFireWeaponEveryXFrames, ghostHostEnteringMaxHpPercentage, ghostLeaveHostMaxHpPercentage,
               minDistanceFromTargetToFireWeapon, conquest, overridenValues)
};

struct BotData final : AssetObject {
    BotStuff configuration;

    QEL_FIELDS(configuration)
};

/// Bots from the easiest to the hardest.
struct BotDifficultyData final : AssetObject {
    std::vector<BotDataLink> botDatas;

    std::int32_t defaultIndex() const { return static_cast<std::int32_t>(botDatas.size() / 2); }
    const BotDataLink& default_() const;

    QEL_FIELDS(botDatas)
};

} // namespace detrix
