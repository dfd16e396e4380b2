/*
 * Spawns items on timers and waits until they are gone before spawning more. GameUpdate starts the
 * due spawners, while the ItemSpawned and ItemDestroyed signals keep the count of active items
 * that decides when the next spawn comes. Spawner state and the item generator live in the frame's
 * globals, and FirstOnEnable must have set them before the first update.
 */
#include "sim/systems/items/item_spawner_system.h"

#include "platform/lockstep/session/log.h"
#include "sim/data/assets/item_data.h"
#include "sim/data/assets/randomness_tables.h"
#include "sim/data/map/map_extra_data.h"
#include "sim/data/match/server_game_data.h"
#include "sim/state/frame_exts.h"
#include "sim/state/helpers/list_exts.h"
#include "sim/systems/items/item_system.h"
#include "sim/values/fp_exts.h"

namespace detrix {
namespace {

// The game clock stays below this, so the spawner sleeps until ItemDestroyed writes a new frame.
constexpr int32_t whenItsItemsAreGone = INT32_MAX;

const ItemSpawner& spawnerAt(const Frame& f, int32_t index) { return IListExts::at(f.mapExtras().itemSpawners, index); }

// A spawner held back by its blacklist or wave stays due, so in Defender it can spawn as soon as
// its wave is reached. Other modes ignore the wave.
bool shouldSpawn(const Frame& f, int32_t index) {
    if (f.NumberGame() < f.Global().itemSpawnerState[index].nextSpawnFrame) return false;
    const ItemSpawner& spawner = spawnerAt(f, index);
    if (spawner.gameModeBlacklist.isBlacklisted(f.serverGameData())) return false;
    return f.serverGameData().gameMode() != GameMode::Defender ||
           f.Global().gameModeState.defender().waveIndex >= spawner.startSpawningFromWave;
}

int32_t drawNextSpawnFrame(Frame& f, int32_t index) {
    return f.NumberGame() + spawnerAt(f, index).otherDelay.random(f.Global().rngItems);
}

Option<int32_t> spawnerOf(const Item& item) {
    if (item.sourceRef.type > ItemSourceReferenceType::Shooter)
        gameLog().error(format("Unknown item source type: {0}", item.sourceRef.type));
    return item.sourceRef.itemSpawnerId();
}

} // namespace

void ItemSpawnerSystem::FirstOnEnable(Frame& f) {
    // Items get a generator of their own, so their rolls do not shift the numbers that other rules
    // draw.
    f.Global().rngItems = RNGSession(f.RNG().seed);
    // The first delay is used as a game frame, not added to the current one: 300 means due at
    // frame 300.
    for (int32_t index = 0; index < std::ssize(f.mapExtras().itemSpawners); ++index)
        f.Global().itemSpawnerState[index] = {.nextSpawnFrame = spawnerAt(f, index).firstDelay};
}

void ItemSpawnerSystem::GameUpdate(Frame& f) {
    for (int32_t index = 0; index < std::ssize(f.mapExtras().itemSpawners); ++index) {
        if (!shouldSpawn(f, index)) continue;
        ItemSpawnerState& state = f.Global().itemSpawnerState[index];
        // If the carrier body is missing, spawn fails and the time stays, so the next step tries
        // again.
        if (state.activeItems < 1 && !spawn(f, index)) continue;
        // Still no active item means that the roll gave nothing, so a new delay starts. With two
        // items, one gone at frame 500 and a delay of 300, the spawner is due at 800; if the other
        // item is still there, it sleeps again until that one goes.
        state.nextSpawnFrame = state.activeItems < 1 ? drawNextSpawnFrame(f, index) : whenItsItemsAreGone;
    }
}

bool ItemSpawnerSystem::spawn(Frame& f, int32_t index) {
    const ItemSpawner& spawner = spawnerAt(f, index);
    FPVector2 velocity = spawner.throwRange.randomVector(f.Global().rngItems);
    FPVector2 position = spawner.position;
    if (spawner.maybeAnchorableBodyIndex.isSome()) {
        const AnchorableBody* carrier = FrameExts::getAnchorableBody(f, spawner.maybeAnchorableBodyIndex.get(), true);
        if (!carrier) return false;
        // Position and throw are relative to the carrier: an unrotated one at (10, 4) turns (1, 0)
        // into (11, 4).
        position = FPMath2::localToWorldlPos(carrier->transform2D, position);
        velocity = rotate(velocity, carrier->transform2D.rotation);
    }

    const ItemSourceReference source = ItemSourceReference::itemSpawner(index);
    if (const ItemTypeData* type = f.Global().itemSpawnerState[index].spawnItemOverride.asset()) {
        ItemSystem::spawnItem(f, type, position, source, some(velocity), spawner.lockItemPosition);
    } else {
        ItemSystem::spawnItems(f, rngCache_, position, *spawner.table, source, some(velocity),
                               spawner.lockItemPosition);
    }
    return true;
}

void ItemSpawnerSystem::ItemSpawned(Frame& f, Item& item) {
    const Option<int32_t> index = spawnerOf(item);
    if (index.isNone()) return;
    ItemSpawnerState& state = f.Global().itemSpawnerState[index.get()];
    ++state.activeItems;
    state.isWeapon = assetCast<ItemTypeDataRangedWeapon>(item.type.asset()) != nullptr;
}

void ItemSpawnerSystem::ItemDestroyed(Frame& f, Item& item) {
    const Option<int32_t> index = spawnerOf(item);
    if (index.isNone()) return;
    ItemSpawnerState& state = f.Global().itemSpawnerState[index.get()];
    // The count is tested before it goes down, so the last item to go also sets a new time.
    if (state.activeItems >= 1) state.nextSpawnFrame = drawNextSpawnFrame(f, index.get());
    --state.activeItems;
    state.isWeapon = false;
}

} // namespace detrix
