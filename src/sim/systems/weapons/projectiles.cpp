/*
 * Takes a projectile through one step of the simulation and settles whether it flies on, bounces,
 * strikes or goes off. A short-lived object wraps the projectile and keeps a fixed order: gravity,
 * drag and homing bend the velocity, the pull of a black hole is applied, a nearby enemy may set
 * it off, and only then is its path or resting place tested for a hit. What must last between
 * steps, such as velocity, share of range used, bounces and whether it has left the shooter, is
 * stored in the projectile. A detonation requested from outside skips the movement and goes
 * straight to impact and removal.
 */
#include "platform/lockstep/session/log.h"
#include "sim/data/match/technologies.h"
#include "sim/data/targeting/closest.h"
#include "sim/state/events/events.h"
#include "sim/state/frame_exts.h"
#include "sim/systems/weapons/shots.h"
#include "sim/values/fp_exts.h"

namespace detrix {
namespace {

constexpr Layers::Mask projectileMask = Layers::layerMaskForEverything(WeaponSystem::layer);

// Gives a position and not an entity, so homing chooses its target afresh in each step and may
// switch between enemies. None means that nobody qualifies within range.
Option<FPVector2> findNearestEnemy(const Frame& f, FPVector2 position, FP range, const ShooterRef& shooter) {
    Option<Closest<FPVector2>> nearest;
    const auto consider = [&](const Transform2D& enemy) {
        // The limit itself still counts: with a range of 5, an enemy exactly 5 away compares 25 >
        // 25, which is false, and remains a candidate.
        if (distanceSquared(enemy.position, position) > FPExts::square(range)) return;
        Closest<>::update(nearest, enemy.position, position);
    };

    for (const Character& character : f.GetAllCharacters()) {
        if (character.canInteract() && shooter.isEnemyWithCharacter(f, character)) consider(character.transform2D);
    }
    for (const Turret& turret : f.GetAllTurrets()) {
        // A turret can be the shooter, and its projectile must not home in on the turret that
        // fired it.
        if (shooter.entityRef() == turret.entityRef()) continue;
        const TurretData* data = turret.data(f);
        if (!data || !shooter.isEnemyWithTurret(f, turret, *data)) continue;
        if (const AnchorableBody* body = turret.anchorableBodyOut(f)) consider(body->transform2D);
    }
    if (FrameExts::isDefender(f) && shooter.isEnemyWithMobs()) {
        for (const Mob& mob : f.GetAllMobs()) {
            if (mob.health.isAlive()) consider(mob.transform2D);
        }
    }
    return nearest ? some(nearest.get().a) : None;
}

/// One projectile within one step.
class Flight {
public:
    // The attack data is dereferenced without a test, so the projectile's data link must resolve
    // before this runs. The object holds references to the context and the projectile and must not
    // outlive either.
    Flight(const ShotContext& context, Projectile& projectile)
        : context_(context),
          f_(context.f),
          projectile_(projectile),
          shooter_(projectile.shotData.shooter),
          attack_(*projectile.shotData.data),
          techs_(shooter_.techs(f_)) {}

    void update() {
        applyGravityAndDrag();
        // A technology's homing takes precedence over the projectile's own, so only one of them
        // turns it in a step.
        if (techs_.homingEffect) {
            home(attack_.technologyHomingMissile);
        } else if (attack_.homingMissile) {
            home(attack_.homingMissile.get());
        }

        // Taken after the forces and homing, so that the cast, impacts and events share the final
        // heading. It stays fixed for the step even if a bounce turns the velocity later.
        const FPVector2 direction = projectile_.velocity.normalized();
        if (attack_.blackHole) updateProjectileBlackHole(attack_.blackHole.get());
        if (isEnemyInActivationRange()) return activate(direction, projectileMask);

        const CalculateShotResult result = projectile_.velocity == FPVector2::zero ? lieInWait() : fly(direction);
        if (result.didHit) {
            raiseHitEvent(result.hit.hitPoint, direction, result.hit.hitRadius, ProjectileHitObjectType::HitObject);
            // A hit skips advance, so a projectile that survives it keeps the position and
            // travelled share it had before the step.
            if (attack_.destroyOnImpact || isSpent()) f_.DestroyProjectile(&projectile_);
        } else {
            advance(result.miss, direction);
            // Checked after advance, so this step's distance and bounces already count and the
            // impact happens at the new position.
            if (isSpent()) activate(direction, projectileMask);
        }
    }

