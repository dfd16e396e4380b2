/*
 * Finds the receivers of each signal once, so that raising one walks a ready list instead of
 * casting every system. The lists keep the order of `systems`, which is the order of the calls.
 */
#include "sim/state/signals/signals.h"

namespace detrix {

// Keeps references to `frame` and `enabledSystems` and plain pointers into the systems, so all of
// them must outlive this object.
FrameSignals::FrameSignals(Frame& frame, const BitSet256& enabledSystems,
                           std::span<const std::shared_ptr<SystemBase>> systems)
    : frame_(frame), enabledSystems_(enabledSystems) {
    for (const std::shared_ptr<SystemBase>& system : systems) {
        // The system must have its index by now; before that it is -1, which is no bit's position.
        const int32_t bit = system->RuntimeIndex();
        const auto word = static_cast<uint32_t>(BitSetUtils::wordOf(std::size(enabledSystems.bits.elements), bit));
        const uint32_t mask = BitSetUtils::maskOf(bit);
        const auto addIfReceiver = [&](Id id, void* target) {
            if (target) receivers_[static_cast<size_t>(id)].push_back({target, word, mask});
        };
// The cast yields the address of that very interface within the system. As a `void*` it may only
// be turned back into the same interface, which `dispatch` does because method and id come from
// the same name.
#define DETRIX_ADD_RECEIVER(Name, ...) addIfReceiver(Id::Name, dynamic_cast<ISignal##Name*>(system.get()));
        DETRIX_SIGNALS(DETRIX_ADD_RECEIVER)
    }
}

} // namespace detrix
