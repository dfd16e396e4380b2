/*
 * Traces a shot along straight legs until it strikes something, runs out of length or can no
 * longer bounce, and hands a strike on to the impact code. The first leg begins with an overlap
 * test at the start point, then each leg long enough is cast as a line, and a reflection bends
 * what is left of the path. Filters shared with projectiles at rest decide what a shot notices,
 * depending on shooter, team, chain and body type. Bounce count and the flag for having left the
 * shooter are written back to the caller, so a flight can continue over several steps.
 */
#include "platform/lockstep/session/log.h"
#include "sim/data/assets/game_config.h"
#include "sim/state/frame_exts.h"
#include "sim/state/helpers/shape_exts.h"
#include "sim/state/signals/signals.h"
#include "sim/systems/physics_queries.h"
#include "sim/systems/weapons/shots.h"

namespace detrix {
namespace {

// Bounds the loop for a shot caught between close surfaces, whatever number of bounces the attack
// allows.
constexpr int maxLegs = 11;
// This is a squared length, so a leg of 0.1 units or less is not cast at all.
constexpr FP minSqrCastLength = 0.01_fp;
/// The first cast starts this far behind the shot, to find a surface that touches its start.
constexpr FP castBackOff = 0.5_fp;

// Whether the friendly fire setting lets the shot hit this entity. An unknown mode is logged and
// treated as a hit.
bool passesFriendlyFire(const Frame& f, const ShotFilter& filter, const Entity& entity) {
    using Mode = GameConfig::RangedFriendlyFireMode;
    const Mode mode = f.gameConfig().character.rangedFriendlyFire;
    if (mode == Mode::AlwaysOn) return true;
    if (mode != Mode::MissTeammates && mode != Mode::MissTeammatesAndSelf) {
        gameLog().error(format("Unknown friendlyFireType: {0}", mode));
        return true;
    }

    const Character* character = CastToCharacter(&entity);
    // The shooter's own body is decided here, before the team test, which would otherwise refuse
    // it in both modes.
    if (character && entity.entityRef() == filter.shooterEntity) return mode == Mode::MissTeammates;
    // An anchored body counts as its owner: a teammate's is missed, and so is the shooter's own,
    // even in the mode that lets shots hit the shooter. Without an owning character it can be hit.
    if (const AnchorableBody* body = CastToAnchorableBody(&entity)) character = f.GetCharacter(body->maybeOwner);
    return !character || (TeamExts::isEnemyWith(filter.shooterTeam, character->team) &&
                          filter.shooterEntity != character->entityRef());
}

/// Whether the shot concerns `entity` at all, whatever that is made of.
bool isAddressed(const Frame& f, const ShotFilter& filter, const Entity& entity) {
    const EntityRef ref = entity.entityRef();
    // Shots start at or inside the shooter, who can therefore be hit only after the shot has been
    // clear of them, and only if the configuration allows it.
    if (ref == filter.shooterEntity && !(filter.leftShooter && f.gameConfig().character.canHitSelf)) return false;
    if (ref.type == EntityTypes::Mob && filter.shooterEntity.type == EntityTypes::Mob) return false;
    // A chained shot would otherwise strike the entity it has just jumped from.
    if (ref == filter.chainData.lastChainHitEntityRef) return false;
    return !filter.isMoving || passesFriendlyFire(f, filter, entity);
}

/// Null for a fire particle, which no shot notices.
const DynamicBody* bodyForShots(const Entity& entity) {
    return entity.Type() == EntityTypes::FireParticle ? nullptr : GetDynamicBody(&entity);
}

/// The test of a real shot, which also sets off the trigger bodies that it passes.
bool shouldCollide(Frame& f, const ShotFilter& filter, const DynamicHit& hit) {
    Entity* entity = hit.entityAs<Entity>();
    const DynamicBody* body = entity ? bodyForShots(*entity) : nullptr;
    if (!body || !body->isTrigger) return WeaponSystem::shouldCollide_pure(f, filter, hit);
    // The signal is a side effect of a collision test, so this version must not be used for mere
    // prediction; shouldCollide_pure raises none. The shot itself passes through the trigger.
    if (isAddressed(f, filter, *entity)) f.Signals().ShotDynamicTrigger(*entity);
    return false;
}

/// One shot on its way along a `ShotPath`.
class Trace {
public:
    Trace(const ShotContext& context, const RangedAttackForCalculateShot& attack, const ShotPath& path,
          uint8_t& timesBounced, bool& leftShooter)
        : context_(context),
          f_(context.f),
          attack_(attack),
          path_(path),
          techs_(path.from.shooter.techs(f_)),
          timesBounced_(timesBounced),
          leftShooter_(leftShooter),
          filter_{path.from.shooter.entityRef(), path.from.shooter.team(f_), leftShooter, true, path.from.chainData},
          leg_(path.from),
          end_(leg_.sourcePoint + leg_.direction * path.lengthLimit.getOrElse(path.maxRange)),
          travelled_(path.percentageTravelled) {}

