#pragma once

#include "sim/state/system_base.h"
#include "sim/systems/damage/damage_done_this_frame.h"

namespace detrix {

/// What several systems share within one step.
class SystemDependencies final : public SystemBase {
public:
    DamageDoneThisFrame damageDoneThisFrame;

    void Update(Frame&) override { damageDoneThisFrame.clearDamageDoneThisFrame(); }
};

} // namespace detrix
