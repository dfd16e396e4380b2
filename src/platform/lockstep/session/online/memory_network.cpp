/*
 * Joins an arbiter to simulated peers. Sending only queues a packet in a lossy link; advance()
 * moves the clock and carries due packets up, while answers wait in the down link until the peer
 * asks.
 */
#include "platform/lockstep/session/online/memory_network.h"

namespace lockstep {

MemoryNetwork::Peer::Peer(const MemoryNetwork& network, std::int32_t actor, std::uint32_t seed,
                          const LinkConditions& conditions)
    : network_(network), actor_(actor), up_(seed, conditions), down_(~seed, conditions) {}

void MemoryNetwork::Peer::setConditions(const LinkConditions& conditions) {
    up_.setConditions(conditions);
    down_.setConditions(conditions);
}

MemoryNetwork::MemoryNetwork(std::uint32_t seed, LinkConditions conditions, ArbiterSettings settings)
    : seed_(seed), conditions_(conditions), arbiter_(*this, settings) {}

MemoryNetwork::Peer& MemoryNetwork::connect() {
    const auto actor = static_cast<std::int32_t>(peers_.size() + 1);
    // The deque leaves earlier peers in place as it grows, so references handed out stay valid.
    // Seed 7 gives actor 2 the seed 7002.
    return peers_.emplace_back(*this, actor, seed_ * 1000 + static_cast<std::uint32_t>(actor), conditions_);
}

void MemoryNetwork::advance(double seconds) {
    now_ += seconds;
    Bytes packet;
    for (auto& peer : peers_) {
        while (peer.up_.receive(packet, now_)) arbiter_.receive(peer.actor(), packet, now_);
    }
    arbiter_.update(now_);
}

void MemoryNetwork::send(std::int32_t peer, ByteView packet) {
    peers_.at(static_cast<std::size_t>(peer - 1)).down_.send(packet, now_);
}

} // namespace lockstep
