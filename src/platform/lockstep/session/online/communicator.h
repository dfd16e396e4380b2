#pragma once

#include <string>

#include "platform/lockstep/session/tick_input.h"
#include "platform/lockstep/stream/bytes.h"

namespace lockstep {

/// A session's way to the arbiter. Packets may be lost, repeated or reordered, but arrive whole.
class ICommunicator {
public:
    virtual ~ICommunicator() = default;

    virtual void send(ByteView packet) = 0;
    /// Takes the oldest waiting packet; false when there is none.
    virtual bool receive(Bytes& packet) = 0;
    /// Real seconds since any fixed moment.
    virtual double now() const = 0;
    /// Why no packet will pass any more; empty while they may.
    virtual std::string failure() const { return {}; }
};

/// The arbiter's way to its peers, with the same guarantees. A peer is named by its actor number.
class IArbiterTransport {
public:
    virtual ~IArbiterTransport() = default;

    virtual void send(std::int32_t peer, ByteView packet) = 0;

    /// What a witness of the match hears: each tick once, in order, as it was fixed,
    virtual void fixed(const DeterministicTickInputSet& /*set*/) {}
    /// that the seat of `clientId` took `count` slots from `firstSlot`, `tick` being the first it may fill,
    virtual void seated(std::string_view /*clientId*/, std::size_t /*firstSlot*/, std::size_t /*count*/,
                        std::int32_t /*tick*/) {}
    /// and that the holder of those slots went after `tick`.
    virtual void unseated(std::size_t /*firstSlot*/, std::size_t /*count*/, std::int32_t /*tick*/) {}
};

} // namespace lockstep
