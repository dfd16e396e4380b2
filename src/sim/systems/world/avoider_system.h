#pragma once

#include "sim/systems/game_system_base.h"

namespace detrix {

/// Pushes bodies away from whatever their rays meet, so that they hover.
class AvoiderSystem final : public GameSystemBase {
public:
    void GameUpdate(Frame& f) override;
};

} // namespace detrix
