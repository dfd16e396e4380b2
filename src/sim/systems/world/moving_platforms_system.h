#pragma once

#include "sim/systems/game_system_base.h"
#include "sim/systems/system_dependencies.h"

namespace detrix {

/// Creates the map's moving platforms and moves them between their two poses.
class MovingPlatformsSystem final : public GameSystemBase {
public:
    explicit MovingPlatformsSystem(SystemDependencies& dependencies) : dependencies_(dependencies) {}

    /// A character stands on `platform`.
    static void triggerPlayerStanding(const Frame& f, MovingPlatform& platform);

    void FirstOnEnable(Frame& f) override;
    void GameUpdate(Frame& f) override;

private:
    SystemDependencies& dependencies_;
    RngCache rngCache_;
};

} // namespace detrix
