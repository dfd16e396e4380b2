#pragma once

#include "sim/state/signals/signals.h"
#include "sim/systems/game_system_base.h"

namespace detrix {

/// Throws the bodies that land on a solid pad or enter a trigger pad.
class LaunchpadsSystem final : public GameSystemBase, public ISignalOnCollisionStatic, public ISignalOnTriggerStatic {
public:
    void GameUpdate(Frame&) override {}
    void OnCollisionStatic(Frame& f, StaticCollisionInfo info) override { handle(f, info); }
    void OnTriggerStatic(Frame& f, StaticCollisionInfo info) override { handle(f, info); }

private:
    static void handle(Frame& f, const StaticCollisionInfo& info);
};

} // namespace detrix
