#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/lifetime/disposable_interface.h"

namespace qel::lib {

class ISubscription : public IDisposable<> {
public:
    /// Ends the registration; false when it had already ended.
    virtual bool unsubscribe() = 0;
};

using SubscriptionPtr = std::shared_ptr<ISubscription>;

/// Undoes a registration, once. It is no scope guard: dropping it does not unsubscribe.
class Subscription : public ISubscription, public std::enable_shared_from_this<Subscription> {
public:
    /// An empty action makes a subscription that has already ended.
    explicit Subscription(std::function<void()> onUnsubscribe);

    static std::shared_ptr<Subscription> a(std::function<void()> onUnsubscribe);

    /// The shared subscription that has already ended.
    static const std::shared_ptr<Subscription>& empty();

    /// Stays true while the action runs, and after an action that threw.
    bool isSubscribed() const { return static_cast<bool>(onUnsubscribe_); }

    /// A call from inside the action does nothing and returns false.
    bool unsubscribe() override;
    void Dispose() override { unsubscribe(); }

private:
    std::function<void()> onUnsubscribe_;
    bool running_ = false;
};

/// Joins subscriptions into one that ends them in the order given.
namespace ISubscriptionExts {

using SharedSubscriptions = std::shared_ptr<const std::vector<SubscriptionPtr>>;

std::shared_ptr<Subscription> andThen(SubscriptionPtr sub, std::function<void()> action);
std::shared_ptr<Subscription> join(SubscriptionPtr sub1, SubscriptionPtr sub2);
std::shared_ptr<Subscription> join(SubscriptionPtr sub, std::vector<SubscriptionPtr> other);

/// The list is read when the result is unsubscribed, so what was added meanwhile ends too.
std::shared_ptr<Subscription> joinEnum(SubscriptionPtr sub, SharedSubscriptions others);
std::shared_ptr<Subscription> joinSubscriptions(SharedSubscriptions subscriptions);

namespace detail {
void unsubscribe(SubscriptionPtr sub);
}

/// Keeps any range; a lazy one is produced when the result is unsubscribed.
template <class Range>
requires requires(const Range& range) { range.begin(); }
std::shared_ptr<Subscription> joinSubscriptions(Range subscriptions) {
    return Subscription::a([subscriptions = std::move(subscriptions)] {
        for (const auto& sub : subscriptions) detail::unsubscribe(sub);
    });
}

template <class Range>
requires requires(const Range& range) { range.begin(); }
std::shared_ptr<Subscription> joinEnum(SubscriptionPtr sub, Range others) {
    return join(std::move(sub), joinSubscriptions(std::move(others)));
}

} // namespace ISubscriptionExts

} // namespace qel::lib
