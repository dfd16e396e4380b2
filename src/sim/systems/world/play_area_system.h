#pragma once

#include "sim/systems/game_system_base.h"
#include "sim/systems/system_dependencies.h"

namespace detrix {

/// Kills the characters and built turrets that leave the play area.
class PlayAreaSystem final : public GameSystemBase {
public:
    explicit PlayAreaSystem(SystemDependencies& dependencies) : dependencies_(dependencies) {}

    void GameUpdate(Frame& f) override;

private:
    SystemDependencies& dependencies_;
    RngCache rngCache_;
};

} // namespace detrix
