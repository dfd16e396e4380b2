#pragma once

#include "sim/state/signals/signals.h"
#include "sim/systems/game_system_base.h"

namespace detrix {

/// Moves whatever enters an item teleport to its target.
class ItemTeleportsSystem final : public GameSystemBase, public ISignalOnTriggerStatic {
public:
    void GameUpdate(Frame&) override {}
    void OnTriggerStatic(Frame& f, StaticCollisionInfo info) override;
};

} // namespace detrix
