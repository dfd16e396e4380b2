#pragma once

#include "sim/state/signals/signals.h"
#include "sim/systems/game_system_base.h"
#include "sim/systems/system_dependencies.h"

namespace detrix {

/// Runs the effects of the map's trigger colliders as characters and tagged bodies enter, stay and leave.
class TriggersSystem final : public GameSystemBase,
                             public ISignalOnTriggerStaticCharacter,
                             public ISignalOnTriggerStaticAnchorableBody {
public:
    explicit TriggersSystem(SystemDependencies& dependencies) : dependencies_(dependencies) {}

    /// Call once all of the map's colliders have been switched on.
    static void applyInitialEnabledStates(Frame& f);

    void GameUpdate(Frame& f) override;
    void OnTriggerStaticCharacter(Frame& f, Character& character, StaticCollisionInfo info) override;
    void OnTriggerStaticAnchorableBody(Frame& f, AnchorableBody& body, StaticCollisionInfo info) override;

private:
    SystemDependencies& dependencies_;
    RngCache rngCache_;
};

} // namespace detrix
