#pragma once

#include "sim/state/signals/signals.h"
#include "sim/systems/game_system_base.h"

namespace detrix {

struct LaunchpadData;

/// Throws the bodies that land on a solid pad or enter a trigger pad.
class LaunchpadsSystem final : public GameSystemBase, public ISignalOnCollisionStatic, public ISignalOnTriggerStatic {
public:
    void GameUpdate(Frame&) override {}
    void OnCollisionStatic(Frame& f, StaticCollisionInfo info) override { handle(f, info); }
    void OnTriggerStatic(Frame& f, StaticCollisionInfo info) override { handle(f, info); }

private:
    static void handle(Frame& f, const StaticCollisionInfo& info);
    /// Out of line, so that a contact with another collider, as most are, costs `handle` only its look-up.
    [[gnu::noinline]] static void launch(Frame& f, const StaticCollisionInfo& info, const LaunchpadData& pad);
};

} // namespace detrix
