/*
 * Collects the tuning values of a match in one asset: timings, damage, healing, items, the scoring
 * of each game mode, bots and debug switches. Every mode has its own struct, so changing the
 * points of one leaves the others alone. `PointsFor` is the common currency of most modes: a mode
 * picks the entry for an action, may scale it, and `apply` pays it out to the character and its
 * team. Durations count simulation frames. The nested structs share names with types outside, so
 * mind which one a name means within this struct.
 */
#pragma once

#include <vector>

#include "platform/lockstep/math/fp_curve.h"
#include "sim/data/assets/body_config.h"
#include "sim/data/assets/debugging_settings.h"
#include "sim/state/fwd.h"
#include "sim/values/game_mode.h"
#include "sim/values/optionals.h"
#include "sim/values/throw_range.h"

namespace detrix {

/// The rules that hold for a whole match. A map names the one it is played with.
struct GameConfig : AssetObject {
    using DynamicBodyConfig = detrix::DynamicBodyConfig;

    // `None` has to stay first: the fields below start from `{}`, which is the enumerator with the
    // value 0.
    enum class MeleeFriendlyFireMode : std::uint8_t { None, ForceOnly, ForceAndDamage };
    QEL_NESTED_ENUM_NAMES(MeleeFriendlyFireMode, None, ForceOnly, ForceAndDamage)
    enum class RangedFriendlyFireMode : std::uint8_t { AlwaysOn, MissTeammates, MissTeammatesAndSelf };
    // The names are kept apart from the enumerators, so a new mode has to be added in both places.
    QEL_NESTED_ENUM_NAMES(RangedFriendlyFireMode, AlwaysOn, MissTeammates, MissTeammatesAndSelf)

    struct FireConfig {
        DynamicBodyConfig particleBody;
        FPRange particleLife;

        QEL_FIELDS(particleBody, particleLife)
    };

    struct LootBox {
        /// How items fly out of a loot box.
        struct ItemSpawn {
            // None of these four has a default worth relying on, so an asset should set them
            // together, with `forceRangeMin` not above `forceRangeMax`.
            Rotation angleRange;
            FP angularVelocityRange;
            FP forceRangeMin;
            FP forceRangeMax;

            QEL_FIELDS(angleRange, angularVelocityRange, forceRangeMin, forceRangeMax)
        };

        Duration timeToOpen;
        ItemSpawn itemSpawn;

        QEL_FIELDS(timeToOpen, itemSpawn)
    };

    struct AccelerationDamage {
        FP damageThreshold;
        FP damagePerForce;
        FP velocityMultiplier = 1;
        FP velocityConstant;
        std::int32_t velocityPowerTimes = 2;

        QEL_FIELDS(damageThreshold, damagePerForce, velocityMultiplier, velocityConstant, velocityPowerTimes)
    };

    struct Character {
        /// How long after a hit a death is still credited to the attacker.
        Duration lastDamagedByTimeout;
        Duration lastOppositeTargetingDirectionShotTimeout;
        // `{}` picks the first enumerator, so melee friendly fire starts as `None`. The same
        // notation makes `rangedFriendlyFire` start as `AlwaysOn`, so an asset that sets neither
        // treats the two kinds of attack differently.
        MeleeFriendlyFireMode meleeFriendlyFireCharacter{};
        MeleeFriendlyFireMode meleeFriendlyFireTurret{};
        bool canHitSelf = false;
        RangedFriendlyFireMode rangedFriendlyFire{};
        /// A spawn point with an enemy within this distance is avoided.
        FP spawnClosenessDistance;

        QEL_FIELDS(lastDamagedByTimeout, lastOppositeTargetingDirectionShotTimeout, meleeFriendlyFireCharacter,
                   meleeFriendlyFireTurret, canHitSelf, rangedFriendlyFire, spawnClosenessDistance)
    };

