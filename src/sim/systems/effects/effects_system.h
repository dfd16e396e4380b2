#pragma once

#include "sim/systems/game_system_base.h"

namespace detrix {

/// Lets shock wear off, ice melt and fire burn, on characters and mobs.
class EffectsSystem final : public GameSystemBase {
public:
    void FirstOnEnable(Frame& f) override;
    void GameUpdate(Frame& f) override;
};

} // namespace detrix
