#pragma once

#include "sim/systems/game_system_base.h"

namespace detrix {

/// Turns each character's aim into its weapon rotation.
class InputApplySystem final : public GameSystemBase {
public:
    void GameUpdate(Frame& f) override;
};

} // namespace detrix
