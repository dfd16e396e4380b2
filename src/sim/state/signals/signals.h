#pragma once

#include <memory>
#include <span>
#include <vector>

#include "sim/state/fields/bit_set.h"
#include "sim/state/records/damage.h"
#include "sim/state/signals/collision_info.h"
#include "sim/state/signals/signal_list.h"
#include "sim/state/system_base.h"

namespace lockstep {
class Command;
struct DynamicBody;
struct NavMeshAgent;
struct NavMeshSteeringData;
struct NavMeshAvoidanceData;
} // namespace lockstep

namespace detrix {

enum class MobDeathType : uint8_t { Normal, Lifetime, Stuck, CoreReached, Suicide };
QEL_ENUM_NAMES(MobDeathType, Normal, Lifetime, Stuck, CoreReached, Suicide)

// For each signal an interface such as `ISignalItemSpawned`, with `virtual void ItemSpawned(Frame&, Item&)`.
#define DETRIX_SIGNAL_INTERFACE(Name, ...)                        \
    class ISignal##Name {                                         \
    public:                                                       \
        virtual void Name(Frame& __VA_OPT__(, ) __VA_ARGS__) = 0; \
                                                                  \
    protected:                                                    \
        ~ISignal##Name() = default;                               \
    };
DETRIX_SIGNALS(DETRIX_SIGNAL_INTERFACE)
#undef DETRIX_SIGNAL_INTERFACE

/// Calls, at once and in system order, every system that implements a signal and is enabled when its turn comes.
/// What a receiver throws goes to whoever raised the signal.
class FrameSignals {
public:
    FrameSignals(Frame& frame, const BitSet256& enabledSystems, std::span<const std::shared_ptr<SystemBase>> systems);

#define DETRIX_SIGNAL_DISPATCHER(Name, ...)                \
    template <class... Args>                               \
    void Name(Args&&... args) {                            \
        dispatch(&ISignal##Name::Name, Id::Name, args...); \
    }
    DETRIX_SIGNALS(DETRIX_SIGNAL_DISPATCHER)
#undef DETRIX_SIGNAL_DISPATCHER

private:
#define DETRIX_SIGNAL_ID(Name, ...) Name,
    enum class Id { DETRIX_SIGNALS(DETRIX_SIGNAL_ID) count };
#undef DETRIX_SIGNAL_ID

    struct Receiver {
        /// The system, as the signal's interface.
        void* target;
        /// Where the system's bit lies among the enabled ones, checked once when the receivers are listed.
        uint32_t word;
        uint32_t mask;
    };

    // The arguments by reference: a receiver that takes a record by value copies it for its own call alone.
    template <class Interface, class... Args>
    void dispatch(void (Interface::*receive)(Frame&, Args...), Id id, std::type_identity_t<const Args&>... args) {
        const uint32_t* enabled = enabledSystems_.bits.elements;
        for (const Receiver& receiver : receivers_[static_cast<size_t>(id)]) {
            if (!(enabled[receiver.word] & receiver.mask)) continue;
            (static_cast<Interface*>(receiver.target)->*receive)(frame_, args...);
        }
    }

    Frame& frame_;
    const BitSet256& enabledSystems_;
    std::vector<Receiver> receivers_[static_cast<size_t>(Id::count)];
};

} // namespace detrix
