/*
 * Lets a mob shoot in rounds and strike whatever comes too close. Shooting is a cycle kept in the
 * mob itself: Before (standing still), During (shooting), After (waiting) and Nothing, in which a
 * new target is sought. In each step attacking builds a short-lived MobGunner, moves the cycle on
 * by the clock, then hands the gunner to WeaponSystem::stateMachine, which works through the
 * AttackUser methods. Melee has no such cycle: it hits at once and stuns the mob that struck.
 */
#include "sim/data/assets.h"
#include "sim/data/targeting/closest.h"
#include "sim/data/targeting/shooter.h"
#include "sim/mobs/mob_system.h"
#include "sim/state/events/events.h"
#include "sim/state/frame_exts.h"
#include "sim/systems/damage/damage.h"
#include "sim/systems/physics_queries.h"
#include "sim/systems/system_dependencies.h"
#include "sim/systems/weapons/attack_user.h"
#include "sim/systems/weapons/weapon_system.h"
#include "sim/values/fp_exts.h"
#include "sim/values/out_of_range.h"

namespace detrix {
namespace {

/// A mob's weapon during one step. It aims only when a round of shooting begins.
class MobGunner final : public AttackUser {
public:
    MobGunner(Mob& mob, const MobWeapon& weapon, WeaponSystem& weapons, MobTargets& targets)
        : mob_(mob), weapon_(weapon), weapons_(weapons), targets_(targets) {}

    // Moves on by at most one state a call. A state entered at clock 100 with a duration of 20 is
    // left on the first call at 120 or later.
    void advanceTimers(Frame& f) {
        if (f.NumberGame() < mob_.attackingStateEndsAt) return;
        switch (mob_.attackingState) {
            case MobShootingState::Before: return enter(f, MobShootingState::During, draw(f, weapon_.shootingDuration));
            case MobShootingState::During: return enter(f, MobShootingState::After, draw(f, weapon_.waitAfterShooting));
            // Nothing needs no end time: the old one stays in the past, and it is beginRound that
            // leaves this state.
            case MobShootingState::After:
            case MobShootingState::Nothing: mob_.attackingState = MobShootingState::Nothing; return;
        }
        failUnknownValue("attackingState", mob_.attackingState);
    }

    const WeaponData& getCfg() const override { return *weapon_.weapon; }

    ButtonState attackButton(Frame& f) override {
        if (mob_.isShooting()) {
            // The aim is not taken from the target again: from 90, with 2 to add, it goes to 92,
            // 94 and 96, wherever the target runs.
            mob_.aim += weapon_.addToAimEveryFrame;
        } else if (mob_.attackingState == MobShootingState::Nothing) {
            if (const auto target = getClosestShootable(f)) beginRound(f, target.get().a);
        }
        // Asked anew, since beginRound may just have changed the state.
        return {mob_.isShooting(), mob_.isShooting()};
    }

    void attack(Frame& f) override {
        weapons_.shootWithRangedWeapon(f, Shooter(mob_, weapon_, mob_.aim), *weapon_.weapon, true);
    }

private:
    static Duration draw(Frame& f, const DurationRange& range) { return range.random(GameSystemBase::rng(f)); }

    void enter(const Frame& f, MobShootingState state, Duration duration) {
        mob_.attackingState = state;
        mob_.attackingStateEndsAt = f.NumberGame() + duration;
    }

    void beginRound(Frame& f, FPVector2 target) {
        mob_.aim = FPVector2Exts::angle(target - mob_.transform2D.position);
        const Duration pause = draw(f, weapon_.standStillBeforeShooting);
        // Before would last until the next advanceTimers even without a pause, and would stop the
        // mob. A pause under 1 therefore goes straight to During.
        if (pause < 1) return enter(f, MobShootingState::During, draw(f, weapon_.shootingDuration));
        enter(f, MobShootingState::Before, pause);
        // Done once, as updateMob does not call moveMob for a standing mob.
        mob_.dynamicBody.velocity = {};
    }

    Option<Closest<FPVector2>> getClosestShootable(Frame& f) {
        auto closest = Closest<>::initial<FPVector2>();
        for (const auto& target : targets_.fillWithAllPlayersAndTurrets(f)) {
            Closest<>::update(closest, target.position, target.position, mob_.transform2D.position,
                              [&](FP sqrDistance) {
                                  // The linecast comes last, so that it runs only for targets in
                                  // range and in sight.
                                  return sqrDistance <= weapon_.sqrDetectionRange() && mob_.sees(target.position) &&
                                         hasClearShot(f, target);
                              });
        }
        return closest;
    }

    bool hasClearShot(const Frame& f, const MobTargets::PositionAndRef& target) const {
        const auto stopsShots = [](const DynamicHit& hit) {
            return hit.entity ? WeaponSystem::isShootable(*hit.entityAs<Entity>())
                              : WeaponSystem::isShootableStatic(*hit.staticData);
        };
        // Starts at the barrel, not at the mob's position. A static hit has no entity and so
        // counts as cover, as does any entity but the target.
        const auto hit =
            DynamicSceneExts::linecast(f.Scene(), allLayers, mob_.barrel(weapon_), target.position, false, stopsShots);
        const Entity* entity = hit.unsafeGet().entityAs<Entity>();
        return entity && entity->entityRef() == target.ref;
    }

    Mob& mob_;
    const MobWeapon& weapon_;
    WeaponSystem& weapons_;
    MobTargets& targets_;
};

} // namespace

void MobSystem::attacking(Frame& f, Mob& mob, const MobWeapon& weapon) {
    MobGunner gunner(mob, weapon, weaponSystem_, targets_);
    gunner.advanceTimers(f);
    WeaponSystem::stateMachine(f, gunner, mob.waitState, WeaponType::Ranged);
}

void MobSystem::meleeAttack(Frame& f, Mob& mob, const MobData::MeleeOnContact& melee) {
    const FPVector2 from = mob.transform2D.position;
    bool struck = false;
    for (const DynamicHit& hit : f.Scene().overlapCircle(
             from, melee.contactRadius, Layers::MASK_ENV_FRONT | Layers::MASK_PLAYER, QueryOptions::SkipStatics)) {
        Entity* target = hit.entityAs<Entity>();
        const Health* health = getHealth(target, f);
        const FPVector2 at = GetTransform2D(target)->position;
        if (!health || health->isDead() || !mob.sees(at)) continue;

        // Added to the velocity that the target already has. One that is 2 to the right, with 6
        // along the direction and 3 up, gains (6, 3); the distance itself does not count.
        GetDynamicBody(target)->velocity +=
            (at - from).normalized() * melee.hitVelocityOnDirection + FPVector2{0, melee.hitVelocityUp};
        // Set, not added up, so two targets struck in one step cost the mob no more time than one.
        mob.stunnedUntil = f.NumberGame() + melee.inactionAfterMelee;
        const Hit blow{.damageInflictedBy = {DamageType::Melee, DamageSourceRef::mob(mob.entityRef())},
                       .damage = melee.damage.random(f.RNG()),
                       .hitPoint = at,
                       .weaponEffects = melee.weaponEffects()};
        Functions::damageEntityRaw(f, rngCache_, *target, blow, dependencies_.damageDoneThisFrame);
        // Keeps dieIfStuck, later in the same step, from killing a mob that is held up by its
        // fight.
        mob.lastPositionRecordedAt = f.NumberGame();
        struck = true;
    }
    if (struck) f.Events().MobEffect(mob.entityRef(), MobEffectType::Melee);
}

} // namespace detrix
