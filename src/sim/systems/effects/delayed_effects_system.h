#pragma once

#include "sim/state/signals/signals.h"
#include "sim/systems/game_system_base.h"

namespace detrix {

class SystemDependencies;

/// Runs each of the map's delayed effect lists, its delay after something set it off.
class DelayedEffectsSystem final : public GameSystemBase, public ISignalActivateDelayedEffects {
public:
    explicit DelayedEffectsSystem(SystemDependencies& dependencies) : dependencies_(dependencies) {}

    /// Starts the delay again if it was running.
    void ActivateDelayedEffects(Frame& f, int32_t index) override;
    void GameUpdate(Frame& f) override;

private:
    SystemDependencies& dependencies_;
    RngCache rngCache_;
};

} // namespace detrix
