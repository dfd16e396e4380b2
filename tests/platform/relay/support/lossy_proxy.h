#pragma once

#include <functional>

#include <arpa/inet.h>

#include "platform/lockstep/session/online/lossy_link.h"
#include "platform/lockstep/session/online/real_time.h"
#include "platform/relay/wire/udp_socket.h"

namespace corvex::test {

/// Stands between one client and the relay, and delays, reorders and loses their datagrams.
class LossyProxy {
public:
    /// Sees each datagram on its way to the relay.
    std::function<void(const Bytes&)> onUpstream;
    /// Picks datagrams to lose besides those that the line loses; told whether each is on its way to the relay.
    std::function<bool(const Bytes&, bool toRelay)> dropIf;

    /// Reaches the relay from `from`, which by default is any address.
    LossyProxy(const Endpoint& relay, std::uint32_t seed, lockstep::LinkConditions conditions,
               const UdpSocket::Address& from = {})
        : bound_(from),
          socket_(from),
          relay_(UdpSocket::Address::of(relay)),
          up_(seed, conditions),
          down_(~seed, conditions) {}

    Endpoint endpoint() const {
        if (bound_.ip == 0) return {"127.0.0.1", socket_.port()};
        return Endpoint::parse(UdpSocket::Address{bound_.ip, htons(socket_.port())}.ToString()).get();
    }

    void setConditions(const lockstep::LinkConditions& conditions) { setConditions(conditions, conditions); }
    /// Towards the relay, and back.
    void setConditions(const lockstep::LinkConditions& up, const lockstep::LinkConditions& down) {
        up_.setConditions(up);
        down_.setConditions(down);
    }

    /// Bytes of the datagrams that the client and the relay have sent, whether the line then lost them or not.
    std::int64_t upstreamBytes = 0;
    std::int64_t downstreamBytes = 0;

    /// Sends `datagram` to the relay as if it came from the client.
    void inject(ByteView datagram) { socket_.send(relay_, datagram); }

    void update() {
        const double now = lockstep::realSeconds();
        Bytes datagram;
        for (UdpSocket::Address from; socket_.receive(from, datagram);) {
            if (from != relay_) client_ = from;
            (from == relay_ ? downstreamBytes : upstreamBytes) += std::ssize(datagram);
            if (dropIf && dropIf(datagram, from != relay_)) continue;
            (from == relay_ ? down_ : up_).send(datagram, now);
        }
        while (down_.receive(datagram, now)) socket_.send(client_, datagram);
        while (up_.receive(datagram, now)) {
            inject(datagram);
            if (onUpstream) onUpstream(datagram);
        }
    }

private:
    UdpSocket::Address bound_;
    UdpSocket socket_;
    UdpSocket::Address relay_;
    UdpSocket::Address client_;
    lockstep::LossyLink up_;
    lockstep::LossyLink down_;
};

} // namespace corvex::test
