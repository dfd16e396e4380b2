#pragma once

#include <deque>
#include <random>

#include "platform/relay/wire/host.h"

namespace corvex {

/// Makes a good connection behave like a bad one, for developers. Messages keep their order.
struct NetworkSimulation {
    bool enabled = false;
    /// A negative lag counts as none.
    int incomingLagMs = 100;
    int outgoingLagMs = 100;
    /// Each message is up to this much earlier or later.
    int jitterMs = 0;
    /// The share of unreliable messages lost in each direction.
    int lossPercent = 0;
};

/// A client's line to one relay, with the network simulation in between.
class Connection {
public:
    /// `simulation` is read for each message. Throws `Exception` for a host that cannot be found.
    Connection(const Endpoint& to, int timeoutMs, const NetworkSimulation& simulation);

    void send(wire::Channel channel, Bytes message);
    void flush();
    /// False when nothing has happened.
    bool nextEvent(wire::HostEvent& event);
    /// Says goodbye as a reliable message, which `sayGoodbye` repeats until the other side answers; what was still to
    /// be sent is dropped, and nothing more is heard.
    void close();
    /// After `close`: sends what is due; false once the goodbye was answered, or given up after the silence limit.
    bool sayGoodbye();
    void takeTraffic(TrafficStats& incoming, TrafficStats& outgoing) { host_->takeTraffic(incoming, outgoing); }

private:
    struct Delayed {
        double due = 0;
        wire::HostEvent event;
    };

    void delay(std::deque<Delayed>& queue, wire::HostEvent event, int lagMs);
    static bool takeDue(std::deque<Delayed>& queue, wire::HostEvent& event);

    std::unique_ptr<wire::Host> host_;
    const NetworkSimulation& simulation_;
    std::minstd_rand random_;
    std::deque<Delayed> outgoing_;
    std::deque<Delayed> incoming_;
};

} // namespace corvex
