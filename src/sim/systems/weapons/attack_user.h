#pragma once

#include "sim/state/records/input.h"
#include "sim/state/records/weapon_state.h"

namespace detrix {

/// Whoever wields a weapon, as `WeaponSystem::stateMachine` sees it. Made on the stack for one call.
class AttackUser {
public:
    virtual const WeaponData& getCfg() const = 0;
    /// Scales the warm-up, the pause between attacks and the cool-down.
    virtual FP getReloadSpeedMultiplier(const Frame&, const WeaponData&) const { return 1; }
    /// May be asked twice in one step, if the first answer was that the button is held.
    virtual ButtonState attackButton(Frame& f) = 0;
    virtual void attack(Frame& f) = 0;
    /// A warm-up, a pause between attacks or a cool-down starts.
    virtual void onStateSwitch(Frame&, WaitType) {}

protected:
    ~AttackUser() = default;
};

} // namespace detrix
