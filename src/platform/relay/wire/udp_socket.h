#pragma once

#include "platform/relay/region.h"
#include "platform/relay/room.h"

namespace corvex {

/// The IPv4 addresses of `host`, as text; the relay speaks nothing else. Throws `Exception` when the lookup fails.
std::vector<std::string> lookUpHost(const std::string& host);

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

private:
    int descriptor_;
};

} // namespace corvex
