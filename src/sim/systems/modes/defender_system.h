#pragma once

#include "sim/data/map/mob_spawner.h"
#include "sim/state/signals/signals.h"
#include "sim/systems/modes/game_mode_system.h"

namespace detrix {

struct MobSpawnerState;

/// The players together keep waves of mobs from a core, and collect the coins that the mobs drop.
class GameModeDefenderSystem final : public GameModeSystem<DefenderSettings>,
                                     public ISignalOnTriggerStaticMob,
                                     public ISignalMobDied,
                                     public ISignalCharacterDied,
                                     public ISignalDefenderWaveStarted,
                                     public ISignalOnProjectileDestroy {
public:
    struct ClosestPathNode {
        uint16_t pathIndex = 0;
        uint16_t nodeIndex = 0;
    };

    /// Where and how new mobs appear.
    struct MobOrigin {
        FPVector2 position;
        MobSpawner::ScatterData positionScatter{};
        bool isFacingRight = false;
        uint8_t level = 0;
        /// Without this list, a flyer joins the path that is nearest.
        const std::vector<uint16_t>* possiblePathIndexes = nullptr;
    };

    GameModeDefenderSystem();

    /// Rolls `table` once, and gives the number of mobs created: none while the mob slots are taken.
    uint16_t spawnMobs(Frame& f, const MobOrigin& origin, const MobSpawnerMobWeightsTable& table);
    /// Throws as few coins as it can that are together worth `value`.
    static void distributeCoins(Frame& f, FPVector2 position, int32_t value);
    static Option<ClosestPathNode> connectToPath(const MapExtraData& map, FPVector2 position);

    void OnTriggerStaticMob(Frame& f, Mob& mob, StaticCollisionInfo info) override;
    void MobDied(Frame& f, Mob& mob, MobDeathType type) override;
    void CharacterDied(Frame& f, Character& character) override;
    void DefenderWaveStarted(Frame& f) override;
    void OnProjectileDestroy(Frame& f, Projectile& projectile) override;

private:
    void FirstOnEnableGameMode(Frame& f, const DefenderSettings& settings) override;
    void UpdateGameMode(Frame& f, const DefenderSettings& settings) override;
    bool checkIfMatchEnds(Frame& f) override;

    void handleWaves(Frame& f, const DefenderSettings& settings);
    /// True once the spawner has finished this wave.
    bool updateSpawner(Frame& f, const MobSpawner& spawner, MobSpawnerState& state);

    std::vector<const MobData*> spawnCache_;
};

} // namespace detrix
