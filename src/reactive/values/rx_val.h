#pragma once

#include <functional>

#include "reactive/streams/connections.h"
#include "reactive/streams/observable.h"

namespace vrk {

template <class A = void>
class RxVal;

namespace streams {

/// The place under which an operator on values subscribes to its source, as error reports name it.
constexpr CallerData valueOperatorSite(const char* name, int line) {
    return {name, "Assets/Vendor/VRKLib/core/Reactive/RxValOps", line};
}

template <class A>
class ValueStream final : public Stream<A> {
public:
    using AreEqual = std::function<bool(const A& current, const A& next)>;

    /// `kind` is the name in the text form.
    ValueStream(const char* kind, A value, AreEqual areEqual)
        : kind_(kind), value_(std::move(value)), areEqual_(std::move(areEqual)) {}

    const A& value() const { return value_; }

    template <class T>
    void compareAndSet(T&& next) {
        if (areEqual_(value_, next)) return;
        // The old value is released last: its destructor may read or write this one.
        [[maybe_unused]] const A previous = std::exchange(value_, std::forward<T>(next));
        this->submit(value_);
    }

    std::string text() const override { return format("{0}({1})", kind_, value_); }

private:
    void greet(Subscriber& subscriber) override {
        const A current = value_;
        subscriber.onEvent(&current);
    }

    const char* kind_;
    A value_;
    AreEqual areEqual_;
};

} // namespace streams

/// A value that can be read at any time and followed as a stream; a cheap handle, like `Observable`. `subscribe`
/// calls the handler at once with the current value, and then with each change.
///
/// A derived value follows its sources from its making for as long as a handle, a subscriber or another derived value
/// holds it. More operators are in rx_val_ops.h.
template <class A>
class [[nodiscard]] RxVal : public Observable<A> {
public:
    using Value = A;
    using AreEqual = typename streams::ValueStream<A>::AreEqual;

    /// Writes a derived value. It does not keep the value alive, and does nothing once that is gone.
    class SetValue {
    public:
        explicit SetValue(const std::shared_ptr<streams::StreamCore>& stream) : stream_(stream) {}

        void operator()(const A& value) const {
            if (const auto stream = stream_.lock()) static_cast<streams::ValueStream<A>&>(*stream).compareAndSet(value);
        }

    private:
        std::weak_ptr<streams::StreamCore> stream_;
    };

    /// The shared constant `A{}`.
    RxVal() : RxVal(defaultConstant()) {}

    /// A derived value: `subscribeToSource` is called now with its setter, and its result is ended with the value.
    template <std::invocable<SetValue> F>
    RxVal(A initialValue, F&& subscribeToSource, AreEqual areEqual = equals<A>)
        : RxVal(new streams::ValueStream<A>("RxVal", std::move(initialValue), std::move(areEqual))) {
        this->core_->stayConnected(subscribeToSource(SetValue(this->core_)));
    }

    /// A value that never changes and keeps no subscribers.
    static RxVal constant(A value) {
        const RxVal result(new streams::ValueStream<A>("RxVal", std::move(value), nullptr));
        result.core_->makeConstant();
        return result;
    }

    /// Valid until the value next changes.
    const A& value() const { return stream().value(); }

    /// Like `subscribe`, but the handler first runs at the next change.
    template <class F>
    SubscriptionPtr subscribeWithoutEmit(IDisposableTracker& tracker, F onEvent,
                                         CallerData caller = CallerData::here()) const {
        return this->add(tracker, std::move(onEvent), nullptr, streams::StreamCore::Greeting::No, caller);
    }

    template <class F>
    auto map(F mapper) const {
        using B = callbacks::Result<F, A>;
        return RxVal<B>(callbacks::call(mapper, value()), [&](typename RxVal<B>::SetValue set) {
            return follow([mapper, set](const A& a) mutable { set(callbacks::call(mapper, a)); }, "map", 15);
        });
    }

    /// Follows the value that `mapper` picks, and switches at every change of this one.
    template <class F>
    auto flatMap(F mapper) const {
        using B = typename callbacks::Result<F, A>::Value;
        const RxVal<B> first = callbacks::call(mapper, value());
        return RxVal<B>(first.value(), [&](typename RxVal<B>::SetValue set) {
            const streams::InnerSubscription inner;
            inner.keep(inner.end(), first.follow(set, "flatMap", 37));
            auto onChange = [mapper, set, inner](const A& a) mutable {
                const auto turn = inner.end();
                const RxVal<B> next = callbacks::call(mapper, a);
                set(next.value());
                if (inner.isCurrent(turn)) inner.keep(turn, next.follow(set, "flatMap", 45));
            };
            return inner.joinedAfter(follow(std::move(onChange), "flatMap", 39));
        });
    }

    /// The value while it passes, and else `onFiltered`: a value, or a function that is asked each time.
    template <class Predicate, class Fallback>
    RxVal filter(Predicate predicate, Fallback onFiltered) const {
        return map([predicate, onFiltered](const A& a) mutable -> A {
            if (predicate(a)) return a;
            if constexpr (std::is_invocable_r_v<A, Fallback&>) {
                return onFiltered();
            } else {
                return onFiltered;
            }
        });
    }

    /// For operators: an untracked subscription to the changes, reported under the operator's name.
    template <class F>
    SubscriptionPtr follow(F onChange, const char* name, int line) const {
        return subscribeWithoutEmit(NoOpDisposableTracker::instance(), std::move(onChange),
                                    streams::valueOperatorSite(name, line));
    }

protected:
    explicit RxVal(streams::ValueStream<A>* stream) : Observable<A>(stream) {}

    streams::ValueStream<A>& stream() const { return static_cast<streams::ValueStream<A>&>(*this->core_); }

private:
    static const RxVal& defaultConstant() {
        static const auto& shared = *new RxVal(constant(A()));
        return shared;
    }
};

template <class A>
using IRxVal = RxVal<A>;

template <>
class RxVal<> {
public:
    /// A new constant.
    template <class A>
    static RxVal<Held<A>> a(A&& value) {
        return RxVal<Held<A>>::constant(std::forward<A>(value));
    }

    /// The one constant of that value, kept for the life of the process. For types with few values.
    template <class A>
    static RxVal<A> cached(const A& value) {
        static auto& staticCache = *new std::vector<RxVal<A>>;
        for (const RxVal<A>& constant : staticCache) {
            if (equals(constant.value(), value)) return constant;
        }
        return staticCache.emplace_back(a(value));
    }
};

} // namespace vrk
