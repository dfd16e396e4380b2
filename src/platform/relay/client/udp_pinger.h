#pragma once

#include "platform/relay/wire/ping.h"
#include "platform/relay/wire/udp_socket.h"

namespace corvex {

/// Pings a relay without connecting to it. The caller polls, and keeps the time-out; the round trip is taken from the
/// times at which the ping left and its answer arrived.
class UdpPinger {
public:
    UdpPinger();

    /// Gives up on any earlier ping and what waits at the socket. Throws `Exception` for a host that cannot be found.
    void startPing(const Endpoint& relay);
    /// True once the answer is in, or at once when the ping could not be sent or was refused.
    bool done();
    bool successful() const { return successful_; }
    /// The relay's host refused the ping: nothing listens at the port. Only a refusal that quotes this ping counts,
    /// since anyone can send one from the relay's address.
    bool refused() const { return refused_; }
    /// Once successful: from the send to the answer's arrival, by the system's stamps, so that the line alone counts
    /// however late `done` was asked. An answer stamped before the send is none; a step of the system's clock makes it
    /// at most the time since the send.
    std::chrono::microseconds roundTrip() const { return roundTrip_; }

private:
    UdpSocket socket_;
    UdpSocket::Address target_;
    std::chrono::system_clock::time_point sentAt_;
    std::chrono::steady_clock::time_point sentSteadily_;
    std::chrono::microseconds roundTrip_{};
    /// Starts anywhere, so that nobody who has not seen a ping can send its answer ahead of it.
    std::uint32_t serial_;
    bool waiting_ = false;
    bool successful_ = false;
    bool refused_ = false;
};

} // namespace corvex
