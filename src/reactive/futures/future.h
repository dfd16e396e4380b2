#pragma once

#include "reactive/callbacks.h"
#include "reactive/futures/promise.h"

namespace qel::lib {
template <class... P>
struct Tpl;
}

namespace vrk {

template <class A = void>
class Future;

template <class T>
inline constexpr bool isFuture = false;
template <class A>
inline constexpr bool isFuture<Future<A>> = true;

/// How a future was made. One on a promise stays `ASync` after it completes.
enum class FutureType { Successful, Unfulfilled, ASync };
QEL_ENUM_NAMES(FutureType, Successful, Unfulfilled, ASync)

/// A value that is there, will arrive, or never will. Failure is a value too, as a rule the left of an `Either`.
/// Main thread only; callbacks run inside the call that registers them or the one that completes the promise.
///
/// A callback takes the value, or nothing. It cannot be withdrawn, so it must not capture a raw `this`; see
/// `onCompleteCancellable`. More operations are in future_exts.h and future_combinators.h.
template <class A>
class Future {
public:
    using Value = A;

    /// Completed with `A{}`.
    Future() : value_(A()) {}
    explicit Future(std::shared_ptr<IHeapFuture<A>> future) : heap_(std::move(future)) {}

    static Future successful(A value) { return Future(Option<A>(std::move(value))); }
    static Future unfulfilled() { return Future(Option<A>()); }

    /// A pending future; `promise` is set to its promise.
    static Future async(Promise<A>& promise) {
        auto future = std::make_shared<futures::FutureImpl<A>>();
        promise = Promise<A>(future);
        return Future(std::move(future));
    }

    /// A pending future. `body` is called now with its promise, and with the future too if it takes both.
    template <class F>
    static Future async(F&& body) {
        Promise<A> promise;
        const Future future = async(promise);
        if constexpr (std::is_invocable_v<F&, const Promise<A>&, const Future&>) {
            body(std::as_const(promise), future);
        } else {
            body(std::as_const(promise));
        }
        return future;
    }

    FutureType type() const {
        if (heap_) return FutureType::ASync;
        return value_ ? FutureType::Successful : FutureType::Unfulfilled;
    }
    bool isCompleted() const { return heap_ ? heap_->isCompleted() : value_.isSome(); }
    Option<A> value() const { return heap_ ? heap_->value() : value_; }
    /// Null unless the type is `ASync`.
    const std::shared_ptr<IHeapFuture<A>>& heapFuture() const { return heap_; }

    /// Calls `action` once the value is there, which may be now.
    template <class F>
    void onComplete(F action) const {
        auto callback = [action = std::move(action)](const A& value) mutable { (void)callbacks::call(action, value); };
        // Through copies: the callback may destroy or replace this future.
        if (const auto heap = heap_) {
            heap->onComplete(std::move(callback));
        } else if (const Option<A> value = value_) {
            callback(value.get());
        }
    }

    /// As `onComplete`, but silent once the result is ended. Tracked by its owner, the callback may capture `this`.
    template <class F>
    [[nodiscard]] SubscriptionPtr onCompleteCancellable(F action) const {
        const auto subscription = Subscription::a([] {});
        onComplete([subscription, action = std::move(action)](const A& value) mutable {
            if (subscription->isSubscribed()) callbacks::call(action, value);
        });
        return subscription;
    }

    /// Calls `action` now with the value as an option, and again when a missing value arrives.
    template <class F>
    void nowAndOnComplete(F action) const {
        const Future self = *this;
        const Option<A> current = value();
        action(current);
        if (current.isNone()) self.onComplete([action](const A& value) mutable { action(Option<A>(value)); });
    }

    template <class F>
    auto map(F mapper) const {
        using B = callbacks::Result<F, A>;
        if (!heap_)
            return value_ ? Future<B>::successful(callbacks::call(mapper, value_.get())) : Future<B>::unfulfilled();
        return then<B>([mapper](const A& a, const Promise<B>& p) mutable { p.complete(callbacks::call(mapper, a)); });
    }