    // Uses the impact for a miss, as nothing was struck directly. Removal happens even if no such
    // impact is set, and it comes last because the impact still reads position, velocity and chain
    // data from the projectile.
    void activate(FPVector2 direction, Layers::Mask mask) {
        handleProjectileImpact(attack_.impactOnMiss_(techs_), direction, mask, ProjectileHitObjectType::NotHit);
        f_.DestroyProjectile(&projectile_);
    }

private:
    FPVector2 position() const { return projectile_.transform2D.position; }
    bool isInitialShot() const { return projectile_.percentageTravelled == 0; }

    ShotLaunch launchTowards(FPVector2 direction) const {
        return {shooter_, position(), direction, WeaponSystem::layer, projectile_.velocity, projectile_.chainData};
    }

    void applyGravityAndDrag() {
        FPVector2& velocity = projectile_.velocity;
        if (projectile_.percentageTravelled >= attack_.gravityStartsAtRange.percentage) {
            velocity.y -= attack_.gravity * f_.DeltaTime();
        }
        if (attack_.drag == 0) return;
        // Drag takes a share of the speed and leaves the heading alone: with a drag of 0.5 and a
        // step of 0.02 the factor is 0.99, so a speed of 20 drops to 19.8.
        velocity = velocity.normalized() * velocity.magnitude() * (1 - attack_.drag * f_.DeltaTime());
    }

    void home(const HomingMissileData& homing) {
        const Option<FPVector2> target = findNearestEnemy(f_, position(), homing.range, shooter_);
        if (!target) return;
        const FP offCourse = signedRadiansBetween(target.get() - position(), projectile_.velocity);
        // Caps the turn for this step: at 3 radians per second and a step of 0.02, a projectile 1
        // radian off course turns by only 0.06. The angle runs from the wanted heading to the
        // present one, hence the minus sign below.
        const FP maxTurn = homing.turningSpeed.radians * f_.DeltaTime();
        projectile_.velocity = rotate(projectile_.velocity, -FPExts::clampAround0(offCourse, maxTurn));
    }

    void updateProjectileBlackHole(const BlackHoleData& blackHole) {
        const FP travelled = projectile_.percentageTravelled;
        const FP strength = techs_.blackHoleEffectStrengthMultiplier;
        // The technology multiplier scales both ranges and the force, but not the damage
        // multiplier. That one follows the share travelled: from 1 to 0.5, it is 0.75 at half
        // range.
        AttractionForceEffect effect{
            .position = position(),
            .mask = projectileMask,
            .forceRange = blackHole.calcForceRange(travelled) * strength,
            .damageRange = blackHole.calcDamageRange(travelled) * strength,
            .force = blackHole.calcForce(travelled) * strength,
            .damageMultiplier = FPMath::lerp(attack_.damageAtStart, attack_.damageAtEnd, travelled)};
        if (const auto owner = shooter_.characterShooterOut()) {
            effect.maybeSource =
                some(AttractionForceEffectSource{owner.get().character, owner.get().holdingWeapon, DamageType::Ranged});
        }
        WeaponSystem::manageAttractionForceEffect(f_, effect, blackHole.damageOverTime);
    }

    bool isEnemyInActivationRange() const {
        if (!attack_.activateIfEnemyInRange) return false;
        const FP range = attack_.activateIfEnemyInRange.get() * techs_.activationRangeMultiplier;
        // The character and turret queries take the squared range, the mob query the plain one.
        const FP sqrRange = FPExts::square(range);
        return f_.anyEnemyCharactersInRange(shooter_, position(), sqrRange) ||
               f_.anyEnemyTurretsInRange(shooter_, position(), sqrRange) || f_.anyMobsInRange(position(), range);
    }

    CalculateShotResult fly(FPVector2 direction) {
        // The cast covers this step only: a speed of 20 and a step of 0.05 make it 1 unit long.
        // The full range merely serves to turn distance into a share.
        const ShotPath path{.from = launchTowards(direction),
                            .lengthLimit = some((projectile_.velocity * f_.DeltaTime()).magnitude()),
                            .maxRange = projectile_.range,
                            .percentageTravelled = projectile_.percentageTravelled,
                            .initialShot = isInitialShot()};
        // The last two arguments are references into the projectile, so bounces and leaving the
        // shooter carry over to the next step.
        return calculateShot(context_, attack_, path, projectile_.timesBounced, projectile_.shotData.leftShooter);
    }

