#pragma once

#include "platform/lockstep/physics/hits.h"
#include "sim/data/assets/attack_data.h"
#include "sim/data/assets/impact_data.h"
#include "sim/state/records/shooter_ref.h"
#include "sim/systems/weapons/weapon_system.h"

// The life of a shot, for the weapon system's own use. An impact may fire further shots at once, so these nest.

namespace detrix {

/// What the weapon system lends to every shot of one step.
struct ShotContext {
    Frame& f;
    RngCache& rngCache;
    DamageDoneThisFrame& damageDoneThisFrame;
    ShotSegmentsCache& shotSegmentsCache;
};

/// How a shot of any kind leaves.
struct ShotLaunch {
    ShooterRef shooter;
    FPVector2 sourcePoint;
    /// Of unit length.
    FPVector2 direction;
    Layer layer = Layers::FRONT;
    /// Of whatever fires it; a projectile inherits some.
    FPVector2 sourceVelocity{};
    ChainData chainData{};
};

/// A stretch of a shot's way: the whole range of a ray, or one step of a projectile.
struct ShotPath {
    ShotLaunch from;
    /// None for the whole range.
    Option<FP> lengthLimit{};
    FP maxRange;
    /// The share of `maxRange` that lies behind it.
    FP percentageTravelled{};
    /// Only then does a wall around the start stop the shot.
    bool initialShot = true;
    /// The ray under which its legs are recorded; null for a projectile.
    const InstantRayAttackData* maybeRay = nullptr;
};

struct CalculateShotResult {
    struct HitData {
        /// As the impact reports it.
        FP hitRadius;
        FPVector2 hitPoint;
    };

    struct DidNotHitData {
        FPVector2 endPosition;
        /// Set once the shot was reflected.
        Option<FPVector2> newDirection{};
        FP percentageTravelledSoFar;

        bool wasReflected() const { return newDirection.isSome(); }
    };

    /// Tells which of the two counts.
    bool didHit = false;
    HitData hit{};
    DidNotHitData miss{};
};

/// Where a shot has hit something.
struct ShotImpact {
    /// Its source point is the hit point.
    ShotLaunch shot;
    FPVector2 contactNormal;
    FP rangePercentageTravelled;
    /// Null for the map.
    Entity* maybeEntity = nullptr;
};

/// Calls `use` with `count` angles from `start - spread` to `start + spread`; a single one is `start`.
template <class Use>
void equallyDistributeAngles(int32_t count, FP start, FP spread, Use&& use) {
    if (count == 1) return use(start);
    for (int32_t index = 0; index < count; ++index) use(start - spread + index * (2 * spread / (count - 1)));
}

/// Fires one shot of any kind.
void createProjectile(const ShotContext& context, const RangedAttackData& data, const ShotLaunch& launch);

/// Follows `path` through its reflections, and sets off the impact on whatever stops it. The caller keeps
/// `timesBounced` and `leftShooter` from one stretch to the next.
CalculateShotResult calculateShot(const ShotContext& context, const RangedAttackForCalculateShot& attack,
                                  const ShotPath& path, uint8_t& timesBounced, bool& leftShooter);

/// The first thing within `circleSize` of `position` that stops the shot. Notes in `filter` when it has left its
/// shooter.
Option<DynamicHit> checkIfInstantlyHitSomething(Frame& f, FPVector2 position, FP circleSize, bool initialShot,
                                                ShotFilter& filter);

/// Gives the radius of the impact.
FP handleImpact(const ShotContext& context, const RangedAttackForHandleImpact& attack, const ImpactData& data,
                const ShotImpact& impact);

/// Sets off the impact of a miss or a bounce at the source point of `shot`. Gives its radius; none for an unknown kind.
Option<FP> handleImpactWithoutTarget(const ShotContext& context, const RangedAttackForHandleImpact& attack,
                                     const ImpactDataTargetNotRequired& data, const ShotLaunch& shot,
                                     Layers::Mask mask);

/// One step of its flight.
void updateProjectile(const ShotContext& context, Projectile& projectile);

/// Ends the projectile where it is, with its impact for a miss.
void activateProjectile(const ShotContext& context, Projectile& projectile, FPVector2 direction, Layers::Mask mask);

} // namespace detrix
