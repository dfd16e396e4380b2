/*
 * Computes a value on first demand, keeps it, and tells listeners about it. `strict` runs the
 * initializer, stores the result, marks it completed, and then calls the waiting listeners and the
 * final callback. Listeners that come later are called at once. Waiting listeners sit in a vector
 * borrowed from a pool, which goes back after they have run.
 */
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "core/functional/heap_future.h"
#include "core/pools/pool.h"

namespace qel::lib {

/// A value computed at the first `strict`. It takes no lock: use it from one thread at a time.
template <class A>
class LazyVal : public IHeapFuture<A> {
public:
    using Value = A;

    virtual const A& strict() = 0;
};

template <class A>
using LazyValPtr = std::shared_ptr<LazyVal<A>>;

/// Must be owned by a `shared_ptr`; `Lazy::a` makes one.
template <class A>
class LazyValImpl final : public LazyVal<A>, public std::enable_shared_from_this<LazyValImpl<A>> {
public:
    using Listener = Delegate<void(const A&)>;

    explicit LazyValImpl(std::function<A()> initializer, Listener afterInitialization = {})
        : initializer_(std::move(initializer)), maybeAfterInitialization_(std::move(afterInitialization)) {}

    const A& strict() override {
        if (isCompleted_) return obj_;
        // The initializer or a listener may drop the last outside owner. This keeps the object
        // alive until `strict` returns.
        const auto pinned = this->weak_from_this().lock();
        // If the initializer throws, `isCompleted_` stays false and the next `strict` tries again.
        obj_ = initializer_();
        // Must be set before listeners run: one that calls `strict` or `onComplete` then gets the
        // stored value, and the list being walked does not grow.
        isCompleted_ = true;
        onValueComputed();
        return obj_;
    }

    bool isCompleted() const override { return isCompleted_; }
    Option<A> value() const override { return isCompleted_ ? Option<A>(obj_) : Option<A>(); }

    bool valueOut(A& a) const override {
        a = obj_;
        return isCompleted_;
    }

    SubscriptionPtr onComplete(Listener action) override {
        if (isCompleted_) {
            action(obj_);
            return Subscription::empty();
        }
        if (!holdsList()) listeners_ = listenerPool().Borrow();
        listeners_.push_back(action);
        // The weak reference keeps the subscription from prolonging the life of the lazy value;
        // unsubscribing after its end does nothing.
        return Subscription::a([weakSelf = this->weak_from_this(), action] {
            if (const auto self = weakSelf.lock()) self->withdraw(action);
        });
    }

private:
    using Listeners = std::vector<Listener>;

    static pools::Pool<Listeners>& listenerPool() {
        // One pool per A, never deleted, so that values completed late can still return their
        // lists. Clearing a vector keeps its capacity for the next borrower.
        static auto* const pool = new pools::Pool<Listeners>([] { return Listeners(); }, &Listeners::clear);
        return *pool;
    }

    // Capacity, not size, is the mark: a list whose listeners have all withdrawn is empty but
    // still has to be reused and returned.
    bool holdsList() const { return listeners_.capacity() != 0; }

    void withdraw(const Listener& action) {
        // Erasing now would invalidate the loop in `onValueComputed`, so a listener withdrawn by
        // an earlier one in the same round still runs.
        if (iterating_) return;
        const auto found = std::find(listeners_.begin(), listeners_.end(), action);
        // Takes out one match only: a delegate added twice and withdrawn once is still called
        // once.
        if (found != listeners_.end()) listeners_.erase(found);
    }

    void onValueComputed() {
        if (holdsList()) {
            iterating_ = true;
            for (const auto& listener : listeners_) listener(obj_);
            listenerPool().Release(std::exchange(listeners_, {}));
        }
        if (maybeAfterInitialization_) maybeAfterInitialization_(obj_);
    }

    // A must be default constructible. This initial value is what `valueOut` writes before
    // completion.
    A obj_{};
    bool isCompleted_ = false;
    bool iterating_ = false;
    std::function<A()> initializer_;
    Listener maybeAfterInitialization_;
    Listeners listeners_;
};

/// A lazy value that was known from the start.
template <class A>
class NotReallyLazyVal final : public LazyVal<A> {
public:
    explicit NotReallyLazyVal(A get) : strict_(std::move(get)) {}

    const A& strict() override { return strict_; }
    bool isCompleted() const override { return true; }
    Option<A> value() const override { return Option<A>(strict_); }

    bool valueOut(A& a) const override {
        a = strict_;
        return true;
    }

    SubscriptionPtr onComplete(Delegate<void(const A&)> action) override {
        action(strict_);
        return Subscription::empty();
    }

private:
    A strict_;
};

namespace Lazy {

/// `afterInitialization` runs after the listeners.
template <class Create, class A = std::decay_t<std::invoke_result_t<Create&>>>
LazyValPtr<A> a(Create create, std::type_identity_t<Delegate<void(const A&)>> afterInitialization = {}) {
    return std::make_shared<LazyValImpl<A>>(std::move(create), std::move(afterInitialization));
}

} // namespace Lazy

namespace LazyValExts {

/// Forcing the result forces `lazy`; forcing `lazy` leaves the result pending.
template <class A, class Mapper>
auto lazyMap(LazyValPtr<A> lazy, Mapper mapper) {
    // The result shares ownership of `lazy` and caches what `mapper` returns, so later reads do
    // not map again.
    return Lazy::a([lazy = std::move(lazy), mapper = std::move(mapper)] { return mapper(lazy->strict()); });
}

} // namespace LazyValExts

} // namespace qel::lib