    /// A projectile at rest strikes whatever touches it.
    CalculateShotResult lieInWait() {
        const FP travelled = projectile_.percentageTravelled;
        const CalculateShotResult untouched{.miss = {position(), None, travelled}};
        const ImpactDataLinkOption& impactData = attack_.impactOnHitSomething_(techs_);
        if (!impactData) return untouched;

        bool& leftShooter = projectile_.shotData.leftShooter;
        // The false marks the shot as not moving, which skips the friendly fire test, so a
        // teammate can set it off too. The filter holds a copy of the flag, which is written back
        // after the query.
        ShotFilter filter{shooter_.entityRef(), shooter_.team(f_), leftShooter, false, projectile_.chainData};
        const FP size = RangedAttackForCalculateShotExts::calcSize(attack_, f_.gameConfig(), travelled, techs_);
        const Option<DynamicHit> hit = checkIfInstantlyHitSomething(f_, position(), size, isInitialShot(), filter);
        leftShooter = filter.leftShooter;
        if (!hit) return untouched;

        const ShotImpact impact{launchTowards(FPVector2::zero), hit.get().normal, travelled,
                                hit.get().entityAs<Entity>()};
        return {.didHit = true, .hit = {handleImpact(context_, attack_, *impactData.get(), impact), position()}};
    }

    void advance(const CalculateShotResult::DidNotHitData& leg, FPVector2 direction) {
        projectile_.transform2D.position = leg.endPosition;
        projectile_.velocity = leg.newDirection.getOrElse(direction) * projectile_.velocity.magnitude();
        // Must follow the updates of position and velocity, because the bounce impact reads both
        // from the projectile.
        if (leg.wasReflected()) projectileBounced(direction);
        projectile_.percentageTravelled = leg.percentageTravelledSoFar;
    }

    // Runs once per step however many surfaces were met, so the bounce factor applies once. With a
    // factor of 1.5 a speed of 10 becomes 15, and a top speed of 12 then cuts it to 12.
    void projectileBounced(FPVector2 direction) {
        FPVector2& velocity = projectile_.velocity;
        velocity *= attack_.bouncynessWithTechs(techs_);
        if (attack_.maxSpeed && velocity.sqrMagnitude() > FPExts::square(attack_.maxSpeed.get())) {
            velocity = velocity.normalized() * attack_.maxSpeed.get();
        }
        handleProjectileImpact(attack_.impactOnBounce_(techs_), direction, projectileMask,
                               ProjectileHitObjectType::Bounced);
    }

    /// Whether it has run out of range, time, speed or bounces.
    bool isSpent() const {
        if (projectile_.percentageTravelled >= 1) return true;
        const Duration lifetime = attack_.lifetime * techs_.projectileLifetimeChange;
        // A lifetime of 0 means no time limit. Otherwise technologies stretch it: spawned in frame
        // 100 with 60 frames and a factor of 1.5, the projectile ends in frame 190.
        if (attack_.lifetime > 0 && f_.NumberGame() >= projectile_.frameSpawned + lifetime) return true;
        const FPOption& minSpeed = attack_.velocityForDestruction;
        // The threshold is inclusive, so even a value of 0 ends a projectile that has come to
        // rest. One that is to lie in wait must have none set.
        if (minSpeed && projectile_.velocity.sqrMagnitude() <= FPExts::square(minSpeed.get())) return true;
        return attack_.bounceMaxTimes && projectile_.timesBounced >= attack_.bounceMaxTimes.get();
    }

    void handleProjectileImpact(const ImpactDataTargetNotRequiredLinkOption& link, FPVector2 direction,
                                Layers::Mask mask, ProjectileHitObjectType type) {
        if (!link) return;
        const ImpactDataTargetNotRequired& impact = *link.get();
        if (const Option<FP> radius =
                handleImpactWithoutTarget(context_, attack_, impact, launchTowards(direction), mask)) {
            raiseHitEvent(position(), direction, radius.get(), type);
        } else {
            gameLog().error(format("Projectile {0}: unknown impact data type {1}!", type, typeName(typeid(impact))));
        }
    }

    void raiseHitEvent(FPVector2 point, FPVector2 direction, FP radius, ProjectileHitObjectType type) {
        f_.Events().ProjectileHitObject(shooter_, point, direction, WeaponSystem::layer, &attack_, radius, type);
    }

    const ShotContext& context_;
    Frame& f_;
    Projectile& projectile_;
    const ShooterRef shooter_;
    const ProjectileAttackData& attack_;
    const Technologies& techs_;
};

} // namespace

void updateProjectile(const ShotContext& context, Projectile& projectile) { Flight(context, projectile).update(); }

void activateProjectile(const ShotContext& context, Projectile& projectile, FPVector2 direction, Layers::Mask mask) {
    Flight(context, projectile).activate(direction, mask);
}

} // namespace detrix
