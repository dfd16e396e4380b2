#pragma once

#include <vector>

#include "sim/state/fwd.h"

namespace lockstep {
class IDeterministicGame;
}

namespace detrix {

/// Hands the events of one game's frames to their handlers. What a handler throws is only logged.
class EventInvoker {
public:
    explicit EventInvoker(IDeterministicGame& game);

    /// Call it after every simulation of a frame. In the order of raising: synced events if the frame is verified, and
    /// those predicted events that no simulation of this tick has raised before.
    void invoke(const Frame& f);
    /// Every event of `f`, newest first: for those raised outside a step.
    void raiseAllNewestFirst(const Frame& f);

    /// How many predicted events of ticks that are not yet verified it remembers.
    size_t rememberedCount() const { return triggered_.size(); }

private:
    struct Triggered {
        int32_t tick;
        int32_t id;
        int32_t hash;

        bool operator==(const Triggered&) const = default;
    };

    bool isNew(const Triggered& event);
    void raise(const Frame& f, int32_t index);

    IDeterministicGame& game_;
    std::vector<Triggered> triggered_;
};

} // namespace detrix
