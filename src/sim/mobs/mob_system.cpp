/*
 * Runs the life of each mob: auras, movement, attacks, triggers, collisions and death. GameUpdate
 * applies all auras before it updates any mob, because they multiply into speedMultiplier, which
 * moveMob then uses up. updateMob checks for reasons to die, moves the mob or lets it stand, and
 * lets it attack. The trigger and collision handlers leave marks on the mob, such as jumpStartedAt
 * and touchingGround. MobDied carries out a death, whether called directly or raised as a signal.
 */
#include "sim/mobs/mob_system.h"

#include "platform/lockstep/session/log.h"
#include "sim/data/assets.h"
#include "sim/state/events/events.h"
#include "sim/state/frame_exts.h"
#include "sim/systems/modes/defender_system.h"
#include "sim/systems/physics_queries.h"
#include "sim/systems/system_dependencies.h"
#include "sim/systems/weapons/weapon_system.h"
#include "sim/values/fp_exts.h"

namespace detrix {
namespace {

/// Clock units; until then a jumping mob still touches the ground that it left.
constexpr int32_t shortestJump = 5;

void applyAura(Frame& f, const Mob& source) {
    const MobData::Aura& aura = source.data->aura;
    if (aura.radius == 0) return;
    for (const DynamicHit& hit : f.Scene().overlapCircle(source.transform2D.position, aura.radius, Layers::MASK_MOBS,
                                                         QueryOptions::SkipStatics)) {
        Mob* mob = CastToMob(hit.entityAs<Entity>());
        if (!mob) continue;
        // Auras multiply: two of 1.5 give 2.25. Nothing here leaves out the source itself.
        mob->speedMultiplier *= aura.speedMultiplier;
        // Healing is entered as negative damage: a heal of 10 and a step of 0.02 take 0.2 off the
        // pool.
        if (mob->health.hp < mob->data->hpAtLevel(mob->level))
            mob->health.damageOverTimePool -= aura.heal * f.DeltaTime();
    }
}

const PhysicsMaterialLink& materialOf(const Frame& f, const Mob& mob) {
    const MobData& data = *mob.data;
    if (mob.isStunned(f) && !mob.isInIceCube()) return data.stunnedMaterial;
    const auto* flyer = assetCast<MobDataFlyer>(&data);
    // The flyer state is read only after the cast has shown that the mob is a flyer.
    const bool dashing = flyer && flyer->dashAttack && mob.typeState.flyer().state == FlyerState::Dashing;
    return dashing ? flyer->dashAttack.get().bouncyMaterial : data.body.material;
}

bool isStanding(const Mob& mob) { return mob.isWaitingForShootingToStart() || mob.isStandingStillWhileShooting(); }

/// Only horizontal progress counts.
void dieIfStuck(Frame& f, Mob& mob) {
    // With a distance of 1 and a time of 300, a mob noted at x 10 and clock 100 must have got to 9
    // or 11 by 400. Melee, dashes and stuns move the time on without touching the noted position.
    if (FPExts::distance(mob.lastPosition.x, mob.transform2D.position.x) >= mob.data->stuckThresholdDistance) {
        mob.lastPosition = mob.transform2D.position;
        mob.lastPositionRecordedAt = f.NumberGame();
    } else if (f.NumberGame() >= mob.lastPositionRecordedAt + mob.data->stuckThresholdTime) {
        f.Signals().MobDied(mob, MobDeathType::Stuck);
    }
}

} // namespace

void MobSystem::GameUpdate(Frame& f) {
    for (const Mob& mob : f.GetAllMobs()) applyAura(f, mob);
    for (Mob& mob : f.GetAllMobs()) {
        updateMob(f, mob);
        // Cleared after the update, so that a landing noted by OnCollisionStaticMob is seen by the
        // next update and no later one.
        mob.touchingGround = false;
    }
}

void MobSystem::updateMob(Frame& f, Mob& mob) {
    const MobData& data = *mob.data;
    const int32_t now = f.NumberGame();
    if (data.lifetime && now >= mob.spawnedAt + data.lifetime.get().lifetime)
        f.Signals().MobDied(mob, MobDeathType::Lifetime);
    // Comes before the canMove check, so that a mob that cannot move gets the right material too.
    mob.dynamicBody.material = materialOf(f, mob);
    if (targets_.isEnemyInRange(f, mob, data.dieWhenInRange)) MobDied(f, mob, MobDeathType::Suicide);
    if (!mob.canMove(f)) return;

    const bool standing = isStanding(mob);
    if (!standing) {
        moveMob(f, mob);
        if (data.meleeOnContact) meleeAttack(f, mob, data.meleeOnContact.get());
        if (data.spawnWhileAlive) spawnOtherMobs(f, mob, data.spawnWhileAlive.get());
    } else if (assetCast<MobDataFlyer>(&data)) {
        // Offsets a step of gravity, so that a flyer hangs in the air while it stands to shoot.
        mob.dynamicBody.velocity.y -= f.Scene().settings().gravity.y * f.DeltaTime();
    }
    // Standing mobs need this too, since it moves on the attack state that keeps them standing.
    if (data.weaponOption) attacking(f, mob, data.weaponOption.get());

    // The step in which a shock or stun ends restarts the stuck timer, so that the helpless time
    // does not count. Standing is checked again because attacking may have begun or ended a round.
    if (mob.shockEffectData.shockedUntilFrame == now || mob.stunnedUntil == now || isStanding(mob)) {
        mob.lastPositionRecordedAt = now;
    }
    if (!standing) dieIfStuck(f, mob);
}

void MobSystem::moveMob(Frame& f, Mob& mob) {
    const MobData& data = *mob.data;
    const FP speed = data.speedAtLevel(mob.level) * mob.speedMultiplier *
                     mob.coldEffectData.speedMultiplier(data.effects().coldData);
    // Put back once used, so that the factors gathered so far do not count again in the next move.
    mob.speedMultiplier = 1;
    if (const auto* walker = assetCast<MobDataWalker>(&data)) {
        moveMobWalker(f, mob, *walker, speed);
    } else if (const auto* flyer = assetCast<MobDataFlyer>(&data)) {
        moveMobFlyer(f, mob, *flyer, speed);
    } else {
        gameLog().error(format("Unknown mob type: {0}", typeid(data)));
    }
}

void MobSystem::OnTriggerStaticMob(Frame& f, Mob& mob, StaticCollisionInfo info) {
    const StaticColliderData& collider = *info.StaticData;
    if (const auto* area = colliderAsset<MobSpeedArea>(collider)) mob.speedMultiplier *= area->speedMultiplier;

    const auto* action = colliderAsset<MobTriggerAction>(collider);
    if (!action || collider.colliderId == mob.lastTriggerActionId) return;
    // Noted before the roll, so a mob gets one try at a trigger and not one for each report of it.
    // Touching another trigger action in between allows a new try.
    mob.lastTriggerActionId = collider.colliderId;
    if (f.RNG().next() > action->chance || !mob.canMove(f) || !assetCast<MobDataWalker>(mob.data.asset())) return;
    mob.isFacingRight = action->setDirection.getOrElse(mob.isFacingRight);
    if (action->jump) {
        // Jumps are given for a mob facing right: (3, 8) becomes (-3, 8) for one facing left. The
        // facing must therefore be settled first.
        mob.dynamicBody.velocity = FPVector2Exts::flipX(action->jump.get(), !mob.isFacingRight);
        mob.jumpStartedAt = f.NumberGame();
    }
}

void MobSystem::OnCollisionDynamicItemMob(Frame&, Item&, Mob&, DynamicCollisionInfo info) {
    info.setIgnoreCollision(true);
}

void MobSystem::OnCollisionStaticMob(Frame& f, Mob& mob, StaticCollisionInfo info) {
    // A jump begun at 200 ignores contacts up to 204 and ends with the first one from 205 on. A
    // start of zero means that no jump is under way.
    if (info.IgnoreCollision() || mob.jumpStartedAt == 0 || f.NumberGame() - mob.jumpStartedAt < shortestJump) return;
    mob.jumpStartedAt = 0;
    mob.touchingGround = true;
}

void MobSystem::MobDied(Frame& f, Mob& mob, MobDeathType deathType) {
    using enum MobDeathType;
    const MobData& data = *mob.data;
    FPOption explosionRadius;
    if (data.aoeOnDeath && (deathType == Normal || deathType == Suicide)) {
        const DamageSourceWithType source(DamageType::DeathEffect, DamageSourceRef::mob(mob.entityRef()));
        explosionRadius = some(WeaponSystem::aoeExplosion(f, rngCache_, data.aoeOnDeath.get(), mob.transform2D.position,
                                                          Layers::layerMaskForEverything(mob.dynamicBody.layer), source,
                                                          dependencies_.damageDoneThisFrame));
    }
    // A suicide explodes but leaves no mobs behind; a stuck mob leaves them but does not explode.
    if (deathType == Lifetime && data.lifetime && data.lifetime.get().spawnOnLifetime) {
        spawnGroup(f, mob, data.lifetime.get().spawnOnLifetime.get());
    } else if ((deathType == Normal || deathType == Stuck) && data.spawnOnDeath) {
        spawnGroup(f, mob, data.spawnOnDeath.get());
    }
    f.Events().MobDied(mob.entityRef(), &data, mob.transform2D.position, explosionRadius);
    // Comes last, since the explosion, the spawning and the event all read the mob.
    f.DestroyMob(&mob);
}

void MobSystem::spawnOtherMobs(Frame& f, Mob& mob, const MobData::SpawnWhileAlive& spawning) {
    // Counts calls, not clock time, so it pauses while the mob stands or cannot move. A timer of 3
    // takes three calls to run down, and the fourth one spawns.
    if (mob.spawnNextMobTimer != 0) {
        --mob.spawnNextMobTimer;
    } else if (mob.mobsToSpawn != 0) {
        // One roll may make more mobs than are left: 2 left and 3 made gives 0, where a plain
        // subtraction would wrap round. If none were made, nothing is taken off and the next try
        // follows after the usual wait.
        mob.mobsToSpawn -= std::min(mob.mobsToSpawn, spawnNear(f, mob, spawning.spawnMobs));
        mob.spawnNextMobTimer = static_cast<uint16_t>(spawning.betweenSpawns.random(f.RNG()).frames);
    }
}

void MobSystem::spawnGroup(Frame& f, const Mob& mob, const MobData::SpawnMobs& group) {
    // The last roll may overshoot: with 5 wanted and 3 made by each roll, 6 appear.
    for (int32_t left = group.mobsSpawned.random(f.RNG()); left > 0;) {
        const uint16_t made = spawnNear(f, mob, group);
        if (made == 0) return; // no slot is free, and the dying mob still holds its own
        left -= made;
    }
}

uint16_t MobSystem::spawnNear(Frame& f, const Mob& mob, const MobData::SpawnMobs& group) {
    return defenderSystem_.spawnMobs(f, {mob.transform2D.position, group.positionScatter, mob.isFacingRight, mob.level},
                                     *group.tableLink);
}

} // namespace detrix
