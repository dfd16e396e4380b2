#pragma once

#include "platform/relay/wire/ping.h"
#include "platform/relay/wire/udp_socket.h"

namespace corvex {

/// Pings a relay without connecting to it. The caller polls, and keeps the time and the time-out.
class UdpPinger {
public:
    UdpPinger() { socket_.keepRefusals(); }

    /// Gives up on any earlier ping. Throws `Exception` for a host that cannot be found.
    void startPing(const Endpoint& relay);
    /// True once the answer is in, or at once when the ping could not be sent or was refused.
    bool done();
    bool successful() const { return successful_; }
    /// The relay's host refused the ping: nothing listens at the port.
    bool refused() const { return refused_; }

private:
    UdpSocket socket_;
    UdpSocket::Address target_;
    std::uint32_t serial_ = 0;
    bool waiting_ = false;
    bool successful_ = false;
    bool refused_ = false;
};

} // namespace corvex
