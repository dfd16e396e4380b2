#pragma once

#include "sim/systems/game_system_base.h"

namespace detrix {

/// Heals characters that have been out of combat for a while.
class LifeRegenerationSystem final : public GameSystemBase {
public:
    void GameUpdate(Frame& f) override;
};

} // namespace detrix
