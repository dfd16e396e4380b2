#pragma once

#include <string>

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
};

} // namespace lockstep