    /// The value of the future that `mapper` makes of this one's.
    template <class F>
    auto flatMap(F mapper) const {
        using B = typename callbacks::Result<F, A>::Value;
        if (!heap_) return value_ ? Future<B>(callbacks::call(mapper, value_.get())) : Future<B>::unfulfilled();
        return then<B>(
            [mapper](const A& a, const Promise<B>& promise) mutable { callbacks::call(mapper, a).forwardTo(promise); });
    }

    /// Chains `mapper`, then combines both values with `joiner`.
    template <class F, class G>
    auto flatMap(F mapper, G joiner) const {
        return flatMap([mapper, joiner](const A& a) mutable {
            using B = typename callbacks::Result<F, A>::Value;
            return callbacks::call(mapper, a).map([joiner, a](const B& b) mutable { return joiner(a, b); });
        });
    }

    /// Never completes if the value fails `predicate`.
    template <class F>
    Future filter(F predicate) const {
        return collect([predicate](const A& a) mutable { return predicate(a) ? Option<A>(a) : Option<A>(); });
    }

    /// The value of the option that `collector` makes; never completes if that is empty.
    template <class F>
    auto collect(F collector) const {
        return flatMap([collector](const A& a) mutable {
            auto result = collector(a);
            using B = typename decltype(result)::Value;
            return result ? Future<B>::successful(std::move(result).get()) : Future<B>::unfulfilled();
        });
    }

    /// Combines both values once both are there. `mapper` may run twice; the first result counts.
    template <class B, class F>
    auto zip(const Future<B>& other, F mapper) const {
        using C = Held<std::invoke_result_t<F&, const A&, const B&>>;
        if (type() == FutureType::Unfulfilled || other.type() == FutureType::Unfulfilled)
            return Future<C>::unfulfilled();
        if (!heap_ && !other.heapFuture()) return Future<C>::successful(mapper(value_.get(), other.value().get()));

        return Future<C>::async([&](const Promise<C>& promise) {
            const auto attempt = [first = *this, other, mapper, promise]() mutable {
                if (!first.isCompleted() || !other.isCompleted()) return;
                promise.tryComplete(mapper(first.value().get(), other.value().get()));
            };
            onComplete(attempt);
            other.onComplete(attempt);
        });
    }

    /// Needs core/values/tpl.h.
    template <class B>
    Future<Tpl<A, B>> zip(const Future<B>& other) const {
        return zip(other, [](const A& a, const B& b) { return Tpl<A, B>{a, b}; });
    }

    /// Completes `promise` with the value once that is there.
    void forwardTo(const Promise<A>& promise) const {
        onComplete([promise](const A& value) { promise.complete(value); });
    }

    /// Futures compare by their value of the moment, so all that have none are equal.
    bool operator==(const Future& other) const { return value() == other.value(); }
    std::int32_t GetHashCode() const { return value().GetHashCode(); }

    std::string ToString() const {
        const std::string name = format("Future<{0}>", typeid(A));
        if (heap_) return format("{0}.ASync({1})", name, value());
        return value_ ? format("{0}.Successful({1})", name, value_.get()) : format("{0}.Unfulfilled", name);
    }

private:
    explicit Future(Option<A> value) : value_(std::move(value)) {}

    /// A pending future whose promise `step` gets together with this one's value.
    template <class B, class F>
    Future<B> then(F step) const {
        Promise<B> promise;
        const auto result = Future<B>::async(promise);
        onComplete([step = std::move(step), promise](const A& a) mutable { step(a, promise); });
        return result;
    }

    Option<A> value_;
    std::shared_ptr<IHeapFuture<A>> heap_;
};

/// Makers that take the value's type from their argument.
template <>
class Future<> {
public:
    template <class A>
    static Future<Held<A>> successful(A&& value) {
        return Future<Held<A>>::successful(std::forward<A>(value));
    }

    template <class A>
    static Future<A> async(Promise<A>& promise) {
        return Future<A>::async(promise);
    }
};

namespace IHeapFutureExts {

/// Views a promise's future, or a lazy value, as a `Future`.
template <class Heap>
auto asFuture(const std::shared_ptr<Heap>& future) {
    return Future<typename decltype(future->value())::Value>(future);
}

} // namespace IHeapFutureExts
} // namespace vrk
