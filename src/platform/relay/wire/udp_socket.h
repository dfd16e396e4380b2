#pragma once

#include <chrono>
#include <functional>

#include "platform/relay/region.h"
#include "platform/relay/room.h"

namespace corvex {

/// The IPv4 addresses of `host`, as text; the relay speaks nothing else. Throws `Exception` when the lookup fails.
std::vector<std::string> lookUpHost(const std::string& host);

/// Asks the system to keep, for `descriptor`, the refusals of the datagrams that it sends: what a host answers to a
/// datagram for a port on which nothing listens.
void keepRefusals(int descriptor);
/// Takes what the system kept for `descriptor` since the last call; true when a datagram to `to` was refused among it
/// by the host at `ip` itself, and, when `wasSent` is given, one that it knows by the start of the datagram that the
/// refusal quotes, since anyone who guesses the port can forge a refusal. Without `keepRefusals`, nothing is kept.
bool takeRefusal(int descriptor, std::uint32_t ip, std::uint16_t port,
                 const std::function<bool(ByteView quoted)>& wasSent = {});

/// A UDP socket that never blocks. Throws `Exception` when it cannot be opened.
class UdpSocket {
public:
    /// Both in the network's byte order.
    struct Address {
        std::uint32_t ip = 0;
        std::uint16_t port = 0;

        /// Throws `Exception` for a host that cannot be found.
        static Address of(const Endpoint& endpoint);
        /// "a.b.c.d:port".
        std::string ToString() const;
        friend bool operator==(const Address&, const Address&) = default;
    };

    /// On a free port of all interfaces.
    UdpSocket();
    /// At `address`; its port 0 takes a free one.
    explicit UdpSocket(const Address& address);
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;
    ~UdpSocket();

    std::uint16_t port() const;
    /// False when the system would not take the datagram.
    bool send(const Address& to, ByteView datagram);
    /// Takes a waiting datagram; false when there is none.
    bool receive(Address& from, Bytes& datagram);
    /// From now on the system stamps each datagram that arrives with the time of its arrival.
    void stampArrivals();
    /// As `receive`, with the time at which the datagram reached the system, however long it then waited to be
    /// taken, by the system's clock; without `stampArrivals`, the time of the call.
    bool receive(Address& from, Bytes& datagram, std::chrono::system_clock::time_point& arrived);
    /// From now on a refusal of a datagram that it sends is kept for `refused`.
    void keepRefusals() { corvex::keepRefusals(descriptor_); }
    /// Whether a datagram to `to` was refused since the last call: one that `wasSent` knows by what the refusal quotes
    /// of it, when given.
    bool refused(const Address& to, const std::function<bool(ByteView quoted)>& wasSent = {}) {
        return takeRefusal(descriptor_, to.ip, to.port, wasSent);
    }

private:
    int descriptor_;
};

} // namespace corvex
