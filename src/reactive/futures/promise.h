#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/functional/heap_future.h"
#include "reactive/base.h"

namespace vrk {

template <class A>
class Future;

namespace futures {

/// The listeners of a promise, apart from the value's type so that this is compiled once.
class Listeners {
public:
    using Listener = std::function<void(const void* value)>;
    /// Whether the callbacks behind two keys are equal.
    using Same = bool (*)(const void* key, const void* other);

    Listeners();
    ~Listeners();

    /// A callback added twice is two registrations. Unsubscribing either removes the first registration whose `key`
    /// is the same as its own, so that of X, Y, X with either X ended, Y runs and then X. Once notifying, nothing.
    /// All the keys of one `Listeners` are of one kind.
    SubscriptionPtr add(Listener listener, std::shared_ptr<const void> key, Same same);
    /// A registration of its own, which its subscription alone removes.
    SubscriptionPtr add(Listener listener);
    /// Calls them in order, once. One that throws skips the rest; unsubscribing meanwhile has no effect.
    void notify(const void* value);
    /// Nothing can complete the promise any more: releases the listeners, and keeps no later ones.
    void abandon();

private:
    struct Entry;
    /// Null once notified or abandoned. Shared so that subscriptions can refer to it weakly.
    std::shared_ptr<std::vector<Entry>> entries_;
};

/// What a pending future and its promise share.
template <class A>
class FutureImpl final : public IHeapFuture<A> {
public:
    bool isCompleted() const override { return value_.isSome(); }
    Option<A> value() const override { return value_; }
    bool valueOut(A& out) const override { return value_.valueOut(out); }
    std::string ToString() const { return format("{0}({1})", "FutureImpl", value_); }

    SubscriptionPtr onComplete(Delegate<void(const A&)> action) override {
        if (value_.isSome()) {
            action(value_.get());
            return Subscription::empty();
        }
        using Action = Delegate<void(const A&)>;
        auto key = std::make_shared<const Action>(action);
        return listeners_.add(
            [action = std::move(action)](const void* value) { action(*static_cast<const A*>(value)); }, std::move(key),
            [](const void* key, const void* other) {
                return *static_cast<const Action*>(key) == *static_cast<const Action*>(other);
            });
    }

    void complete(A value) {
        if (value_.isSome()) {
            fail<IllegalStateException>(
                "Trying to complete future with \"{0}\" but it is already completed with \"{1}\"", value, value_.get());
        }
        value_ = Option<A>(std::move(value));
        listeners_.notify(&value_.get());
    }

    void addProducer() { ++producers_; }
    void removeProducer() {
        if (--producers_ == 0) listeners_.abandon();
    }

private:
    Option<A> value_;
    Listeners listeners_;
    int producers_ = 0;
};

} // namespace futures

/// The completing side of a pending future, made by `Future::async`. Copies complete the same future. When the last
/// copy goes without completing it, the future stays pending and its callbacks are released. Main thread only.
template <class A>
class Promise {
public:
    /// Belongs to no future yet.
    Promise() = default;
    Promise(const Promise& other) : Promise(other.future_) {}
    Promise(Promise&&) noexcept = default;
    Promise& operator=(Promise other) noexcept {
        future_.swap(other.future_);
        return *this;
    }
    ~Promise() {
        if (future_) future_->removeProducer();
    }

    /// Stores the value and runs the callbacks in order; what one throws reaches the caller. Throws
    /// `IllegalStateException` if the future has its value already.
    void complete(A value) const { pinned()->complete(std::move(value)); }

    /// As `complete`, but false if the future has its value already.
    bool tryComplete(A value) const {
        const auto future = pinned();
        if (future->isCompleted()) return false;
        future->complete(std::move(value));
        return true;
    }

    bool operator==(const Promise&) const = default;
    std::int32_t GetHashCode() const { return hashOf(future_); }
    std::string ToString() const { return toText(future_); }

private:
    friend class Future<A>;
    using Impl = futures::FutureImpl<A>;

    explicit Promise(std::shared_ptr<Impl> future) : future_(std::move(future)) {
        if (future_) future_->addProducer();
    }

    /// A callback may destroy this promise.
    std::shared_ptr<Impl> pinned() const {
        if (!future_) fail<NullReferenceException>("The promise belongs to no future");
        return future_;
    }

    std::shared_ptr<Impl> future_;
};

} // namespace vrk