    struct AutoHeal {
        Duration timeoutAfterCombat{180};
        // With the defaults, 5 points every 60 frames come to 25 points in 300 frames.
        Duration periodBetweenHeals{60};
        /// 0 switches healing out of combat off.
        std::uint16_t amount = 5;
        bool healsOverhealth = false;

        QEL_FIELDS(timeoutAfterCombat, periodBetweenHeals, amount, healsOverhealth)
    };

    struct Items {
        Duration playerItemDisappearTime;
        Duration collectionDelayAfterItemSpawn;
        Duration pickUpTime;
        bool dropItemUponDeath = false;
        /// Picking up a weapon starts over while the character is faster than this horizontally.
        FP pickUpVelocityUnder;

        QEL_FIELDS(playerItemDisappearTime, collectionDelayAfterItemSpawn, pickUpTime, dropItemUponDeath,
                   pickUpVelocityUnder)
    };

    /// What an action earns the acting character and each of its teammates.
    struct PointsFor {
        FP you;
        FP team;

        // The outer `Character` is spelled with its namespace because this struct has a nested
        // `Character` that would hide it.
        void apply(const detrix::Character& character, Frame& f) const;
        /// Characters without a team count as each other's teammates.
        void apply(PlayerStats& stats, NullableTeam actorTeam, EntityRef actor, Frame& f) const;

        // Scales both shares and returns a new value, so the configured points stay as they are: 3
        // for you and 1 for the team, times 2, give 6 and 2.
        PointsFor operator*(FP multiplier) const { return {you * multiplier, team * multiplier}; }

        QEL_FIELDS(you, team)
    };

    struct PointDetection {
        FP detectionRadius;
        FP maxSpeed;
        FP speedForOneCharacter;
        FP aditionalSpeedPerCharacter;

        // Lets a caller compare squared distances without a square root. With a radius of 3 this
        // is 9, so an offset of (2, 2), squared 8, lies inside.
        FP sqrDetectionRadius() const { return detectionRadius * detectionRadius; }

        QEL_FIELDS(detectionRadius, maxSpeed, speedForOneCharacter, aditionalSpeedPerCharacter)
    };

    struct Deathmatch {
        std::uint16_t winningPositions = 0;

        QEL_FIELDS(winningPositions)
    };

    struct BombingRun {
        struct Points {
            PointsFor kill, killEnemyBombHolder, suicideOrTeamKill, delivery;

            QEL_FIELDS(kill, killEnemyBombHolder, suicideOrTeamKill, delivery)
        };

        Points points;

        QEL_FIELDS(points)
    };

    struct CaptureTheFlag {
        struct Points {
            PointsFor kill, suicideOrTeamKill, killEnemyFlagHolder, enemyFlagPickup, enemyFlagDelivery,
                yourFlagRecovery;

            QEL_FIELDS(kill, suicideOrTeamKill, killEnemyFlagHolder, enemyFlagPickup, enemyFlagDelivery,
                       yourFlagRecovery)
        };

        Points points;

        QEL_FIELDS(points)
    };

    struct Payload {
        struct Points {
            PointsFor kill, killEnemyNearPayload, suicideOrTeamKill;
            // These three are rates per second, unlike the one-time awards above. Paying them out
            // in smaller steps means scaling them first, for which `PointsFor` has its
            // `operator*`.
            PointsFor perSecondNearPayloadNoAdvantage, perSecondNearPayloadYourAdvantage;
            PointsFor perSecondNearPayloadEnemyAdvantage;
            // A plain number and not a `PointsFor`, so it has no separate share for an acting
            // character.
            FP teamPayloadDelivery;

            QEL_FIELDS(kill, killEnemyNearPayload, suicideOrTeamKill, perSecondNearPayloadNoAdvantage,
                       perSecondNearPayloadYourAdvantage, perSecondNearPayloadEnemyAdvantage, teamPayloadDelivery)
        };

        PointDetection pointDetection;
        FP payloadSpeedMoveTowardsBaseLimit;
        FP payloadSpeedMoveTowardsPerPlayerLimit;
        Points points;

