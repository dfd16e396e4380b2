#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <random>
#include <thread>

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

/// A client's line to one relay, with the network simulation in between. Its owner services it from one thread, but
/// a thread of its own keeps it up whenever the owner has not for `unservicedMs`, as through a long frame: it
/// acknowledges what arrives, keeps the line alive and sends what the host already holds, so that the relay does not
/// drop a player whose game is busy; it hands nothing on, and what the network simulation delays waits for the owner.
class Connection {
public:
    /// Well inside the silence limits of both sides, and a few frames even of a slow game.
    static constexpr std::chrono::milliseconds unservicedMs{500};

    /// `simulation` is read for each message. Throws `Exception` for a host that cannot be found.
    Connection(const Endpoint& to, int timeoutMs, const NetworkSimulation& simulation);
    /// Stops the keeper first.
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void send(wire::Channel channel, Bytes message);
    void flush();
    /// False when nothing has happened.
    bool nextEvent(wire::HostEvent& event);
    /// Says goodbye as a reliable message, which `sayGoodbye` repeats until the other side answers; what was still to
    /// be sent is dropped, and nothing more is heard.
    void close();
    /// After `close`: sends what is due; false once the goodbye was answered, or given up after the silence limit.
    bool sayGoodbye();
    void takeTraffic(TrafficStats& incoming, TrafficStats& outgoing);

private:
    struct Delayed {
        double due = 0;
        wire::HostEvent event;
    };

    void delay(std::deque<Delayed>& queue, wire::HostEvent event, int lagMs);
    static bool takeDue(std::deque<Delayed>& queue, wire::HostEvent& event);
    /// The owner's call; with `lock_` held.
    void noteServiced() { lastServiced_ = std::chrono::steady_clock::now(); }
    void keep();

    std::unique_ptr<wire::Host> host_;
    const NetworkSimulation& simulation_;
    std::minstd_rand random_;
    std::deque<Delayed> outgoing_;
    std::deque<Delayed> incoming_;

    /// Guards `host_` and what follows, between the owner and the keeper.
    std::mutex lock_;
    std::condition_variable wake_;
    std::chrono::steady_clock::time_point lastServiced_;
    bool stopping_ = false;
    std::thread keeper_;
};

} // namespace corvex
