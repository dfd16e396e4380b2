/*
 * Fires ranged weapons. `shootWithRangedWeapon` applies the recoil, picks the attack and lets
 * `shootFromWeapon` roll the number and directions of the shots; each shot then goes through
 * `createProjectile`, which chooses a handler by the asset type of the attack. Impacts that chain
 * or burst into segments come back through `createProjectile` too, so a handler may be entered
 * again before an outer one has returned. Random values are drawn from the shooter's generator, so
 * adding, dropping or reordering a draw changes later results.
 */
#include "platform/lockstep/session/log.h"
#include "sim/data/assets/game_config.h"
#include "sim/data/assets/item_data.h"
#include "sim/data/assets/weapon_data.h"
#include "sim/data/map/body_data.h"
#include "sim/data/match/technologies.h"
#include "sim/data/targeting/shooter.h"
#include "sim/state/events/events.h"
#include "sim/state/frame.h"
#include "sim/state/helpers/body_exts.h"
#include "sim/state/signals/signals.h"
#include "sim/systems/effects/fire_system.h"
#include "sim/systems/items/item_system.h"
#include "sim/systems/weapons/shots.h"
#include "sim/values/fp_exts.h"

namespace detrix {
namespace {

constexpr int32_t maxProjectilesFromMobs = 200;
/// A recoil of this strength or more is capped, so that it cannot build up speed without end.
constexpr FP cappedRecoil = 1000;

// The owner's technology changes the speed only for a turret whose owner character can be found.
// Other shooters get 1, which leaves the speed as it is.
FP turretSpeedFactor(const Frame& f, const ShooterRef& shooter) {
    const Turret* turret = shooter.turretOut(f);
    const Character* owner = turret ? turret->ownerCharacterOut(f) : nullptr;
    return owner ? owner->techs(f).turretProjectileSpeedMultiplier : FP(1);
}

void shootProjectile(const ShotContext& context, const ProjectileAttackData& attack, const ShotLaunch& launch) {
    Frame& f = context.f;
    const ShooterRef& shooter = launch.shooter;
    const bool isFromMob = shooter.type == ShooterRefType::Mob;
    // The limit is tested before a projectile is created, and the count goes up only once creation
    // has worked, so a failed creation does not use up a place.
    if (isFromMob && f.Global().activeProjectilesFromMobs >= maxProjectilesFromMobs) return;
    Projectile* projectile = f.CreateProjectile();
    if (!projectile) return gameLog().error("Out of projectiles! Increase their count in Detrix definition file.");
    if (isFromMob) ++f.Global().activeProjectilesFromMobs;

    const Technologies& techs = shooter.techs(f);
    // Only the part of the source's velocity along the shot counts, and never less than zero, so
    // backing away does not slow the shot. With `inheritVelocity` 0.5, moving at 10 along the shot
    // adds 5 and moving at 10 against it adds 0.
    const FP inherited = attack.inheritVelocity * FPMath::max(0, dot(launch.sourceVelocity, launch.direction));
    const FP speed =
        attack.speed.random(shooter.rng(f)) * techs.projectileSpeedMultiplier * turretSpeedFactor(f, shooter);
    projectile->transform2D.position = launch.sourcePoint;
    projectile->shotData = {.shooter = shooter, .data = &attack};
    projectile->chainData = launch.chainData;
    projectile->percentageTravelled = 0;
    projectile->range = attack.range * techs.rangeMultiplier;
    projectile->velocity = launch.direction * (speed + inherited);
    projectile->frameSpawned = f.NumberGame();
    projectile->id = shooter.getProjectileId(f);
    // Updates the new projectile at once, so the fields have to be filled in before this call.
    updateProjectile(context, *projectile);
}

/// Gives the radius of the impact, if there is one.
Option<FP> handleRayMiss(const ShotContext& context, const InstantRayAttackData& attack, const ShotLaunch& end) {
    const auto& link = attack.impactOnMiss_(end.shooter.techs(context.f));
    if (!link) return None;
    const ImpactDataTargetNotRequired& impact = *link.get();
    // Handled here because `handleImpactWithoutTarget` would give a radius of 0 for it instead of
    // None.
    if (assetCast<ImpactDataZero>(&impact)) return None;

    const Option<FP> radius =
        handleImpactWithoutTarget(context, attack, impact, end, Layers::layerMaskForEverything(WeaponSystem::layer));
    if (!radius) {
        gameLog().error(
            format("Instant ray did not hit anything, unknown impact data type {0}!", typeName(typeid(impact))));
    }
    return radius;
}

// Resolves the whole ray within this call. `launch` is a copy because its velocity is replaced
// here and its source point is later moved to the end of the ray.
void shootInstantRay(const ShotContext& context, const InstantRayAttackData& attack, ShotLaunch launch) {
    Frame& f = context.f;
    const ShotSegmentsCache::Scope scope(context.shotSegmentsCache, launch.chainData.chainsBounced > 0);
    const Character* character = launch.shooter.characterOut(f);
    launch.sourceVelocity = character ? character->dynamicBody.velocity : FPVector2::zero;

    uint8_t timesBounced = 0;
    bool leftShooter = false;
    const ShotPath path{
        .from = launch, .maxRange = attack.range * launch.shooter.techs(f).rangeMultiplier, .maybeRay = &attack};
    const CalculateShotResult result = calculateShot(context, attack, path, timesBounced, leftShooter);

    // `handleRayMiss` takes the launch as the place of the impact, so the point and the layer have
    // to be changed before it runs.
    launch.sourcePoint = result.miss.endPosition;
    launch.layer = WeaponSystem::layer;
    const Option<FP> hitRadius = result.didHit ? some(result.hit.hitRadius) : handleRayMiss(context, attack, launch);
    // Comes last because the radius is known only after the hit or the miss has been dealt with.
    context.shotSegmentsCache.dispatchShotSegmentsCache(f, launch.shooter, hitRadius);
}

void shootItem(Frame& f, const ItemAttackData& attack, const ShotLaunch& launch) {
    ItemOptions options;
    if (attack.setItemTimer) options.itemTimer = some(f.gameConfig().items.playerItemDisappearTime.frames);
    if (const auto thrower = launch.shooter.characterShooterOut()) {
        options.sourceRef = ItemSourceReference::shooter({thrower.get().character, thrower.get().holdingWeapon});
    }
    options.velocity = some(launch.direction * attack.velocityRange.random(launch.shooter.rng(f)));
    ItemSystem::createItem(f, launch.sourcePoint, &*attack.item, options);
}

void shootFireParticle(Frame& f, const FireParticleAttackData& attack, const ShotLaunch& launch) {
    const FPVector2 velocity = launch.direction * attack.velocityRange.random(launch.shooter.rng(f));
    FireSystem::spawnParticle(f, launch.sourcePoint, launch.layer, velocity, launch.shooter);
}

void shootGameBody(Frame& f, const GameBodyAttackData& attack, const ShotLaunch& launch) {
    const EntityRefCharacter owner = launch.shooter.characterRefOut().getOrElse(EntityRefCharacter::None);
    f.Signals().InstantiateGameBody(*attack.body, launch.sourcePoint, owner, true);
}

void applyRecoil(const Shooter& shooter, const RangedWeaponData& weapon, const Technologies& techs) {
    if (!shooter.maybeBody) return;
    const auto& [body, knockbackState] = shooter.maybeBody.get();
    const FP force = weapon.knockback(knockbackState, techs);
    // Adding pi turns the push against the barrel: a weapon at rotation 0 points right and pushes
    // left. The lever runs from the shooter's position to the barrel, so an off-centre barrel can
    // also turn the body.
    const FPVector2 impulse = FPExts::rotationVector(FP::pi + shooter.weaponRotation).a * force;
    const FPVector2 lever = shooter.barrel - shooter.position;
    if (force >= cappedRecoil) {
        DynamicBodyExts::addSmartImpulse(*body, impulse, some(lever));
    } else {
        body->addLinearImpulse(impulse, lever);
    }
}

// `shoot` reads the body's velocity for each shot, after the recoil has been applied. A shooter
// without a body fires with a source velocity of zero.
void shootFromWeapon(const ShotContext& context, const Shooter& shooter, const RangedWeaponData& weapon,
                     const RangedAttackData& attack, const Technologies& techs) {
    const auto shoot = [&](Normalized<FPVector2> direction) {
        const FPVector2 velocity = shooter.maybeBody ? shooter.maybeBody.get().body->velocity : FPVector2::zero;
        createProjectile(context, attack, {shooter.shooterRef, shooter.barrel, direction.a, shooter.layer, velocity});
    };

    RNGSession& rng = shooter.rng(context.f);
    // A roll of 3 with 2 extra projectiles gives 5, and the spread is worked out from this total.
    const int32_t count = weapon.projectiles.random(rng) + techs.extraProjectiles;
    if (weapon.spreadType == RangedWeaponData::SpreadType::Equal) {
        return equallyDistributeAngles(count, shooter.weaponRotation, weapon.calculateSpreadRadians(count, techs),
                                       [&](FP angle) { shoot(FPExts::rotationVector(angle)); });
    }
    // An unknown spread type is logged and then fired as `Random`.
    if (weapon.spreadType != RangedWeaponData::SpreadType::Random) {
        gameLog().error(format("Unknown spread type: {0}", weapon.spreadType));
    }
    for (int32_t shot = 0; shot < count; ++shot)
        shoot(weapon.randomDirection(rng, shooter.weaponRotation, count, techs));
}

void logUnknownAttack(std::string_view type) {
    gameLog().error(format("Unknown {0} type: {1}", "RangedAttackData", type));
}

} // namespace

// The first matching type wins. An unknown type is logged and fires nothing.
void createProjectile(const ShotContext& context, const RangedAttackData& data, const ShotLaunch& launch) {
    if (const auto* attack = assetCast<ProjectileAttackData>(&data)) return shootProjectile(context, *attack, launch);
    if (const auto* attack = assetCast<InstantRayAttackData>(&data)) return shootInstantRay(context, *attack, launch);
    if (const auto* attack = assetCast<ItemAttackData>(&data)) return shootItem(context.f, *attack, launch);
    if (const auto* attack = assetCast<FireParticleAttackData>(&data)) {
        return shootFireParticle(context.f, *attack, launch);
    }
    if (const auto* attack = assetCast<GameBodyAttackData>(&data)) return shootGameBody(context.f, *attack, launch);
    logUnknownAttack(typeName(typeid(data)));
}

void WeaponSystem::shootWithRangedWeapon(Frame& f, const Shooter& shooter, const RangedWeaponData& weapon,
                                         bool emitEvent) {
    const Technologies& techs = shooter.shooterRef.techs(f);
    // Applied before the attack is looked up, so a weapon without one still pushes its user but
    // sends no event.
    applyRecoil(shooter, weapon, techs);
    const RangedAttackData* attack = weapon.projectile_(techs);
    if (!attack) return logUnknownAttack("null");
    if (emitEvent) f.Events().WeaponShot(shooter.shooterRef);
    shootFromWeapon(shotContext(f), shooter, weapon, *attack, techs);
}

} // namespace detrix