        QEL_FIELDS(pointDetection, payloadSpeedMoveTowardsBaseLimit, payloadSpeedMoveTowardsPerPlayerLimit, points)
    };

    struct TeamDeathmatch {
        struct TeamSizePointsFor {
            // One award for each team size, chosen by `get`. A new team size needs a field here,
            // an entry in the list and a case in `get`.
            PointsFor _2v2, _3v3, _4v4;

            PointsFor get(TeamSize size) const;

            QEL_FIELDS(_2v2, _3v3, _4v4)
        };

        struct Points {
            TeamSizePointsFor kill;

            QEL_FIELDS(kill)
        };

        Points points;

        QEL_FIELDS(points)
    };

    struct Defender {
        struct Points {
            // Plain numbers without a team share. With the defaults, one second in the payload is
            // worth as much as ten kills.
            FP kill = 1;
            FP perSecondInPayload = 10;

            QEL_FIELDS(kill, perSecondInPayload)
        };

        std::vector<ItemTypeDataCoinLink> coinItemLinks;
        // The two limits belong together with the percentage `coinsLostOnDeath`; keep the minimum
        // at or below the maximum. Both start at 0.
        std::uint16_t minCoinsLostOnDeath = 0;
        std::uint16_t maxCoinsLostOnDeath = 0;
        Percentage coinsLostOnDeath;
        Duration coinLifetime;
        Points points;

        QEL_FIELDS(coinItemLinks, minCoinsLostOnDeath, maxCoinsLostOnDeath, coinsLostOnDeath, coinLifetime, points)
    };

    struct Harvest {
        struct Points {
            PointsFor kill, suicideOrTeamKill, holdingHarvestToken;

            QEL_FIELDS(kill, suicideOrTeamKill, holdingHarvestToken)
        };

        std::uint16_t spawnOnMapStart = 3;
        Duration spawnTokenEvery;
        Duration teamScoreEvery;
        // Compared by guid in `isToken`, so another copy of the same item type still counts as the
        // token.
        ItemTypeDataSpecialLink token;
        ThrowRange characterDeathThrowRange;
        Points points;

        bool isToken(const Item& item) const;
        // Accepts null, which is never a token, so a caller need not check the type first.
        bool isToken(const ItemTypeData* type) const;

        QEL_FIELDS(spawnOnMapStart, spawnTokenEvery, teamScoreEvery, token, characterDeathThrowRange, points)
    };

    struct Conquest {
        PointsFor kill, suicideOrTeamKill, onCapturedOutpost;
        // Player points and team score are separate: this fractional amount goes to players, while
        // the next field is a whole number added to the team's score.
        FP playerPointsAddedForAllCapturedOutposts;
        std::uint8_t teamScoreAddedForEveryCapturedOutpost = 1;
        Duration givePointsEveryXFrames;
        /// How long an outpost goes without capturing before its progress drops.
        Duration dropProgressAfter{60};
        bool stopProgressWhenBothTeamsArePresent = false;
        /// Shares of a capture, per step.
        Percentage progressForOnePlayer, additionalProgressPerPlayer, maxProgressChange, dropRate;

        // Takes the frame as const, so asking does not change the match and can be repeated within
        // a step.
        bool shouldGivePointsThisFrame(const Frame& f) const;

        QEL_FIELDS(kill, suicideOrTeamKill, onCapturedOutpost, playerPointsAddedForAllCapturedOutposts,
                   teamScoreAddedForEveryCapturedOutpost, givePointsEveryXFrames, dropProgressAfter,
                   stopProgressWhenBothTeamsArePresent, progressForOnePlayer, additionalProgressPerPlayer,
                   maxProgressChange, dropRate)
    };

    struct BotCharacters {
        FP distanceToNearbyConnections = 5;
        Duration recalculateClosestConnectionsForAll{60};

        QEL_FIELDS(distanceToNearbyConnections, recalculateClosestConnectionsForAll)
    };

    struct PreMatchStart {
        // The raw value from the data, which may be negative. Read it through the method below,
        // which raises a negative value to 0.
        Duration _maxTimeForPerformanceStabilization{600};

