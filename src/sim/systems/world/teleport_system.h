#pragma once

#include "sim/systems/game_system_base.h"

namespace detrix {

/// Moves a character that presses up inside a teleport.
class TeleportSystem final : public GameSystemBase {
public:
    void GameUpdate(Frame& f) override;
};

} // namespace detrix
