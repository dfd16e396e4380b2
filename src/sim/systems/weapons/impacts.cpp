/*
 * Works out what a shot does where it ends: damage, healing, impulses, explosions, chains and
 * bursts of new shots. `handleImpact` serves shots that met something and
 * `handleImpactWithoutTarget` those that did not; both choose by the asset type of the impact data
 * and give the radius to report. Blows on single entities meet in `handlePointImpact`, which
 * explosions call for each entity in their circle. Chains and donuts hand new launches to
 * `createProjectile`, so one impact can lead to others before the call returns.
 */
#include "platform/lockstep/session/log.h"
#include "sim/data/assets/game_config.h"
#include "sim/data/match/technologies.h"
#include "sim/data/targeting/closest.h"
#include "sim/state/frame_exts.h"
#include "sim/state/helpers/body_exts.h"
#include "sim/state/signals/signals.h"
#include "sim/systems/damage/damage.h"
#include "sim/systems/damage/healing.h"
#include "sim/systems/physics_queries.h"
#include "sim/systems/weapons/shots.h"
#include "sim/values/fp_exts.h"

namespace detrix {
namespace {

/// What an impact without an area reports.
constexpr FP pointRadius = 1;
// Replaces a radius of 0, by which `explode` would divide. The log message in `drawRadius` spells
// the number out as text, so change both together.
constexpr FP smallestRadius = 0.01_fp;

/// A blow on one entity.
struct PointImpact {
    DamageSourceWithType source;
    FPVector2 hitPoint;
    FPVector2 direction;
    FP force;
    int32_t damage = 0;
    const DamageTypeData& damageType;
    WeaponEffects weaponEffects;
    /// None for the match's own.
    FPOption headshotMultiplier{};
};

// Damages the entity first and then pushes it at the hit point. `entity` must have a dynamic body
// and a transform.
void handlePointImpact(Frame& f, RngCache& rngCache, Entity& entity, const PointImpact& impact,
                       DamageDoneThisFrame& damageDone) {
    Hit hit{impact.source, impact.damage,   FPVector2Exts::angle(impact.direction),
            false,         impact.hitPoint, impact.weaponEffects};
    if (const Character* character = CastToCharacter(&entity); character && character->headHit(impact.hitPoint.y)) {
        const FP multiplier = impact.headshotMultiplier.getOrElse(f.gameConfig().headshotMultiplier);
        // A multiplier of 1 or less is no headshot and leaves the damage as it was, so 0.5 does
        // not halve it.
        hit.isHeadshot = multiplier > 1;
        if (hit.isHeadshot) hit.damage *= multiplier;
    }
    Functions::damageEntity(f, rngCache, entity, hit, impact.damageType, damageDone);

    DynamicBody& body = *GetDynamicBody(&entity);
    f.Signals().BeforeImpulse(entity, body);
    const FPVector2 forceVector = impact.direction * impact.force;
    const FPVector2 lever = impact.hitPoint - GetTransform2D(&entity)->position;
    if (DynamicBodyExts::addSmartImpulse(body, forceVector, some(lever))) return;
    gameLog().error(
        format("handlePointImpact failed to add smart impulse. "
               "Additional variables force={0}, shotDirection={1}, forceVector={2},force={0}, damageSource={3}",
               impact.force, impact.direction, forceVector, impact.source));
}

// `WeaponSystem::aoeExplosion` fills this by position, so the order of the fields has to stay in
// step with it. The objects behind the two references must outlive the blast.
struct Blast {
    const ImpactDataAOE& data;
    FPVector2 center;
    Layers::Mask mask = 0;
    FPRange force;
    IntRange damage;
    const DamageTypeData& damageType;
    DamageSourceWithType source;
};

FP drawRadius(const ImpactDataAOE& data, RNGSession& rng, const Technologies& techs) {
    const FP radius = data.radius.random(rng) * techs.aoeRadiusMultiplier;
    if (radius != 0) return radius;
    gameLog().error(format("Radius is 0 for {0}: {1}, overriding to {2}!", "ImpactDataAOE", data.guid, "0.01"));
    return smallestRadius;
}

/// The point nearest to `center` of a shape that a circle around `center` met: `center` itself if it lies inside.
FPVector2 nearestPoint(const DynamicHit& hit, FPVector2 center) {
    // The normal points out of the shape. With the centre at (0, 0), a surface point (3, 0) and a
    // normal (-1, 0) give a dot product of 3, so the centre is outside and the surface point is
    // taken.
    return dot(center - hit.point, hit.normal) > 0 ? hit.point : center;
}

FP explode(Frame& f, RngCache& rngCache, const Blast& blast, DamageDoneThisFrame& damageDone) {
    const ImpactDataAOE& data = blast.data;
    RNGSession& rng = blast.source.sourceRef.rng(f);
    const FP radius = drawRadius(data, rng, blast.source.sourceRef.techs(f));

    // `nearestPoint` needs the normals, so this query must not skip them. It does skip statics,
    // which is why each hit can be used as an entity.
    for (const DynamicHit& hit : f.Scene().overlapCircle(blast.center, radius, blast.mask, QueryOptions::SkipStatics)) {
        const FPVector2 point = nearestPoint(hit, blast.center);
        const FPVector2 offset = point - blast.center;
        const FP reach = FPMath::clamp01(offset.magnitude() / radius);
        const FP rolled = blast.damage.random(rng);
        // Damage runs from the centre's share to the edge's. With radius 4, a point 1 away has a
        // reach of 0.25; a roll of 40 with shares 1 and 0.2 gives 40 at the centre, 8 at the edge
        // and 32 here. Each entity gets its own roll.
        const FP damage = FPMath::lerp(rolled * data.damageAtCenter, rolled * data.damageAtEndOfRange, reach);
        const PointImpact impact{.source = blast.source,
                                 .hitPoint = point,
                                 .direction = offset.normalized(),
                                 .force = blast.force.at(reach),
                                 .damage = FPMath::roundToInt(damage),
                                 .damageType = blast.damageType,
                                 .weaponEffects = {reach, data.shockEffect, data.coldEffect, data.fireEffect}};
        handlePointImpact(f, rngCache, *hit.entityAs<Entity>(), impact, damageDone);
    }
    return radius;
}

// Scales both ends of the damage range before the roll: 10 to 20 with a multiplier of 0.5 becomes
// 5 to 10. The force is not scaled.
FP aoeExplosion(const ShotContext& context, const RangedAttackForHandleImpact& attack, const ImpactDataAOE& data,
                const ShotLaunch& shot, Layers::Mask mask, FP damageMultiplier) {
    const Blast blast{.data = data,
                      .center = shot.sourcePoint,
                      .mask = mask,
                      .force = attack.force_(shot.shooter.techs(context.f)),
                      .damage = {FPMath::roundToInt(attack.damage.from * damageMultiplier),
                                 FPMath::roundToInt(attack.damage.to * damageMultiplier)},
                      .damageType = *attack.damageType,
                      .source = shot.shooter};
    return explode(context.f, context.rngCache, blast, context.damageDoneThisFrame);
}

// Gives radians. `Static` points straight up. An unknown mode is logged and handled as
// `FromNormal`, which falls back on the shot's direction where there was no contact.
FP donutStartAngle(ImpactDataDonut::AngleMode mode, FPVector2 direction, Option<FPVector2> contactNormal) {
    using enum ImpactDataDonut::AngleMode;
    if (mode == FromVelocity) return FPVector2Exts::angle(direction);
    if (mode == Static) return FP::piOver2;
    if (mode != FromNormal) gameLog().error(format("Unknown donut impact angle mode: {0}", mode));
    return FPVector2Exts::angle(contactNormal.getOrElse(direction));
}

/// The point `distance` out from the centre of a donut, or the first obstacle on the way there.
FPVector2 donutSourcePoint(const Frame& f, const ShotLaunch& center, FPVector2 direction, FP distance) {
    if (distance == 0) return center.sourcePoint;
    const FPVector2 end = center.sourcePoint + direction * distance;
    const Layers::Mask mask = Layers::layerMaskForEverythingButItems(center.layer);
    const Option<DynamicHit> obstacle = DynamicSceneExts::linecast(f.Scene(), mask, center.sourcePoint, end);
    return obstacle ? obstacle.get().point : end;
}

// Count and spread are drawn once for a segment, the distance once for each projectile. The new
// launches do not pass on the chain data of the shot.
void donutExplosion(const ShotContext& context, const ImpactDataDonut& donut, const ShotLaunch& center,
                    Option<FPVector2> contactNormal) {
    RNGSession& rng = center.shooter.rng(context.f);
    for (const ImpactDataDonut::Data& segment : donut.segments) {
        const int32_t count = segment.projectiles.random(rng);
        const FP spread = segment.spreadInDegrees.random(rng) * FP::deg2Rad;
        const FP start = donutStartAngle(segment.angleMode, center.direction, contactNormal) + segment.angleOffset;
        equallyDistributeAngles(count, start, spread, [&](FP angle) {
            const FPVector2 direction = FPExts::rotationVector(angle).a;
            const FPVector2 source =
                donutSourcePoint(context.f, center, direction, segment.distanceFromCenter.random(rng));
            createProjectile(context, *segment.projectile,
                             {center.shooter, source, direction, center.layer, center.sourceVelocity});
        });
    }
}

bool attractsChain(const Frame& f, const ImpactDataPoint::ChainingData& data, const ShooterRef& shooter,
                   const Entity& entity) {
    if (const Character* character = CastToCharacter(&entity)) {
        return !character->canInteract() || data.affectTeammates || shooter.isEnemyWithCharacter(f, *character);
    }
    // A living mob attracts the chain whatever its side. What is neither character nor mob does so
    // only if the data allows it and it is not invulnerable.
    if (const Mob* mob = CastToMob(&entity)) return mob->health.isAlive();
    return data.hitAnchorableBodies && !GetHealth(&entity)->invulnerable;
}

/// A chain sees through the entities that it has just come from.
struct ChainPredicate {
    EntityRef entityHit;
    ChainData chainData;

