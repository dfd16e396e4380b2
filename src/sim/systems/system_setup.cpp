/*
 * Builds the systems of one match and connects those that work with each other. `CreateSystems`
 * makes the systems that others refer to first, hands them to their users through `make`, and then
 * puts every system into one list. A shared system is a single instance: the `weapons` given to
 * the ability, mob and turret systems is the same one that takes its own turn in the list.
 */
#include "sim/systems/system_setup.h"

#include "sim/bots/bot_system.h"
#include "sim/mobs/mob_system.h"
#include "sim/systems/abilities/character_ability_system.h"
#include "sim/systems/damage/damage_over_time_system.h"
#include "sim/systems/damage/invulnerability_system.h"
#include "sim/systems/damage/life_regeneration_system.h"
#include "sim/systems/effects/delayed_effects_system.h"
#include "sim/systems/effects/effects_system.h"
#include "sim/systems/effects/fire_system.h"
#include "sim/systems/flow/bookkeeping_systems.h"
#include "sim/systems/flow/checksum_systems.h"
#include "sim/systems/flow/command_signaler_system.h"
#include "sim/systems/flow/game_start_system.h"
#include "sim/systems/flow/input_apply_system.h"
#include "sim/systems/items/inventory_system.h"
#include "sim/systems/items/item_spawner_system.h"
#include "sim/systems/items/item_system.h"
#include "sim/systems/items/item_teleports_system.h"
#include "sim/systems/modes/bombing_run_system.h"
#include "sim/systems/modes/conquest_system.h"
#include "sim/systems/modes/ctf_system.h"
#include "sim/systems/modes/deathmatch_systems.h"
#include "sim/systems/modes/defender_system.h"
#include "sim/systems/modes/harvest_system.h"
#include "sim/systems/modes/payload_system.h"
#include "sim/systems/modes/tutorial_system.h"
#include "sim/systems/movement/movement_system.h"
#include "sim/systems/movement/one_way_platforms_system.h"
#include "sim/systems/system_dependencies.h"
#include "sim/systems/turrets/turrets_system.h"
#include "sim/systems/weapons/weapon_system.h"
#include "sim/systems/world/anchorable_bodies_system.h"
#include "sim/systems/world/avoider_system.h"
#include "sim/systems/world/bullet_triggers_system.h"
#include "sim/systems/world/force_zone_systems.h"
#include "sim/systems/world/launchpads_system.h"
#include "sim/systems/world/moving_platforms_system.h"
#include "sim/systems/world/play_area_system.h"
#include "sim/systems/world/teleport_system.h"
#include "sim/systems/world/triggers_system.h"

namespace detrix {
namespace {

// `Shared&` accepts named objects, not temporaries, and passes them on as they are, so a
// constructor such as that of `TurretsSystem` can bind a reference to the caller's instance. The
// returned pointer does not keep those arguments alive.
template <class System, class... Shared>
std::shared_ptr<System> make(Shared&... shared) {
    return std::make_shared<System>(shared...);
}

} // namespace

std::vector<std::shared_ptr<SystemBase>> SystemSetup::CreateSystems() {
    // These are made ahead of the list because others need them as arguments; `weapons` in turn
    // needs `dependencies`, so it comes after it. Their position in the list, not the order of
    // creation, decides when they run.
    const auto oneWayPlatforms = make<OneWayPlatformsSystem>();
    const auto timerStart = make<UpdateTimerSystemStart>();
    const auto dependencies = make<SystemDependencies>();
    const auto defender = make<GameModeDefenderSystem>();
    const auto weapons = make<WeaponSystem>(*dependencies);

    // The position of an entry is part of the game's behaviour. `dependencies` stands near the
    // front so that the last step's damage record is cleared before the systems that share it run.
    // The two timer systems enclose all the others. `weapons` comes before `TurretsSystem`, so
    // turrets fire after the weapon system has had its turn. The vector also takes over ownership
    // when the local pointers go: leaving `weapons` out of it would leave `TurretsSystem` with a
    // dangling reference.
    return {
        timerStart,
        dependencies,
        make<StartOfFrameSystem>(),
        make<ChecksumCheckSystem>(),
        make<CommandSignalerSystem>(),
        make<TimescaleSetterSystem>(),
        make<GameStartSystem>(),
        make<PrePhysicsSystem>(),
        make<PhysicsSystemPre>(),
        make<BotSystem>(),
        make<InputApplySystem>(),
        make<TriggersSystem>(*dependencies),
        make<ConveyorBeltSystem>(),
        make<AreaEffectorSystem>(),
        make<FanZoneSystem>(),
        make<FireSystem>(),
        make<ItemSpawnerSystem>(),
        make<ItemTeleportsSystem>(),
        make<BulletTriggersSystem>(*dependencies),
        make<DelayedEffectsSystem>(*dependencies),
        make<InventorySystem>(),
        oneWayPlatforms,
        make<MovementSystem>(*oneWayPlatforms),
        make<CharacterAbilitySystem>(*weapons),
        make<MobSystem>(*dependencies, *defender, *weapons),
        make<LaunchpadsSystem>(),
        make<MovingPlatformsSystem>(*dependencies),
        make<AnchorableBodiesSystem>(*dependencies),
        make<TeleportSystem>(),
        make<ItemSystem>(),
        make<GameModeTutorialSystem>(*dependencies),
        make<GameModeDeathMatchSystem>(),
        make<GameModeBombingRunSystem>(),
        make<GameModeCTFSystem>(),
        make<GameModePayloadSystem>(),
        make<GameModeHarvestSystem>(),
        defender,
        make<GameModeTDMSystem>(),
        make<GameModeConquestSystem>(),
        weapons,
        make<EffectsSystem>(),
        make<TurretsSystem>(*weapons),
        make<AvoiderSystem>(),
        make<DamageOverTimeSystem>(*dependencies),
        make<InvulnerabilitySystem>(),
        make<PlayAreaSystem>(*dependencies),
        make<LifeRegenerationSystem>(),
        make<EndOfFrameSystem>(),
        make<ChecksumSystem>(),
        make<UpdateTimerSystemFinish>(*timerStart),
    };
}

} // namespace detrix
