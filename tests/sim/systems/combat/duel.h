#pragma once

#include "sim/data/assets/attack_data.h"
#include "sim/data/assets/impact_data.h"
#include "sim/data/assets/mob_data.h"
#include "sim/support/scenario.h"
#include "sim/systems/damage/damage.h"
#include "sim/systems/game_system_base.h"

namespace detrix {

/// Player 0 at the origin faces player 1, who stands 10 to the right on the other team. Shots leave at a height
/// of 1.25.
class Duel : public Scenario {
protected:
    Duel() {
        addFloor();
        addPlayer({0, 0}, Team::A);
        addPlayer({10, 0}, Team::B).facingRight = false;
    }

    /// A character's body takes part in the physics only from the step after it has come alive.
    void start(GameMode mode = GameMode::Deathmatch) {
        Scenario::start(mode);
        step();
    }

    /// Makes everybody's pistol fire an attack of that type and those settings.
    template <class Attack>
    Attack& arm(std::string_view settings) {
        addAssets(format("shot: {{type: {0}, Settings: {1}}}", shortTypeName<Attack>(), settings));
        pistol.projectile = RangedAttackDataLinkThree::all(&asset<RangedAttackData>("shot"));
        return asset<Attack>("shot");
    }

    /// A crate of 1 by 1 that stays where it is put.
    AnchorableBodyData& addCrate(FPVector2 center, int32_t hp = 50) {
        AnchorableBodyData& crate = extras.anchorableBodies.emplace_back();
        crate.position = center;
        crate.shape = {.type = DynamicShapeType::Box, .extents = {0.5_fp, 0.5_fp}};
        crate.maxHP = hp;
        return crate;
    }

    /// Makes a mob of the asset `grunt`, which the test must have added with `addMobAsset`.
    Mob& addMob(FPVector2 at, int32_t hp) {
        Mob& mob = *f().CreateMob();
        mob.data = &asset<MobData>("grunt");
        mob.data->body.applyDynamic(mob.dynamicBody);
        mob.dynamicBody.layer = Layers::MOBS;
        mob.transform2D.position = at;
        mob.health.hp = hp;
        return mob;
    }

    void addMobAsset(std::string name = "grunt") {
        addAssets(name + R"(:
  type: MobDataWalker
  Settings: {body: {shape: {type: Circle, radius: 0.5}, mass: 1, material: upright}, hp: 60, stunDuration: 20,
             effectsLink: hero_effects, stunnedMaterial: upright, stuckThresholdTime: 600s}
)");
    }

    void fire(int who = 0) { tap(who, &Controls::ranged); }
    int32_t hp(int who) { return character(who).health.hp; }
    TechnologyValues& techs(int who) { return participants.at(who).technologies; }
    AnchorableBody& crate(int index) { return f().Entities().anchorableBodies[index]; }
    Projectile& projectile(int index = 0) { return f().Entities().projectiles[index]; }
    int32_t projectileCount() { return f().GetAllProjectiles().count(); }

    DamageSourceWithType shotBy(int who) {
        return ShooterRef({character(who).entityRef(), character(who).inventory.ranged.weapon});
    }
    void hit(Entity& target, const DamageSourceWithType& source, FP damage, const WeaponEffects& effects = {}) {
        Functions::damageEntity(f(), rngCache, target,
                                {.damageInflictedBy = source, .damage = damage, .weaponEffects = effects},
                                asset<DamageTypeData>("plain_damage"), damageDone);
    }

    RngCache rngCache;
    DamageDoneThisFrame damageDone;
};

MATCHER_P2(IsAbout, expected, tolerance, "") { return FPMath::abs(arg - FP(expected)) <= FP(tolerance); }

} // namespace detrix
