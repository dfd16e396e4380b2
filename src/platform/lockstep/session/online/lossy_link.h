#pragma once

#include <map>
#include <random>

#include "platform/lockstep/stream/bytes.h"

namespace lockstep {

/// What one direction of a simulated connection does to packets.
struct LinkConditions {
    double delaySeconds = 0;
    /// Each packet is up to this much earlier or later, which also reorders them.
    double jitterSeconds = 0;
    /// Chances from 0 to 1.
    double loss = 0;
    double duplication = 0;
    /// The chance that a packet is held back by `heldBackSeconds` to `heldBackMostSeconds`, so that later ones
    /// overtake it.
    double reordering = 0;

    static constexpr double heldBackSeconds = 0.04;
    static constexpr double heldBackMostSeconds = 0.08;
};

/// One direction of a bad connection, in memory. The same seed gives the same fate to the same packets.
class LossyLink {
public:
    explicit LossyLink(std::uint32_t seed, LinkConditions conditions = {}) : random_(seed), conditions_(conditions) {}

    void setConditions(const LinkConditions& conditions) { conditions_ = conditions; }

    void send(ByteView packet, double now);
    /// Takes a packet that has arrived by `now`; false when there is none.
    bool receive(Bytes& packet, double now);

private:
    double draw();

    std::mt19937 random_;
    LinkConditions conditions_;
    std::multimap<double, Bytes> inFlight_;
};

} // namespace lockstep
