#pragma once

#include "sim/state/signals/signals.h"
#include "sim/systems/game_system_base.h"

namespace detrix {

class SystemDependencies;

/// Keeps each shootable strip, such as a rope, stretched between its two anchors, and runs its effects when it is shot.
class BulletTriggersSystem final : public GameSystemBase, public ISignalShotDynamicTrigger {
public:
    explicit BulletTriggersSystem(SystemDependencies& dependencies) : dependencies_(dependencies) {}

    void FirstOnEnable(Frame& f) override;
    void GameUpdate(Frame& f) override;
    void ShotDynamicTrigger(Frame& f, Entity& entity) override;

private:
    SystemDependencies& dependencies_;
    RngCache rngCache_;
};

} // namespace detrix