    CalculateShotResult run() {
        for (int leg = 0; leg < maxLegs; ++leg) {
            Option<DynamicHit> hit = leg == 0 ? findHitAtStart() : None;
            if (!hit) hit = findHitAlongLeg(leg == 0);

            const FPVector2 stop = hit ? hit.get().point : end_;
            // Adds the leg as a share of the full range: with a range of 20 and 0.25 used, a leg
            // of 2 gives 0.35. A hit at the start adds nothing, as its point is the start.
            travelled_ += distance(leg_.sourcePoint, stop) / path_.maxRange;
            // Recorded before a strike is handled, so the final leg is already in the cache when
            // the impact runs.
            recordLegTo(stop);
            if (!hit) break;

            const FPVector2 normal = DynamicHitExts::normal(hit.get(), f_);
            const Option<FPVector2> reflection = reflectionOff(hit.get(), normal);
            if (!reflection) return strike(hit.get(), normal);
            bounce(stop, reflection.get());
        }
        return missed();
    }

private:
    bool canReflect() const { return attack_.canReflect(timesBounced_, techs_); }

    Option<DynamicHit> findHitAtStart() {
        const FP size = RangedAttackForCalculateShotExts::calcSize(attack_, f_.gameConfig(), travelled_, techs_);
        const Option<DynamicHit> hit =
            checkIfInstantlyHitSomething(f_, leg_.sourcePoint, size, path_.initialShot, filter_);
        // Written back even without a hit, so the caller learns that the shot has cleared its
        // shooter.
        leftShooter_ = filter_.leftShooter;
        if (!hit || CastToCharacter(hit.get().entityAs<Entity>())) return hit;
        // A shot that just bounced may still overlap that surface, and hitting it again would trap
        // it there. With a normal of (0, 1), a heading of (0.6, 0.8) gives 0.8 and is let go,
        // while (0.6, -0.8) gives -0.8 and counts. Characters are exempt and are hit either way.
        const bool isBouncingAway = canReflect() && dot(hit.get().normal, leg_.direction) > 0;
        return isBouncingAway ? None : hit;
    }

    Option<DynamicHit> findHitAlongLeg(bool isFirstLeg) {
        const FPVector2 start = leg_.sourcePoint;
        if (distanceSquared(start, end_) <= minSqrCastLength) return None;
        // Later legs start on the surface they bounced off, and backing up would send the cast
        // through it again.
        const FPVector2 castStart = isFirstLeg ? start - (end_ - start).normalized() * castBackOff : start;
        return DynamicHitsExts::closestHit(f_.Scene().linecast(castStart, end_, Layers::MASK_NOT_ITEMS), start, false,
                                           [&](const DynamicHit& hit) { return shouldCollide(f_, filter_, hit); });
    }

    Option<FPVector2> reflectionOff(const DynamicHit& hit, FPVector2 normal) {
        // Whatever has health is struck and never bounced off.
        if (!canReflect() || getHealth(hit.entityAs<Entity>(), f_)) return None;
        FPVector2 direction = reflect(leg_.direction, normal).normalized();
        // Draws from the shooter's random generator, so a change in when or how often this runs
        // shifts later draws too.
        const FP scatter = attack_.reflectionSpread.random(leg_.shooter.rng(f_)) * FP::deg2Rad;
        if (scatter != 0) direction = rotate(direction, scatter);
        // The angle lies between the old and the new heading, scatter included: a head-on bounce
        // gives pi, a grazing one nearly 0. If it is refused, the surface is struck instead.
        return attack_.shouldReflectAtAngle(radiansBetween(leg_.direction, direction)) ? some(direction) : None;
    }

    void bounce(FPVector2 point, FPVector2 direction) {
        // Keeps the remaining length: a path of 10 that meets a wall after 4 goes on for 6 in the
        // new direction.
        end_ = point + direction * distance(point, end_);
        leg_.sourcePoint = point;
        leg_.direction = direction;
        // Stops at the largest value, because wrapping round to 0 would give the shot all its
        // bounces back.
        if (timesBounced_ < UINT8_MAX) ++timesBounced_;
        leftShooter_ = filter_.leftShooter = true;
        reflected_ = true;
    }

