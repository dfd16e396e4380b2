/*
 * Declares the system that runs the mobs, with its methods spread over several source files by
 * subject. GameUpdate drives movement and attacks through updateMob, while the signal handlers
 * answer triggers, collisions and deaths. What concerns a single mob is kept in the Mob, so the
 * members here serve all mobs alike.
 */
#pragma once

#include "sim/data/assets/mob_data.h"
#include "sim/mobs/mob_targets.h"
#include "sim/state/signals/signals.h"
#include "sim/systems/game_system_base.h"

namespace detrix {

// Held by reference, so the header does without their definitions.
class GameModeDefenderSystem;
class SystemDependencies;
class WeaponSystem;

/// Moves the attackers of the Defender mode, lets them fight, and carries out their deaths.
class MobSystem final : public GameSystemBase,
                        public ISignalOnTriggerStaticMob,
                        public ISignalMobDied,
                        public ISignalOnCollisionDynamicItemMob,
                        public ISignalOnCollisionStaticMob {
public:
    // All three must outlive this system, which keeps references to them.
    MobSystem(SystemDependencies& dependencies, GameModeDefenderSystem& defenderSystem, WeaponSystem& weaponSystem)
        : dependencies_(dependencies), defenderSystem_(defenderSystem), weaponSystem_(weaponSystem) {}

    void GameUpdate(Frame& f) override;

    void OnTriggerStaticMob(Frame& f, Mob& mob, StaticCollisionInfo info) override;
    void MobDied(Frame& f, Mob& mob, MobDeathType deathType) override;
    void OnCollisionDynamicItemMob(Frame& f, Item& item, Mob& mob, DynamicCollisionInfo info) override;
    void OnCollisionStaticMob(Frame& f, Mob& mob, StaticCollisionInfo info) override;

private:
    void updateMob(Frame& f, Mob& mob);
    // Works out the speed from level, auras, speed areas and cold, then passes it to the walker or
    // flyer method.
    void moveMob(Frame& f, Mob& mob);
    void moveMobWalker(Frame& f, Mob& mob, const MobDataWalker& walker, FP speed);
    void moveMobFlyer(Frame& f, Mob& mob, const MobDataFlyer& flyer, FP speed);

    void meleeAttack(Frame& f, Mob& mob, const MobData::MeleeOnContact& melee);
    // Also called for a mob that stands still to shoot, unlike moveMob and meleeAttack.
    void attacking(Frame& f, Mob& mob, const MobWeapon& weapon);

    void spawnOtherMobs(Frame& f, Mob& mob, const MobData::SpawnWhileAlive& spawning);
    void spawnGroup(Frame& f, const Mob& mob, const MobData::SpawnMobs& group);
    /// Rolls the group's table once, and gives the number of mobs made.
    uint16_t spawnNear(Frame& f, const Mob& mob, const MobData::SpawnMobs& group);

    SystemDependencies& dependencies_;
    GameModeDefenderSystem& defenderSystem_;
    WeaponSystem& weaponSystem_;
    RngCache rngCache_;
    // Lent to the MobGunner and to the dash search, neither of which keeps it beyond the step.
    MobTargets targets_;
};

} // namespace detrix