    bool operator()(const DynamicHit& hit) const {
        // A hit without an entity has to count, or the chain would see through walls.
        if (!hit.entity) return true;
        const EntityRef ref = hit.entityAs<Entity>()->entityRef();
        return ref != entityHit && ref != chainData.lastChainHitEntityRef;
    }
};

bool chainSees(const Frame& f, const ShotLaunch& from, EntityRef entityHit, const Entity& target) {
    const Option<DynamicHit> first =
        DynamicSceneExts::linecast(f.Scene(), Layers::layerMaskForEverything(from.layer), from.sourcePoint,
                                   GetTransform2D(&target)->position, false, ChainPredicate{entityHit, from.chainData});
    return first && first.get().entityAs<Entity>() == &target;
}

Option<FPVector2> findChainTarget(Frame& f, const ImpactDataPoint::ChainingData& data, const ShotLaunch& from,
                                  EntityRef entityHit) {
    Option<Closest<FPVector2>> nearest;
    for (const auto& entry : GetAllHealths(f)) {
        const Entity& entity = *entry.entity;
        if (entity.entityRef() == entityHit) continue;
        // Without `hitSameTarget`, a chain that went from A to B cannot go straight back to A.
        if (!data.hitSameTarget && entity.entityRef() == from.chainData.lastChainHitEntityRef) continue;
        const FPVector2 position = GetTransform2D(&entity)->position;
        Closest<>::update(nearest, position, from.sourcePoint, position, [&](FP sqrDistance) {
            // The range is compared in squares: a range of 5 allows up to 25, so an offset of (3,
            // 4) is still in. The line of sight comes last because it needs a cast through the
            // scene, which the tests before it can save.
            return sqrDistance <= FPExts::square(data.range) && attractsChain(f, data, from.shooter, entity) &&
                   (data.throughWalls || chainSees(f, from, entityHit, entity));
        });
    }
    return nearest ? some(nearest.get().a) : None;
}

void chain(const ShotContext& context, const ImpactDataPoint::ChainingData& data, ShotLaunch shot,
           EntityRef entityHit) {
    // With `maxBounces` 2, shots that have bounced 0 or 1 times go on and one that has bounced
    // twice stops.
    if (shot.chainData.chainsBounced >= data.maxBounces) return;
    const Option<FPVector2> target = findChainTarget(context.f, data, shot, entityHit);
    if (!target) return;
    shot.direction = (target.get() - shot.sourcePoint).normalized();
    // The search has to run before this line, as it reads the last entity hit from the old chain
    // data.
    shot.chainData = {shot.chainData.chainsBounced + 1, entityHit};
    createProjectile(context, *data.projectile, shot);
}

FP damageMultiplierAt(const RangedAttackForHandleImpact& attack, FP travelled) {
    // Falloff goes from 0 at `damageFalloffStartsAt` to 1 at full range. If it starts at 0.5 and
    // the multiplier goes from 1 to 0.4, a shot at 0.75 of its range has a falloff of 0.5 and a
    // multiplier of 0.7.
    const FP falloff = FPExts::remap(travelled, attack.damageFalloffStartsAt, 1, 0, 1);
    return FPMath::lerp(attack.damageAtStart, attack.damageAtEnd, falloff);
}

FPOption headshotMultiplierOf(const RangedAttackForHandleImpact& attack, const Technologies& techs) {
    // Keeps None as None, so that `handlePointImpact` can still use the match's own multiplier.
    if (techs.headShotMultiplier == 1) return attack.headshotMultiplier;
    return some(attack.headshotMultiplier.getOrElse(1) * techs.headShotMultiplier);
}

void dealPointDamage(const ShotContext& context, const RangedAttackForHandleImpact& attack, const ShotImpact& impact,
                     FPOption healTeamMatesMultiplier = None) {
    if (!impact.maybeEntity) return;
    Frame& f = context.f;
    const ShooterRef& shooter = impact.shot.shooter;
    const FP damage =
        attack.damage.random(shooter.rng(f)) * damageMultiplierAt(attack, impact.rangePercentageTravelled);

    Character* target = CastToCharacter(impact.maybeEntity);
    const Character* healer = shooter.characterOut(f);
    // A heal uses the same roll and falloff as a blow would, so 20 damage with a multiplier of 0.5
    // heals 10. It replaces the blow: the team mate gets neither the damage nor the impulse.
    if (healTeamMatesMultiplier && target && healer && healer->isFriendWith(*target)) {
        Functions::heal(f, *target, FPMath::roundToInt(damage * healTeamMatesMultiplier.get()), true, HealType::Ghost);
        return;
    }

    const Technologies& techs = shooter.techs(f);
    const PointImpact blow{.source = shooter,
                           .hitPoint = impact.shot.sourcePoint,
                           .direction = impact.shot.direction,
                           .force = attack.force_(techs).at(FPMath::clamp01(impact.rangePercentageTravelled)),
                           .damage = FPMath::roundToInt(damage),
                           .damageType = *attack.damageType,
                           .weaponEffects = attack.weaponEffects(),
                           .headshotMultiplier = headshotMultiplierOf(attack, techs)};
    handlePointImpact(f, context.rngCache, *impact.maybeEntity, blow, context.damageDoneThisFrame);
}

} // namespace

FP handleImpact(const ShotContext& context, const RangedAttackForHandleImpact& attack, const ImpactData& data,
                const ShotImpact& impact) {
    if (const auto* point = assetCast<ImpactDataPoint>(&data)) {
        dealPointDamage(context, attack, impact, point->healTeamMatesMultiplier);
        if (impact.maybeEntity && point->chaining) {
            chain(context, point->chaining.get(), impact.shot, impact.maybeEntity->entityRef());
        }
    } else if (const auto* aoe = assetCast<ImpactDataAOE>(&data)) {
        return aoeExplosion(context, attack, *aoe, impact.shot, Layers::layerMaskForEverything(impact.shot.layer),
                            damageMultiplierAt(attack, impact.rangePercentageTravelled));
    } else if (const auto* donut = assetCast<ImpactDataDonut>(&data)) {
        if (donut->spawnSegmentsOnImpact) donutExplosion(context, *donut, impact.shot, some(impact.contactNormal));
        dealPointDamage(context, attack, impact);
    } else if (!assetCast<ImpactDataZero>(&data)) {
        // An unknown type still deals point damage, but without healing or chaining.
        gameLog().error(
            format("Impact: unknown data type {0}, handling as {1}!", typeName(typeid(data)), "ImpactDataPoint"));
        dealPointDamage(context, attack, impact);
    }
    return pointRadius;
}

// None means an unknown type, which is left to the caller to report. An explosion has no falloff
// here, and a donut bursts whatever `spawnSegmentsOnImpact` says. `mask` matters only for the
// explosion.
Option<FP> handleImpactWithoutTarget(const ShotContext& context, const RangedAttackForHandleImpact& attack,
                                     const ImpactDataTargetNotRequired& data, const ShotLaunch& shot,
                                     Layers::Mask mask) {
    if (const auto* aoe = assetCast<ImpactDataAOE>(&data))
        return some(aoeExplosion(context, attack, *aoe, shot, mask, 1));
    if (const auto* donut = assetCast<ImpactDataDonut>(&data)) {
        donutExplosion(context, *donut, shot, None);
        return some(pointRadius);
    }
    return assetCast<ImpactDataZero>(&data) ? some(FP(0)) : None;
}

// Takes the force and damage of `aoe` as they stand, with no falloff for a distance travelled.
FP WeaponSystem::aoeExplosion(Frame& f, RngCache& rngCache, const AOEData& aoe, FPVector2 center, Layers::Mask mask,
                              const DamageSourceWithType& source, DamageDoneThisFrame& damageDone) {
    return explode(f, rngCache, {*aoe.impact, center, mask, aoe.force, aoe.damage, *aoe.damageType, source},
                   damageDone);
}

} // namespace detrix
