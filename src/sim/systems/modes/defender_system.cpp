/*
 * Runs the wave mode: mobs spawn in waves, mobs and characters drop coins when they die, and the
 * match ends when the core's hit points run out. Each update does the shared respawn step and then
 * handleWaves, which lets the spawners advance through updateSpawner and schedules the next wave
 * once no mob is left and they are done. Wave progress lives in the frame's DefenderState; the
 * class itself adds just a scratch list for table rolls. Deaths, core hits and wave starts arrive
 * as signals, two of which this code also raises itself.
 */
#include "sim/systems/modes/defender_system.h"

#include "core/values/clamp.h"
#include "platform/lockstep/session/log.h"
#include "sim/data/assets/item_data.h"
#include "sim/data/assets/mob_data.h"
#include "sim/data/assets/randomness_tables.h"
#include "sim/data/map/collider_data.h"
#include "sim/data/map/map_extra_data.h"
#include "sim/data/targeting/closest.h"
#include "sim/state/events/events.h"
#include "sim/state/frame_exts.h"
#include "sim/state/helpers/list_exts.h"
#include "sim/systems/items/item_system.h"
#include "sim/systems/physics_queries.h"

namespace detrix {
namespace {

using MobOrigin = GameModeDefenderSystem::MobOrigin;

// A starting capacity and no limit: a longer roll makes the vector grow.
constexpr size_t reservedRollResults = 16;

DefenderState& stateOf(Frame& f) { return f.Global().gameModeState.defender(); }

// The other fields fall back to their defaults, and neverFrame in nextSpawnAt tells updateSpawner
// to roll a fresh count and delay.
void resetSpawnerStates(DefenderState& state) {
    for (MobSpawnerState& spawner : state.spawnerStates) spawner = {.nextSpawnAt = neverFrame};
}

Option<MobStateFlyer> choosePath(Frame& f, const MobOrigin& origin) {
    if (origin.possiblePathIndexes) {
        // A list that is present but empty is an error and does not fall back to the nearest path.
        // A flyer with a listed path starts at its first node, 0.
        const uint16_t* path = IListExts::random(*origin.possiblePathIndexes, GameSystemBase::rng(f));
        if (path) return some(MobStateFlyer(*path, 0));
        gameLog().error("Spawner wanted to spawn a MobDataFlyer mob, but it did not have any possible paths");
        return None;
    }
    // Here the flyer may join in the middle of a path, at whichever node is nearest to the origin.
    const auto nearest = GameModeDefenderSystem::connectToPath(f.mapExtras(), origin.position);
    if (nearest) return some(MobStateFlyer(nearest.get().pathIndex, nearest.get().nodeIndex));
    gameLog().error("Spawner wanted to spawn a MobDataFlyer mob, but map did not have any possible paths");
    return None;
}

/// None, with an error in the log, for a mob that cannot be spawned here.
Option<MobTypeState> initialTypeState(Frame& f, const MobData* data, const MobOrigin& origin) {
    if (assetCast<MobDataWalker>(data)) return some(MobTypeState());
    if (assetCast<MobDataFlyer>(data)) {
        return choosePath(f, origin).map([](const MobStateFlyer& flyer) {
            MobTypeState state;
            state.flyer() = flyer;
            return state;
        });
    }
    gameLog().error("Unknown mob data: " + (data ? data->guid : std::string()));
    return None;
}

Mob* spawnMob(Frame& f, const MobData& data, const MobTypeState& typeState, FPVector2 position,
              const MobOrigin& origin) {
    Mob* mob = f.CreateMob();
    // No free slot is not an error: spawnMobs just leaves the mob out of its count.
    if (!mob) return nullptr;

    mob->spawnedAt = f.NumberGame();
    mob->lastPositionRecordedAt = f.NumberGame();
    mob->data = &data;
    mob->lastPosition = position;
    mob->transform2D.position = position;
    data.body.applyDynamic(mob->dynamicBody);
    mob->dynamicBody.layer = Layers::MOBS;
    mob->typeState = typeState;
    mob->health.hp = data.hpAtLevel(origin.level);
    mob->level = origin.level;
    mob->isFacingRight = origin.isFacingRight;
    mob->attackingStateEndsAt = neverFrame;
    mob->attackingState = MobShootingState::Nothing;
    mob->speedMultiplier = 1;
    if (data.spawnWhileAlive) {
        const MobData::SpawnWhileAlive& brood = data.spawnWhileAlive.get();
        RNGSession& rng = GameSystemBase::rng(f);
        mob->mobsToSpawn = brood.spawnMobs.mobsSpawned.random(rng);
        // The brood count is drawn before the delay. Both come from the frame's shared random
        // sequence, so swapping or adding draws changes the results that follow.
        mob->spawnNextMobTimer = exts::Int32Exts::toUShortClamped(brood.initialDelay.random(rng));
    }
    return mob;
}

/// A coin without value is never chosen, or a sum could not be used up.
const ItemTypeDataCoin* largestCoinUpTo(const GameConfig::Defender& config, int32_t value) {
    const ItemTypeDataCoin* largest = nullptr;
    for (const ItemTypeDataCoinLink& link : config.coinItemLinks) {
        const ItemTypeDataCoin& coin = *link;
        // Starting from 0 shuts out coins worth nothing, and the strict comparison keeps the first
        // of several coins with equal value.
        if (coin.value <= value && coin.value > (largest ? largest->value : 0)) largest = &coin;
    }
    return largest;
}

} // namespace

GameModeDefenderSystem::GameModeDefenderSystem() : GameModeSystem(GameMode::Defender) {
    spawnCache_.reserve(reservedRollResults);
}

uint16_t GameModeDefenderSystem::spawnMobs(Frame& f, const MobOrigin& origin, const MobSpawnerMobWeightsTable& table) {
    // The list is shared by all calls and is read by the loop below, so nothing that runs inside
    // the loop may call spawnMobs on this system again.
    spawnCache_.clear();
    table.roll(rng(f), spawnCache_);

    uint16_t created = 0;
    for (const MobData* data : spawnCache_) {
        // Settled before a mob is created, so a flyer without a path takes up no slot and the rest
        // of the roll still spawns.
        const Option<MobTypeState> typeState = initialTypeState(f, data, origin);
        if (!typeState) continue;
        const FPVector2 position = origin.positionScatter.apply(rng(f), origin.position);
        if (const Mob* mob = spawnMob(f, *data, typeState.get(), position, origin)) {
            ++created;
            f.Events().MobEffect(mob->entityRef(), MobEffectType::Spawn);
        }
    }
    return created;
}

void GameModeDefenderSystem::distributeCoins(Frame& f, FPVector2 position, int32_t value) {
    const GameConfig::Defender& config = f.gameConfig().defender;
    // Takes the largest coin that fits, again and again: with coins of 10, 5 and 1, a value of 17
    // becomes 10, 5, 1 and 1. A rest smaller than the smallest coin is dropped, and zero or a
    // negative value throws nothing.
    while (const ItemTypeDataCoin* coin = largestCoinUpTo(config, value)) {
        ItemSystem::createItem(f, position, coin,
                               {.itemTimer = some(config.coinLifetime.frames), .outOfItemsIsError = false});
        // Subtracted whether or not an item could be created, so the loop ends even when items
        // have run out.
        value -= coin->value;
    }
}

Option<GameModeDefenderSystem::ClosestPathNode> GameModeDefenderSystem::connectToPath(const MapExtraData& map,
                                                                                      FPVector2 position) {
    // Compares the nodes of all paths, and stays empty if there are none, which gives None.
    auto closest = Closest<>::initial<ClosestPathNode>();
    for (size_t path = 0; path < map.mobSpawnerPaths.size(); ++path) {
        const std::vector<FPVector2>& nodes = map.mobSpawnerPaths[path].path;
        for (size_t node = 0; node < nodes.size(); ++node) {
            Closest<>::update(closest, {static_cast<uint16_t>(path), static_cast<uint16_t>(node)}, position,
                              nodes[node]);
        }
    }
    return closest ? some(closest.get().a) : None;
}

void GameModeDefenderSystem::OnTriggerStaticMob(Frame& f, Mob& mob, StaticCollisionInfo info) {
    if (!colliderAsset<DefenderCore>(*info.StaticData)) return;
    stateOf(f).coreHP = wrappingSub(stateOf(f).coreHP, mob.data->coreDamage);
    // This signal also reaches MobDied below, where the CoreReached type returns early, so a mob
    // that gets to the core pays no coins.
    f.Signals().MobDied(mob, MobDeathType::CoreReached);
}

void GameModeDefenderSystem::MobDied(Frame& f, Mob& mob, MobDeathType type) {
    if (type != MobDeathType::Normal) return;
    if (rng(f).next() > mob.data->coinChanceOnDeath.percentage) return;
    distributeCoins(f, mob.transform2D.position, mob.data->coinValueOnDeath.random(rng(f)));
}

void GameModeDefenderSystem::CharacterDied(Frame& f, Character& character) {
    const GameConfig::Defender& config = f.gameConfig().defender;
    FP& coins = character.stats(f).score;
    const int32_t share = FPMath::roundToInt(coins * config.coinsLostOnDeath.percentage);
    // The share is raised to the minimum, then capped by the maximum and by what the character
    // has. With a share of 0.2, a minimum of 5 and a maximum of 30, 50 coins lose 10, 10 coins
    // lose 5 and 3 coins lose 3.
    const int32_t lost = std::min<int32_t>(
        {std::max<int32_t>(config.minCoinsLostOnDeath, share), config.maxCoinsLostOnDeath, coins.asInt()});
    coins -= lost;
    distributeCoins(f, character.transform2D.position, lost);
}

void GameModeDefenderSystem::DefenderWaveStarted(Frame& f) {
    // Moves the coins collected so far from score to counter1. CharacterDied takes its loss from
    // score alone, so coins moved here can no longer be lost by dying.
    for (const Character& character : f.GetAllCharacters()) {
        PlayerStats& stats = character.stats(f);
        stats.counter1 += exts::Int32Exts::toUShortClamped(stats.score.asInt());
        stats.score = 0;
    }
    f.Events().TeamEvent(TeamEventType::WaveStarted, Team::A, {});
}

void GameModeDefenderSystem::OnProjectileDestroy(Frame& f, Projectile& projectile) {
    // Shots by other shooters are left out, as the counter is for mobs' projectiles.
    if (projectile.shotData.shooter.type == ShooterRefType::Mob) --f.Global().activeProjectilesFromMobs;
}

void GameModeDefenderSystem::FirstOnEnableGameMode(Frame& f, const DefenderSettings& settings) {
    DefenderState& state = stateOf(f);
    state.coreHP = settings.coreHP;
    state.nextWaveAt = neverFrame;
    resetSpawnerStates(state);
}

void GameModeDefenderSystem::UpdateGameMode(Frame& f, const DefenderSettings& settings) {
    simpleUpdate(f, settings.playerRespawnTime);
    handleWaves(f, settings);
}

// Replaces the base rule, so time, overtime and the points limit do not end this mode.
bool GameModeDefenderSystem::checkIfMatchEnds(Frame& f) { return stateOf(f).coreHP < 1; }

void GameModeDefenderSystem::handleWaves(Frame& f, const DefenderSettings& settings) {
    DefenderState& state = stateOf(f);
    if (f.NumberGame() < state.nextWaveAt) return;
    // Past this short window the block is skipped, so the rest of the wave runs without advancing
    // the index. DefenderWaveStarted goes out before any spawner of the new wave acts.
    if (f.NumberGame() < wrappingAdd(state.nextWaveAt, Duration::frameRateFactor)) {
        ++state.waveIndex;
        f.Signals().DefenderWaveStarted();
    }

    const std::vector<MobSpawner>& spawners = f.mapExtras().mobSpawners;
    const auto spawnerCount = static_cast<int32_t>(spawners.size());
    const int32_t slotCount = state.spawnerStates.size();
    // Surplus spawners are reported and then ignored: with 10 spawners and 8 slots, the last 2 do
    // nothing.
    if (spawnerCount > slotCount) {
        gameLog().error(format("There are more spawners {0} than state slots {1}!", spawnerCount, slotCount));
    }

    bool isWaveOver = f.GetAllMobs().count() == 0;
    for (int32_t index = 0; index < std::min(spawnerCount, slotCount); ++index) {
        // A spawner that needs more players is passed over and does not hold up the end of the
        // wave.
        if (spawners[index].kestrum.minPlayers > f.connectedPlayers()) continue;
        // Every spawner must be updated even when the wave is already known to go on, so the loop
        // must not stop early.
        if (!updateSpawner(f, spawners[index], state.spawnerStates[index])) isWaveOver = false;
    }
    if (!isWaveOver) return;
    // Until this frame the check at the top returns at once, which makes the pause. The spawner
    // states are reset now, ready for the next wave.
    state.nextWaveAt = f.NumberGame() + settings.pauseBetweenWavesTime;
    resetSpawnerStates(state);
}

bool GameModeDefenderSystem::updateSpawner(Frame& f, const MobSpawner& spawner, MobSpawnerState& state) {
    const int32_t waveIndex = stateOf(f).waveIndex;
    const auto waveCount = static_cast<int32_t>(spawner.waves.size());
    // Waves repeat, with mobs a level higher in each round: with 3 waves, index 7 plays wave 7 % 3
    // = 1 at level 7 / 3 = 2.
    const auto& subWaves = IListExts::at(spawner.waves, safeRemainder(waveIndex, waveCount)).subWaves;
    const MobSpawner::SubWave& subWave = IListExts::at(subWaves, state.subWaveIndex);

    // First call after a reset: roll how many mobs the sub-wave brings and how long to wait before
    // them.
    if (state.nextSpawnAt == neverFrame) {
        state.mobsToSpawn = subWave.mobsSpawned.random(rng(f));
        state.nextSpawnAt = f.NumberGame() + subWave.beforeSpawnPeriod.random(rng(f));
    }
    if (f.NumberGame() < state.nextSpawnAt) return false;

    // Checked after the wait, so the spawner reports its end one spawn period after its last mobs.
    // The state is then left alone, and later calls keep returning true until handleWaves resets
    // it.
    if (state.finishedSpawningSubWave()) {
        if (&subWave == &subWaves.back()) return true;
        state.mobsToSpawn = subWaves[++state.subWaveIndex].mobsSpawned.random(rng(f));
        state.mobsSpawned = 0;
        return false;
    }

    state.nextSpawnAt = f.NumberGame() + subWave.spawnPeriod.random(rng(f));
    const MobOrigin origin{.position = spawner.position,
                           .positionScatter = spawner.kestrum.positionScatter,
                           .isFacingRight = spawner.kestrum.isFacingRight,
                           .level = exts::Int32Exts::toByteClamped(waveIndex / waveCount),
                           .possiblePathIndexes = &spawner.flyerData.possiblePathIndexes};
    // Counts the mobs really created, so when slots are full the spawner tries again after the
    // next period.
    state.mobsSpawned += spawnMobs(f, origin, *subWave.table);
    return false;
}

} // namespace detrix
