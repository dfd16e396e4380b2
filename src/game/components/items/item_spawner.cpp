/*
 * Shows at most one of a spawner's two particle nodes, chosen from the simulation's state for its
 * baked id. Enabled views join a shared set, through which one call updates them.
 */
#include "game/components/items/item_spawner.h"

#include "sim/state/frame.h"

namespace game::components {

EnabledSet<ItemSpawner>& ItemSpawner::active() {
    static auto* set = new EnabledSet<ItemSpawner>();
    return *set;
}

void ItemSpawner::updateAll(const Frame& f, std::int32_t activeItemSpawnerId) {
    for (const auto& spawner : active().snapshot()) spawner->update(f, activeItemSpawnerId);
}

void ItemSpawner::onEnable() {
    // Claiming that both are shown gets the calls below past the early return in show, so both
    // nodes really are switched off.
    activeEnabled_ = dimEnabled_ = true;
    show(activeParticles, activeEnabled_, false);
    show(dimParticles, dimEnabled_, false);
    active().add(this);
}

void ItemSpawner::update(const Frame& f, std::int32_t activeItemSpawnerId) {
    const ItemSpawnerState& state = f.Global().itemSpawnerState[bakedInstanceId];
    const bool holdsItem = state.activeItems > 0;
    // A weapon at spawner 3 is dim while the active id is -1 or 7, and bright once it is 3.
    const bool dim = holdsItem && state.isWeapon && activeItemSpawnerId != bakedInstanceId;
    show(dimParticles, dimEnabled_, dim);
    show(activeParticles, activeEnabled_, holdsItem && !dim);
}

void ItemSpawner::show(const Handle<SceneNode>& node, bool& shown, bool show) {
    if (shown == show) return;
    shown = show;
    if (node) node->setActive(show);
}

} // namespace game::components
