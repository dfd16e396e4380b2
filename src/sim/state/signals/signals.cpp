#include "sim/state/signals/signals.h"

namespace detrix {

FrameSignals::FrameSignals(Frame& frame, const BitSet256& enabledSystems,
                           std::span<const std::shared_ptr<SystemBase>> systems)
    : frame_(frame), enabledSystems_(enabledSystems) {
    for (const std::shared_ptr<SystemBase>& system : systems) {
        const auto addIfReceiver = [&](Id id, void* target) {
            if (target) receivers_[static_cast<size_t>(id)].push_back({target, system->RuntimeIndex()});
        };
#define DETRIX_ADD_RECEIVER(Name, ...) addIfReceiver(Id::Name, dynamic_cast<ISignal##Name*>(system.get()));
        DETRIX_SIGNALS(DETRIX_ADD_RECEIVER)
    }
}

} // namespace detrix
