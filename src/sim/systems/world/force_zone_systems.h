#pragma once

#include "sim/state/signals/signals.h"
#include "sim/systems/game_system_base.h"

namespace detrix {

/// Drives the bodies that lie on a belt. Characters ride it with their legs instead.
class ConveyorBeltSystem final : public GameSystemBase, public ISignalOnCollisionStatic {
public:
    void GameUpdate(Frame&) override {}
    void OnCollisionStatic(Frame& f, StaticCollisionInfo info) override;
};

/// Adds gravity and drag to the bodies inside an area.
class AreaEffectorSystem final : public GameSystemBase, public ISignalOnTriggerStatic {
public:
    void GameUpdate(Frame&) override {}
    void OnTriggerStatic(Frame& f, StaticCollisionInfo info) override;
};

/// Pushes the bodies inside a box toward its top.
class FanZoneSystem final : public GameSystemBase, public ISignalOnTriggerStatic {
public:
    void GameUpdate(Frame&) override {}
    void OnTriggerStatic(Frame& f, StaticCollisionInfo info) override;
};

} // namespace detrix
