#pragma once

#include <algorithm>
#include <functional>
#include <memory>

#include <arpa/inet.h>

#include "platform/lockstep/session/online/lossy_link.h"
#include "platform/lockstep/session/online/real_time.h"
#include "platform/relay/wire/udp_socket.h"

namespace corvex::test {

/// Stands between one client and the relay, and delays, reorders and loses their datagrams. Each socket of the client,
/// such as its connection and its pinger, reaches the relay from a socket of its own, as through a home router.
class LossyProxy {
public:
    /// Sees each datagram on its way to the relay.
    std::function<void(const Bytes&)> onUpstream;
    /// Picks datagrams to lose besides those that the line loses; told whether each is on its way to the relay.
    std::function<bool(const Bytes&, bool toRelay)> dropIf;

    /// Once the relay's host refuses a datagram, the client's end of the line refuses the client's from then on, as
    /// the relay's host would; else the refusals stop here, as a firewall that drops them does.
    bool passRefusals = false;

    /// Reaches the relay from `from`, which by default is any address.
    LossyProxy(const Endpoint& relay, std::uint32_t seed, lockstep::LinkConditions conditions,
               const UdpSocket::Address& from = {})
        : bound_(from),
          socket_(std::make_unique<UdpSocket>(from)),
          port_(socket_->port()),
          relay_(UdpSocket::Address::of(relay)),
          up_(seed, conditions),
          down_(~seed, conditions) {}

    Endpoint endpoint() const {
        if (bound_.ip == 0) return {"127.0.0.1", port_};
        return Endpoint::parse(UdpSocket::Address{bound_.ip, htons(port_)}.ToString()).get();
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

    /// Sends `datagram` to the relay as if it came from the client's socket that sent the last datagram through.
    void inject(ByteView datagram) { routes_.at(lastRoute_).upstream->send(relay_, datagram); }
    /// Sends `datagram` to the client's socket that sent the last datagram through, as if the relay sent it.
    void injectDown(ByteView datagram) {
        if (socket_) socket_->send(routes_.at(lastRoute_).client, datagram);
    }

    void update() {
        if (!socket_) return;
        const double now = lockstep::realSeconds();
        Bytes datagram;
        for (UdpSocket::Address from; socket_->receive(from, datagram);) {
            upstreamBytes += std::ssize(datagram);
            const auto route = routeOf(from);
            if (dropIf && dropIf(datagram, true)) continue;
            up_.send(tagged(route, datagram), now);
        }
        for (std::size_t route = 0; route < routes_.size(); ++route) {
            if (passRefusals && routes_[route].upstream->refused(relay_)) {
                socket_.reset();
                return;
            }
            for (UdpSocket::Address from; routes_[route].upstream->receive(from, datagram);) {
                if (from != relay_) continue;
                downstreamBytes += std::ssize(datagram);
                if (dropIf && dropIf(datagram, false)) continue;
                down_.send(tagged(route, datagram), now);
            }
        }
        while (down_.receive(datagram, now)) socket_->send(routes_.at(datagram[0]).client, untagged(datagram));
        while (up_.receive(datagram, now)) {
            lastRoute_ = datagram[0];
            const Bytes payload(untagged(datagram).begin(), untagged(datagram).end());
            inject(payload);
            if (onUpstream) onUpstream(payload);
        }
    }

private:
    struct Route {
        UdpSocket::Address client;
        std::unique_ptr<UdpSocket> upstream;
    };

    /// The line carries the route's number in front of each datagram.
    static Bytes tagged(std::size_t route, ByteView datagram) {
        Bytes carried{static_cast<std::uint8_t>(route)};
        carried.insert(carried.end(), datagram.begin(), datagram.end());
        return carried;
    }
    static ByteView untagged(const Bytes& carried) { return ByteView(carried).subspan(1); }

    std::size_t routeOf(const UdpSocket::Address& client) {
        const auto known = std::ranges::find(routes_, client, &Route::client);
        if (known != routes_.end()) return static_cast<std::size_t>(known - routes_.begin());
        if (routes_.size() > 255) throw Exception("The proxy has no route left.");
        routes_.push_back({client, std::make_unique<UdpSocket>(UdpSocket::Address{bound_.ip, 0})});
        routes_.back().upstream->keepRefusals();
        return routes_.size() - 1;
    }

    UdpSocket::Address bound_;
    /// None once closed.
    std::unique_ptr<UdpSocket> socket_;
    std::uint16_t port_;
    UdpSocket::Address relay_;
    std::vector<Route> routes_;
    std::size_t lastRoute_ = 0;
    lockstep::LossyLink up_;
    lockstep::LossyLink down_;
};

} // namespace corvex::test
