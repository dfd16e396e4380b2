#pragma once

#include "platform/lockstep/session/online/arbiter.h"
#include "platform/lockstep/session/online/lossy_link.h"

namespace lockstep {

/// An arbiter and its peers in one process, on a clock that only `advance` moves: online play without sockets.
class MemoryNetwork final : private IArbiterTransport {
public:
    /// One end of a connection to the arbiter; hand it to a session as its communicator.
    class Peer final : public ICommunicator {
    public:
        Peer(const MemoryNetwork& network, std::int32_t actor, std::uint32_t seed, const LinkConditions& conditions);

        std::int32_t actor() const { return actor_; }
        /// For both directions.
        void setConditions(const LinkConditions& conditions);

        void send(ByteView packet) override { up_.send(packet, now()); }
        bool receive(Bytes& packet) override { return down_.receive(packet, now()); }
        double now() const override { return network_.now_; }

    private:
        friend MemoryNetwork;

        const MemoryNetwork& network_;
        std::int32_t actor_;
        LossyLink up_;
        LossyLink down_;
    };

    /// `conditions` hold for each direction of each connection.
    MemoryNetwork(std::uint32_t seed, LinkConditions conditions, ArbiterSettings settings = {});

    /// A new connection, which lives as long as the network. Actor numbers count from 1.
    Peer& connect();
    /// Moves the clock, delivers what has reached the arbiter and lets it work.
    void advance(double seconds);

    Arbiter& arbiter() { return arbiter_; }

private:
    void send(std::int32_t peer, ByteView packet) override;

    std::uint32_t seed_;
    LinkConditions conditions_;
    double now_ = 0;
    std::deque<Peer> peers_;
    Arbiter arbiter_;
};

} // namespace lockstep
