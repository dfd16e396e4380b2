#pragma once

#include "sim/state/system_base.h"

namespace detrix {

/// Raises `CommandArrived` for the commands of players who have a character.
class CommandSignalerSystem final : public SystemBase {
public:
    void Update(Frame& f) override;
};

} // namespace detrix