    CalculateShotResult strike(const DynamicHit& hit, FPVector2 normal) {
        const ImpactDataLinkOption& impactData = attack_.impactOnHitSomething_(techs_);
        // With no impact set for a hit, the shot is reported as a miss that reaches its planned
        // end.
        if (!impactData) {
            recordLegTo(end_);
            return missed();
        }
        ShotImpact impact{leg_, normal, travelled_, hit.entityAs<Entity>()};
        // Whatever the impact launches starts from the point of the hit, not from the start of the
        // leg.
        impact.shot.sourcePoint = hit.point;
        impact.shot.layer = WeaponSystem::layer;
        return {.didHit = true, .hit = {handleImpact(context_, attack_, *impactData.get(), impact), hit.point}};
    }

    CalculateShotResult missed() const {
        // A new direction is given only after a bounce; the caller takes its presence as the sign
        // of one.
        return {.miss = {end_, reflected_ ? some(leg_.direction) : None, travelled_}};
    }

    void recordLegTo(FPVector2 stop) {
        if (path_.maybeRay) context_.shotSegmentsCache.add(*path_.maybeRay, {leg_.sourcePoint, stop, Layers::FRONT});
    }

    const ShotContext& context_;
    Frame& f_;
    const RangedAttackForCalculateShot& attack_;
    const ShotPath& path_;
    const Technologies& techs_;
    uint8_t& timesBounced_;
    bool& leftShooter_;
    ShotFilter filter_;
    /// Where the current leg starts and points.
    ShotLaunch leg_;
    // Must stay declared after leg_, since its initial value is computed from it.
    FPVector2 end_;
    FP travelled_;
    bool reflected_ = false;
};

} // namespace

CalculateShotResult calculateShot(const ShotContext& context, const RangedAttackForCalculateShot& attack,
                                  const ShotPath& path, uint8_t& timesBounced, bool& leftShooter) {
    return Trace(context, attack, path, timesBounced, leftShooter).run();
}

Option<DynamicHit> checkIfInstantlyHitSomething(Frame& f, FPVector2 position, FP circleSize, bool initialShot,
                                                ShotFilter& filter) {
    // Static geometry counts only for an initial shot, which may begin inside a wall. Later on, a
    // moving shot meets it through its line cast.
    const DynamicHits hits = f.Scene().overlapCircle(position, circleSize, Layers::MASK_NOT_ITEMS,
                                                     initialShot ? QueryOptions::None : QueryOptions::SkipStatics);
    const auto isShooter = [&](const DynamicHit& hit) {
        return hit.entity && hit.entityAs<Entity>()->entityRef() == filter.shooterEntity;
    };
    // The flag is only ever set here, never cleared, so touching the shooter again later does not
    // restore the protection.
    if (!DynamicHitsExts::contains(hits, isShooter)) filter.leftShooter = true;

    // Takes the first acceptable hit in the order of the query, which need not be the nearest.
    for (DynamicHit hit : hits) {
        if (!shouldCollide(f, filter, hit)) continue;
        hit.point = position;
        hit.normal = DynamicHitExts::normal(hit, f);
        return some(hit);
    }
    return None;
}

bool WeaponSystem::shouldCollide_pure(const Frame& f, const ShotFilter& filter, const DynamicHit& hit) {
    // A hit without an entity is static geometry, and only then is staticData read.
    if (const Entity* entity = hit.entityAs<Entity>()) return isAddressed(f, filter, *entity) && isShootable(*entity);
    return !hit.isTrigger() && isShootableStatic(*hit.staticData);
}

bool WeaponSystem::isShootable(const Entity& entity) {
    const DynamicBody* body = bodyForShots(entity);
    return body && !body->isTrigger && isAttackable(entity, WeaponType::Ranged) &&
           !Layers::isLayerOneWayPlatform(body->layer);
}

bool WeaponSystem::isShootableStatic(const StaticColliderData& collider) {
    return !Layers::isLayerOneWayPlatform(collider.layer);
}

bool WeaponSystem::isAttackable(const Entity& entity, WeaponType weaponType) {
    if (const Character* character = CastToCharacter(&entity)) return character->canInteract();
    // Items can be attacked in melee only, so shots pass over them.
    return entity.Type() != EntityTypes::Item || weaponType == WeaponType::Melee;
}

} // namespace detrix
