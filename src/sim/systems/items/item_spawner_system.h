#pragma once

#include "sim/state/signals/signals.h"
#include "sim/systems/game_system_base.h"

namespace detrix {

/// Keeps an item at each of the map's spawners, and brings a new one some time after it has gone.
class ItemSpawnerSystem final : public GameSystemBase, public ISignalItemSpawned, public ISignalItemDestroyed {
public:
    void FirstOnEnable(Frame& f) override;
    void GameUpdate(Frame& f) override;
    void ItemSpawned(Frame& f, Item& item) override;
    void ItemDestroyed(Frame& f, Item& item) override;

private:
    /// False while the body that carries the spawner is gone.
    bool spawn(Frame& f, int32_t index);

    RngCache rngCache_;
};

} // namespace detrix