        /// How long the start waits for slow players; never negative.
        Duration maxTimeForPerformanceStabilization() const;

        QEL_FIELDS(_maxTimeForPerformanceStabilization)
    };

    /// Where bots aim when they head for the payload.
    struct BotConfig {
        FP payloadHeightOffset = 0.25_fp;
        FP payloadVelocityMultiplier = 2;

        QEL_FIELDS(payloadHeightOffset, payloadVelocityMultiplier)
    };

    Duration forceSendAimEveryWhileFiring{15};
    // Optional, unlike the interval while firing, which always has a value and starts at 15
    // frames. Check that it is present before using it.
    DurationOption forceSendAimEveryWhileNotFiring;
    /// How long a character that left the ground may still jump as if it stood on it.
    Duration keepGroundedState;
    Duration jumpCooldownAfterLanding;
    Duration matchOvertimeLimit;
    // Standing, moving and dead characters each have their own material, so the grip of one state
    // can be tuned without touching the others.
    PhysicsMaterialLink standingPhysicsMaterial;
    PhysicsMaterialLink movingPhysicsMaterial;
    PhysicsMaterialLink deadPhysicsMaterial;
    /// The time scale after the match has ended, over the elapsed share of `matchEndedTimescaleLength`.
    FPCurve matchEndedTimescaleCurve;
    // The length turns elapsed frames into the share at which the curve is read: with a length of
    // 120, frame 30 reads it at 0.25.
    Duration matchEndedTimescaleLength;
    // Always has a value, while the field of the same name on a ranged attack is optional.
    FP headshotMultiplier;
    /// The smallest width of a shot, and the width of every instant ray.
    FP instantHitCheckCircleSize = 0.01_fp;
    // A factor of 1 leaves damage as it is.
    FP globalDamageMultiplier = 1;
    Duration playerKillComboTimeout{240};
    // With the defaults, the invincibility of 120 frames is twice as long as the spawn duration of
    // 60. The two are set independently, so changing one does not move the other.
    Duration playerSpawnInvincibilityDuration{120};
    Duration playerSpawnDuration{60};
    Duration playerDeathDuration{60};
    Rotation maxAimAngle;
    FireConfig fireConfig;
    LootBox lootBox;
    AccelerationDamage accelerationDamage;
    Character character;
    AutoHeal autoHeal;
    Items items;
    Deathmatch deathmatch;
    BombingRun bombingRun;
    CaptureTheFlag captureTheFlag;
    Payload payload;
    TeamDeathmatch teamDeathmatch;
    Defender defender;
    Harvest harvest;
    Conquest conquest;
    /// For a team whose map names no bots of its own.
    BotDifficultyDataLink defaultBotData;
    BotCharacters botCharacters;
    PreMatchStart preMatchStart;
    BotConfig botConfig;
    // Part of the rules asset, so each configuration brings its own debug switches.
    DebuggingSettings debugDraw;

    // Mode structs appear here as one entry each and list their own fields inside. A new setting
    // at this level has to be added here as well as declared above.
    QEL_FIELDS(forceSendAimEveryWhileFiring, forceSendAimEveryWhileNotFiring, keepGroundedState,
               jumpCooldownAfterLanding, matchOvertimeLimit, standingPhysicsMaterial, movingPhysicsMaterial,
               deadPhysicsMaterial, matchEndedTimescaleCurve, matchEndedTimescaleLength, headshotMultiplier,
               instantHitCheckCircleSize, globalDamageMultiplier, playerKillComboTimeout,
               playerSpawnInvincibilityDuration, playerSpawnDuration, playerDeathDuration, maxAimAngle, fireConfig,
               lootBox, accelerationDamage, character, autoHeal, items, deathmatch, bombingRun, captureTheFlag, payload,
               teamDeathmatch, defender, harvest, conquest, defaultBotData, botCharacters, preMatchStart, botConfig,
               debugDraw)
};

} // namespace detrix
