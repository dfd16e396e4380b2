#pragma once

#include "reactive/trackers/disposable_tracker.h"

// Helpers for operators that follow more than one source.
namespace vrk::streams {

/// Gathers the subscriptions of one connection, and ends them if an exception leaves it half made.
class Connections {
public:
    Connections();
    Connections(const Connections&) = delete;
    Connections& operator=(const Connections&) = delete;
    ~Connections();

    void add(SubscriptionPtr subscription);
    /// One subscription that ends them all, in the order of adding.
    SubscriptionPtr joined();

private:
    std::vector<SubscriptionPtr> subscriptions_;
};

/// The subscription to the inner source of the moment. Copies share it.
class InnerSubscription {
public:
    using Turn = std::uint64_t;

    InnerSubscription();

    /// Ends the current subscription and opens the turn of the next.
    Turn end() const;
    /// False once `end` has been called again, as a handler may do while the next source is being subscribed.
    bool isCurrent(Turn turn) const;
    /// Keeps the subscription, or ends it at once if its turn is over.
    void keep(Turn turn, SubscriptionPtr subscription) const;

    /// Ends `outer`, if given, and then whichever inner subscription is current.
    SubscriptionPtr joinedAfter(SubscriptionPtr outer = nullptr) const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace vrk::streams
