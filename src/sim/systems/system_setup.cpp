#include "sim/systems/system_setup.h"

// abilities, turrets, mobs

// bots

// weapons, damage

// movement, world

// flow, modes
#include "sim/systems/flow/bookkeeping_systems.h"
#include "sim/systems/flow/checksum_systems.h"
#include "sim/systems/flow/command_signaler_system.h"
#include "sim/systems/flow/game_start_system.h"
#include "sim/systems/flow/input_apply_system.h"
#include "sim/systems/modes/deathmatch_systems.h"
#include "sim/systems/system_dependencies.h"

namespace detrix {
namespace {

template <class System, class... Shared>
std::shared_ptr<System> make(Shared&... shared) {
    return std::make_shared<System>(shared...);
}

struct PendingSystem final : GameSystemBase {
    void GameUpdate(Frame&) override {}
};

template <class System, class... Shared>
std::shared_ptr<PendingSystem> pending(Shared&...) {
    return make<PendingSystem>();
}

} // namespace

std::vector<std::shared_ptr<SystemBase>> SystemSetup::CreateSystems() {
    const auto oneWayPlatforms = pending<class OneWayPlatformsSystem>();

    const auto timerStart = make<UpdateTimerSystemStart>();
    const auto dependencies = make<SystemDependencies>();

    const auto defender = pending<class GameModeDefenderSystem>();

    const auto weapons = pending<class WeaponSystem>(*dependencies);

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

        pending<class BotSystem>(),

        make<InputApplySystem>(),

        pending<class TriggersSystem>(*dependencies),

        pending<class ConveyorBeltSystem>(),

        pending<class AreaEffectorSystem>(),

        pending<class FanZoneSystem>(),

        pending<class FireSystem>(),

        pending<class ItemSpawnerSystem>(),

        pending<class ItemTeleportsSystem>(),

        pending<class BulletTriggersSystem>(*dependencies),

        pending<class DelayedEffectsSystem>(*dependencies),

        pending<class InventorySystem>(),

        oneWayPlatforms,

        pending<class MovementSystem>(*oneWayPlatforms),

        pending<class CharacterAbilitySystem>(*weapons, *dependencies),

        pending<class MobSystem>(*dependencies, *defender, *weapons),

        pending<class LaunchpadsSystem>(),

        pending<class MovingPlatformsSystem>(*dependencies),

        pending<class AnchorableBodiesSystem>(*dependencies),

        pending<class TeleportSystem>(),

        pending<class ItemSystem>(),

        pending<class GameModeTutorialSystem>(*dependencies),

        make<GameModeDeathMatchSystem>(),

        pending<class GameModeBombingRunSystem>(),

        pending<class GameModeCTFSystem>(),

        pending<class GameModePayloadSystem>(),

        pending<class GameModeHarvestSystem>(),

        defender,

        make<GameModeTDMSystem>(),

        pending<class GameModeConquestSystem>(),

        weapons,

        pending<class EffectsSystem>(),

        pending<class TurretsSystem>(*dependencies, *weapons),

        pending<class AvoiderSystem>(),

        pending<class DamageOverTimeSystem>(*dependencies),

        pending<class InvulnerabilitySystem>(),

        pending<class PlayAreaSystem>(*dependencies),

        pending<class LifeRegenerationSystem>(),

        make<EndOfFrameSystem>(),

        make<ChecksumSystem>(),

        make<UpdateTimerSystemFinish>(*timerStart),
    };
}

} // namespace detrix
