#include "core/lifetime/subscription.h"

#include <utility>

#include "core/errors.h"

namespace qel::lib {

Subscription::Subscription(std::function<void()> onUnsubscribe) : onUnsubscribe_(std::move(onUnsubscribe)) {}

std::shared_ptr<Subscription> Subscription::a(std::function<void()> onUnsubscribe) {
    return std::make_shared<Subscription>(std::move(onUnsubscribe));
}

const std::shared_ptr<Subscription>& Subscription::empty() {
    static const auto* const ended = new std::shared_ptr<Subscription>(a(nullptr));
    return *ended;
}

bool Subscription::unsubscribe() {
    if (!onUnsubscribe_ || running_) return false;
    // The action may drop the last reference to this subscription.
    const auto pinned = weak_from_this().lock();
    running_ = true;
    try {
        onUnsubscribe_();
    } catch (...) {
        running_ = false;
        throw;
    }
    // What the action captured dies only after this subscription reads as ended.
    const auto spent = std::exchange(onUnsubscribe_, nullptr);
    running_ = false;
    return true;
}

namespace ISubscriptionExts {

void detail::unsubscribe(SubscriptionPtr sub) {
    if (!sub) throw NullReferenceException("A joined subscription is missing.");
    sub->unsubscribe();
}

std::shared_ptr<Subscription> andThen(SubscriptionPtr sub, std::function<void()> action) {
    return Subscription::a([sub = std::move(sub), action = std::move(action)] {
        detail::unsubscribe(sub);
        if (!action) throw NullReferenceException("The action after a subscription is missing.");
        action();
    });
}

std::shared_ptr<Subscription> join(SubscriptionPtr sub1, SubscriptionPtr sub2) {
    return andThen(std::move(sub1), [sub2 = std::move(sub2)] { detail::unsubscribe(sub2); });
}

std::shared_ptr<Subscription> join(SubscriptionPtr sub, std::vector<SubscriptionPtr> other) {
    return joinEnum(std::move(sub), std::move(other));
}

std::shared_ptr<Subscription> joinEnum(SubscriptionPtr sub, SharedSubscriptions others) {
    return join(std::move(sub), joinSubscriptions(std::move(others)));
}

std::shared_ptr<Subscription> joinSubscriptions(SharedSubscriptions subscriptions) {
    return Subscription::a([subscriptions = std::move(subscriptions)] {
        if (!subscriptions) throw NullReferenceException("The list of joined subscriptions is missing.");
        // By index, because unsubscribing may change the list.
        for (std::size_t i = 0; i < subscriptions->size(); ++i) detail::unsubscribe((*subscriptions)[i]);
    });
}

} // namespace ISubscriptionExts

} // namespace qel::lib
