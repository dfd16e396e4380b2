#pragma once

#include <vector>

#include "sim/state/system_base.h"
#include "sim/values/links.h"

namespace lockstep {
class RNGSession;
}

namespace detrix {

/// A system of the game's own. It is disabled until the pre-game starts.
class GameSystemBase : public SystemBase {
public:
    bool StartEnabled() const override { return false; }
    void OnInit(Frame& f) override;
    void OnEnabled(Frame& f) final;
    void Update(Frame& f) final { GameUpdate(f); }

    virtual bool startInPreGame() const { return true; }
    virtual void GameUpdate(Frame& f) = 0;
    /// Once in a match, however often the system is enabled. A game that starts from a snapshot may never see it.
    virtual void FirstOnEnable(Frame&) {}
    /// For rebuilding what the system keeps outside the frame.
    virtual void SnapshotLoaded(Frame&) {}
    /// The client is ready to hear of what exists already. Disabled systems are called too.
    virtual void GameControllerInitialized(Frame&) {}

    /// The generator that game rules draw from.
    static RNGSession& rng(Frame& f);
};

/// A system's scratch list for the results of item rolls.
struct RngCache {
    std::vector<const ItemTypeDataLink*> cache;

    RngCache() { cache.reserve(64); }
};

} // namespace detrix
