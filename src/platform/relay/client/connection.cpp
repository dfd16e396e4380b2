/*
 * Two queues, one for each direction, stand between the owner and the wire host, and the network
 * simulation delays or loses messages on the way into them. The owner's calls and the keeper
 * thread both drive the host, so they take turns under one lock. `flush` lets out what is due, and
 * `nextEvent` passes arrivals through the incoming queue and hands out one at a time.
 */
#include "platform/relay/client/connection.h"

#include <algorithm>

#include "platform/lockstep/session/online/real_time.h"

namespace corvex {

namespace {

/// How often the keeper looks whether the owner has serviced the connection; a keep-alive is due every quarter second.
constexpr std::chrono::milliseconds keeperPeriod{100};

} // namespace

Connection::Connection(const Endpoint& to, int timeoutMs, const NetworkSimulation& simulation)
    : host_(wire::Host::connect(to, timeoutMs)),
      simulation_(simulation),
      random_(std::random_device{}()),
      lastServiced_(std::chrono::steady_clock::now()),
      keeper_([this] { keep(); }) {}

Connection::~Connection() {
    {
        const std::scoped_lock locked(lock_);
        stopping_ = true;
    }
    wake_.notify_one();
    keeper_.join();
}

void Connection::keep() {
    std::unique_lock locked(lock_);
    // The wait gives false after each 100 ms without a stop, so the keeper steps in some 500 to
    // 600 ms after the owner last serviced the line.
    while (!wake_.wait_for(locked, keeperPeriod, [this] { return stopping_; })) {
        if (std::chrono::steady_clock::now() - lastServiced_ >= unservicedMs) host_->keepUp();
    }
}

void Connection::send(wire::Channel channel, Bytes message) {
    const std::scoped_lock locked(lock_);
    // Messages still queued when the simulation is switched off go first; a new one joins them, as
    // sending it directly would overtake them.
    if (!simulation_.enabled && outgoing_.empty()) return host_->send(0, channel, message);
    delay(outgoing_, {.channel = channel, .message = std::move(message)}, simulation_.outgoingLagMs);
}

void Connection::flush() {
    const std::scoped_lock locked(lock_);
    noteServiced();
    for (wire::HostEvent event; takeDue(outgoing_, event);) host_->send(0, event.channel, event.message);
    host_->flush();
}

bool Connection::nextEvent(wire::HostEvent& event) {
    const std::scoped_lock locked(lock_);
    noteServiced();
    if (takeDue(incoming_, event)) return true;
    host_->exchange();
    for (wire::HostEvent arrived; host_->nextEvent(arrived); arrived = {})
        delay(incoming_, std::move(arrived), simulation_.incomingLagMs);
    return takeDue(incoming_, event);
}

void Connection::close() {
    const std::scoped_lock locked(lock_);
    outgoing_.clear();
    incoming_.clear();
    host_->close(0, DisconnectCause::ClientLeft);
    host_->flush();
}

bool Connection::sayGoodbye() {
    const std::scoped_lock locked(lock_);
    noteServiced();
    host_->exchange();
    for (wire::HostEvent ignored; host_->nextEvent(ignored);) {
    }
    host_->flush();
    return host_->freeSlots() == 0;
}

void Connection::takeTraffic(TrafficStats& incoming, TrafficStats& outgoing) {
    const std::scoped_lock locked(lock_);
    host_->takeTraffic(incoming, outgoing);
}

void Connection::delay(std::deque<Delayed>& queue, wire::HostEvent event, int lagMs) {
    // A due time of 0 has already passed, yet the message keeps its place behind older ones.
    if (!simulation_.enabled) return queue.push_back({0, std::move(event)});

    const auto draw = [this](int low, int high) { return std::uniform_int_distribution(low, high)(random_); };
    if (event.channel != wire::Channel::Reliable && draw(0, 99) < simulation_.lossPercent) return;
    const int jitterMs = std::max(simulation_.jitterMs, 0);
    queue.push_back({lockstep::realSeconds() + (lagMs + draw(-jitterMs, jitterMs)) / 1000.0, std::move(event)});
}

bool Connection::takeDue(std::deque<Delayed>& queue, wire::HostEvent& event) {
    // Only the front counts: if it is due at 130 ms and the next at 90 ms, both wait until 130,
    // which keeps the order.
    if (queue.empty() || queue.front().due > lockstep::realSeconds()) return false;
    event = std::move(queue.front().event);
    queue.pop_front();
    return true;
}

} // namespace corvex
