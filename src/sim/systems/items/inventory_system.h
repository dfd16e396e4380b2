#pragma once

#include "sim/state/signals/signals.h"
#include "sim/systems/game_system_base.h"

namespace detrix {

/// Takes picked-up weapons from the characters that enter a drop zone.
class InventorySystem final : public GameSystemBase, public ISignalOnTriggerStaticCharacter {
public:
    /// Back to the starting weapon; no item is left behind.
    static void discardWeapon(Frame& f, Character& character);

    void GameUpdate(Frame&) override {}
    void OnTriggerStaticCharacter(Frame& f, Character& character, StaticCollisionInfo info) override;
};

} // namespace detrix
