/*
 * Holds subscriptions for operators that have several sources or switch between them.
 * `Connections` owns what is added until `joined` takes it, and `InnerSubscription` numbers its
 * turns so that a late subscription is ended, not kept.
 */
#include "reactive/streams/connections.h"

#include "reactive/log/log.h"

namespace vrk::streams {

Connections::Connections() = default;

Connections::~Connections() {
    try {
        for (const auto& subscription : subscriptions_) subscription->unsubscribe();
    } catch (...) {
        Log::d().error(std::current_exception());
    }
}

void Connections::add(SubscriptionPtr subscription) { subscriptions_.push_back(std::move(subscription)); }

SubscriptionPtr Connections::joined() {
    // Emptying the list leaves the destructor nothing to end once the caller has the result.
    return ISubscriptionExts::joinSubscriptions(std::exchange(subscriptions_, {}));
}

struct InnerSubscription::State {
    SubscriptionPtr current;
    Turn turn = 0;
};

InnerSubscription::InnerSubscription() : state_(std::make_shared<State>()) {}

InnerSubscription::Turn InnerSubscription::end() const {
    // The turn advances before the old subscription ends, so if unsubscribing calls `end` again,
    // the turn returned here is already stale.
    const Turn turn = ++state_->turn;
    if (const auto ending = std::exchange(state_->current, nullptr)) ending->unsubscribe();
    return turn;
}

bool InnerSubscription::isCurrent(Turn turn) const { return turn == state_->turn; }

void InnerSubscription::keep(Turn turn, SubscriptionPtr subscription) const {
    if (isCurrent(turn)) {
        state_->current = std::move(subscription);
    } else {
        subscription->unsubscribe();
    }
}

SubscriptionPtr InnerSubscription::joinedAfter(SubscriptionPtr outer) const {
    return ISubscriptionExts::andThen(outer ? outer : Subscription::empty(), [inner = *this] { inner.end(); });
}

} // namespace vrk::streams
