#pragma once

#include <vector>

#include "sim/values/links.h"
#include "sim/values/optionals.h"

namespace detrix {

/// What happens where a shot hits.
struct ImpactData : AssetObject {};

/// Damages and pushes the entity that was hit.
struct ImpactDataPoint : ImpactData {
    struct ChainingData {
        /// The attack fired at the next target.
        RangedAttackDataLink projectile;
        FP range;
        std::int32_t maxBounces = 0;
        bool hitAnchorableBodies = false;
        bool hitSameTarget = false;
        bool affectTeammates = false;
        bool throughWalls = false;

        QEL_FIELDS(projectile, range, maxBounces, hitAnchorableBodies, hitSameTarget, affectTeammates, throughWalls)
    };
    using ChainingDataOption = Option<ChainingData>;

    /// When set, a hit on a friend heals by this multiple of its damage.
    FPOption healTeamMatesMultiplier;
    ChainingDataOption chaining;

    QEL_FIELDS(healTeamMatesMultiplier, chaining)
};

/// An impact that also works on a miss or a bounce.
struct ImpactDataTargetNotRequired : ImpactData {};

struct ImpactDataAOE : ImpactDataTargetNotRequired {
    /// Drawn for each explosion.
    FPRange radius;
    Percentage damageAtCenter{1};
    Percentage damageAtEndOfRange{0.5_fp};
    /// Strengths from the centre to the edge.
    FPRangeOption shockEffect, coldEffect, fireEffect;

    QEL_FIELDS(radius, damageAtCenter, damageAtEndOfRange, shockEffect, coldEffect, fireEffect)
};

/// Fires rings of further shots.
struct ImpactDataDonut : ImpactDataTargetNotRequired {
    enum class AngleMode : std::uint8_t { FromVelocity, Static, FromNormal };
    QEL_NESTED_ENUM_NAMES(AngleMode, FromVelocity, Static, FromNormal)

    struct Data {
        FPRange distanceFromCenter;
        IntRange projectiles;
        AngleMode angleMode{};
        Rotation angleOffset;
        /// On each side of the centre angle.
        FPRange spreadInDegrees;
        RangedAttackDataLink projectile;

        QEL_FIELDS(distanceFromCenter, projectiles, angleMode, angleOffset, spreadInDegrees, projectile)
    };

    bool spawnSegmentsOnImpact = true;
    std::vector<Data> segments;

    QEL_FIELDS(spawnSegmentsOnImpact, segments)
};

/// A hit that only shows.
struct ImpactDataZero : ImpactDataTargetNotRequired {};

} // namespace detrix
