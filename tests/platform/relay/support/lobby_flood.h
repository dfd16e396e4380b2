#pragma once

#include <atomic>
#include <deque>
#include <memory>
#include <thread>
#include <vector>

#include "core/text/format.h"
#include "platform/relay/support/lossy_proxy.h"
#include "platform/relay/wire/host.h"
#include "platform/relay/wire/messages.h"

namespace corvex::test {

/// Outsiders with no ticket and no account, who say hello and then sit in a relay's lobby for as long as it keeps them:
/// from each of `addresses` loopback addresses of their own (127.0.`subnet`.1 and on), through a perfect line bound
/// to it. Each address keeps `each` of them there, opening a new connection for every one that goes, a few handshakes
/// at a time, as one that the relay lets go of comes straight back.
class LobbyFlood {
public:
    LobbyFlood(const Endpoint& relay, int addresses, int each, int subnet = 2) : relay_(relay), each_(each) {
        for (int address = 0; address < addresses; ++address)
            addresses_.push_back({UdpSocket::Address::of({format("127.0.{0}.{1}", subnet, address + 1), 0})});
    }

    /// Services every line and connection, and opens new ones.
    void update() {
        for (auto& address : addresses_) {
            for (auto& line : address.lines) line.update();
            std::size_t asking = 0;
            for (auto& outsider : address.outsiders) {
                serve(outsider);
                asking += !outsider.greeted && !outsider.gone;
            }
            std::erase_if(address.outsiders, [](const Outsider& outsider) { return outsider.gone; });
            // No more handshakes at once than the relay lets one address wait without a hello.
            while (int(address.outsiders.size()) < each_ && asking < maxAsking) {
                // A line carries 256 connections in all, so that each new batch takes a new one.
                if (address.opened++ % connectionsALine == 0)
                    address.lines.emplace_back(relay_, std::uint32_t(address.opened), lockstep::LinkConditions{},
                                               address.from);
                address.outsiders.push_back({wire::Host::connect(address.lines.back().endpoint(), 10'000)});
                ++asking;
            }
        }
    }

    /// Hellos that the relay answered, and of those the outsiders that it let go since.
    int greeted() const { return greeted_; }
    int letGo() const { return letGo_; }
    /// Outsiders that the relay turned away as their hello came.
    int turnedAway() const { return turnedAway_; }

private:
    static constexpr std::size_t maxAsking = 4;
    static constexpr int connectionsALine = 250;

    struct Outsider {
        std::unique_ptr<wire::Host> host;
        bool greeted = false;
        bool gone = false;
    };
    struct Address {
        UdpSocket::Address from;
        std::deque<LossyProxy> lines;
        std::vector<Outsider> outsiders;
        int opened = 0;
    };

    void serve(Outsider& outsider) {
        outsider.host->exchange();
        for (wire::HostEvent event; outsider.host->nextEvent(event);) {
            if (event.kind == wire::HostEvent::Kind::Connected) {
                outsider.host->send(0, wire::Channel::Reliable,
                                    wire::encode(wire::Hello{"stravelle", "1.0", "outsider"}));
            } else if (event.kind == wire::HostEvent::Kind::Message &&
                       wire::BitStream::reader(event.message).read<wire::Type>() == wire::Type::LobbyJoined) {
                outsider.greeted = true;
                ++greeted_;
            } else if (event.kind == wire::HostEvent::Kind::Disconnected) {
                outsider.gone = true;
                (outsider.greeted ? letGo_ : turnedAway_) += 1;
            }
        }
        outsider.host->flush();
    }

    Endpoint relay_;
    int each_;
    std::deque<Address> addresses_;
    int greeted_ = 0;
    int letGo_ = 0;
    int turnedAway_ = 0;
};

/// Outsiders with no ticket, one connection from each of many loopback addresses, straight from the address without
/// a line between: each says hello and sits in the lobby for as long as the relay keeps it, and is opened again the
/// moment that the relay lets it go, or leaves its handshake unanswered for two seconds. On a thread of their own,
/// until they go or `seconds` have passed. Given a request for a room, each sends it as it enters the lobby and again
/// every `askSeconds` while it is there, as a player shows its ticket.
class AddressCrowd {
public:
    static constexpr double askSeconds = 2;

    AddressCrowd(const Endpoint& relay, std::vector<UdpSocket::Address> addresses, double seconds,
                 Option<wire::JoinRoom> ask = None)
        : thread_([this, relay, addresses = std::move(addresses), seconds,
                   ask = std::move(ask)](const std::stop_token& stop) { run(stop, relay, addresses, seconds, ask); }) {}

    /// Hellos that the relay answered, and of those the outsiders that it let go since.
    int greeted() const { return greeted_; }
    int letGo() const { return letGo_; }

private:
    static constexpr double patienceSeconds = 2;

    struct Outsider {
        std::unique_ptr<wire::Host> host;
        double openedAt = 0;
        bool greeted = false;
        bool seated = false;
        double askedAt = 0;
    };

    void run(const std::stop_token& stop, const Endpoint& relay, const std::vector<UdpSocket::Address>& addresses,
             double seconds, const Option<wire::JoinRoom>& ask) {
        const auto hello = wire::encode(wire::Hello{"stravelle", "1.0", "outsider"});
        const auto request = ask.isSome() ? wire::encode(ask.get()) : Bytes();
        std::vector<Outsider> outsiders(addresses.size());
        for (const double end = lockstep::realSeconds() + seconds;
             !stop.stop_requested() && lockstep::realSeconds() < end;) {
            for (std::size_t at = 0; at < outsiders.size(); ++at) {
                auto& outsider = outsiders[at];
                const double now = lockstep::realSeconds();
                if (outsider.host && !outsider.greeted && now - outsider.openedAt > patienceSeconds)
                    outsider.host.reset();
                if (!outsider.host) outsider = {wire::Host::connect(relay, 10'000, addresses[at]), now};
                outsider.host->exchange();
                bool gone = false;
                for (wire::HostEvent event; outsider.host->nextEvent(event);) {
                    if (event.kind == wire::HostEvent::Kind::Connected) {
                        outsider.host->send(0, wire::Channel::Reliable, hello);
                    } else if (event.kind == wire::HostEvent::Kind::Message) {
                        const auto type = wire::BitStream::reader(event.message).read<wire::Type>();
                        if (type == wire::Type::LobbyJoined) {
                            outsider.greeted = true;
                            ++greeted_;
                        }
                        outsider.seated = outsider.seated || type == wire::Type::RoomJoined;
                    } else if (event.kind == wire::HostEvent::Kind::Disconnected) {
                        gone = true;
                    }
                }
                if (gone) {
                    letGo_ += outsider.greeted;
                    outsider.host.reset();
                    continue;
                }
                if (outsider.greeted && !outsider.seated && !request.empty() && now - outsider.askedAt >= askSeconds) {
                    outsider.host->send(0, wire::Channel::Reliable, request);
                    outsider.askedAt = now;
                }
                outsider.host->flush();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    std::atomic<int> greeted_ = 0;
    std::atomic<int> letGo_ = 0;
    std::jthread thread_;
};

} // namespace corvex::test
