#pragma once

#include "reactive/callbacks.h"
#include "reactive/streams/stream_core.h"

namespace vrk {

template <class A = void>
class Observable;

/// Makes a derived stream dispatch an event. It does not keep the stream alive, and does nothing once that is gone.
template <class A>
class Emit {
public:
    Emit() = default;
    explicit Emit(const std::shared_ptr<streams::StreamCore>& stream) : stream_(stream) {}

    void operator()(A event) const {
        if (const auto stream = stream_.lock()) static_cast<streams::Stream<A>&>(*stream).submit(std::move(event));
    }

private:
    std::weak_ptr<streams::StreamCore> stream_;
};

/// Connects to a source so that its events reach the `Emit`, and returns what ends the connection.
template <class F, class A>
concept SubscribeToSource = std::is_invocable_r_v<SubscriptionPtr, F&, Emit<A>>;

namespace streams {

template <class A, class F>
struct Handler final : Subscriber {
    explicit Handler(F f) : f(std::move(f)) {}
    void onEvent(const void* event) override { (void)callbacks::call(f, *static_cast<const A*>(event)); }

    F f;
};

/// Holds its own subscription, and so stays subscribed until that is ended.
template <class A, class F>
struct SubscriptionAwareHandler final : Subscriber {
    explicit SubscriptionAwareHandler(F f) : f(std::move(f)) {}
    void onEvent(const void* event) override { f(*static_cast<const A*>(event), subscription); }

    F f;
    SubscriptionPtr subscription;
};

template <class A, class F>
struct ConnectorOf final : Connector {
    explicit ConnectorOf(F f) : f(std::move(f)) {}
    SubscriptionPtr connect(const std::shared_ptr<StreamCore>& stream) override { return f(Emit<A>(stream)); }

    F f;
};

/// What every stream handle has, whatever its events. Handles are never null, and compare by identity.
class StreamHandle {
public:
    StreamHandle(const StreamHandle&) noexcept;
    StreamHandle& operator=(const StreamHandle&) noexcept;
    ~StreamHandle();

    int subscribers() const { return core_->subscribers(); }

    const void* identity() const { return core_.get(); }
    bool operator==(const StreamHandle&) const = default;
    std::int32_t GetHashCode() const { return hashOf(identity()); }
    std::string ToString() const { return core_->text(); }

protected:
    /// Takes a stream made with `new`.
    explicit StreamHandle(StreamCore* core);

    std::shared_ptr<StreamCore> core_;
};

} // namespace streams

/// A stream of events, as a cheap handle: copies name the same stream. Main thread only.
///
/// A handler takes the event, or nothing. While it runs it may subscribe, unsubscribe, push or destroy its owner; if
/// it throws, that is logged and it is unsubscribed. More operators are in observable_ops.h.
template <class A>
class [[nodiscard]] Observable : public streams::StreamHandle {
public:
    using Event = A;

    /// The stream that never emits.
    Observable() : Observable(empty()) {}

    /// A derived stream: `subscribeFn` is called when it gains its first subscriber, and its result is ended when the
    /// last one leaves.
    template <class F>
    requires(!std::is_base_of_v<StreamHandle, F> && SubscribeToSource<F, A>) explicit Observable(F subscribeFn)
        : StreamHandle(new streams::Stream<A>) {
        core_->connectLazily(new streams::ConnectorOf<A, F>(std::move(subscribeFn)));
    }

    static const Observable& empty() {
        static const auto& shared = *new Observable(new streams::Stream<A>);
        return shared;
    }

    /// Calls `onEvent` until the subscription or `tracker` ends. A reactive value calls it at once, too. A handler of
    /// two parameters also gets its own subscription.
    template <class F>
    SubscriptionPtr subscribe(IDisposableTracker& tracker, F onEvent, CallerData caller = CallerData::here()) const {
        if constexpr (std::is_invocable_v<F&, const A&, const SubscriptionPtr&>) {
            auto* handler = new streams::SubscriptionAwareHandler<A, F>(std::move(onEvent));
            return core_->subscribe(tracker, handler, &handler->subscription, Greeting::Yes, caller);
        } else {
            return add(tracker, std::move(onEvent), nullptr, Greeting::Yes, caller);
        }
    }

    /// Fills `subscription` before the handler can run.
    template <class F>
    void subscribe(IDisposableTracker& tracker, F onEvent, SubscriptionPtr& subscription,
                   CallerData caller = CallerData::here()) const {
        add(tracker, std::move(onEvent), &subscription, Greeting::Yes, caller);
    }

    /// The subscription has ended by the time `onEvent` runs.
    template <class F>
    SubscriptionPtr subscribeForOneEvent(IDisposableTracker& tracker, F onEvent,
                                         CallerData caller = CallerData::here()) const {
        auto once = [onEvent = std::move(onEvent)](const A& event, const SubscriptionPtr& subscription) mutable {
            subscription->unsubscribe();
            callbacks::call(onEvent, event);
        };
        return subscribe(tracker, std::move(once), caller);
    }

    /// Ends what `subscription` (a `SubscriptionPtr` or `DisposablePtr`) holds and puts the new one there. No tracker
    /// holds it: the caller ends the last one.
    template <class Pointer, class F>
    void subscribeLast(Pointer& subscription, F onChange, CallerData caller = CallerData::here()) const {
        if (const Pointer previous = subscription) previous->Dispose();
        subscription = subscribe(NoOpDisposableTracker::instance(), std::move(onChange), caller);
    }

    /// The same stream, without the means to push or the operators of a value.
    Observable asObservable() const { return *this; }

    template <class F>
    auto map(F mapper) const {
        using B = callbacks::Result<F, A>;
        return derive<B>(streams::operatorSite("map", 135), [mapper](const A& event, const Emit<B>& emit) mutable {
            emit(callbacks::call(mapper, event));
        });
    }

    template <class F>
    Observable filter(F predicate) const {
        return derive<A>(streams::operatorSite("filter", 250),
                         [predicate](const A& event, const Emit<A>& emit) mutable {
                             if (callbacks::call(predicate, event)) emit(event);
                         });
    }

    /// The values of the options that `collector` makes.
    template <class F>
    auto collect(F collector) const {
        using B = typename callbacks::Result<F, A>::Value;
        return derive<B>(streams::operatorSite("collect", 456),
                         [collector](const A& event, const Emit<B>& emit) mutable {
                             if (auto result = callbacks::call(collector, event)) emit(std::move(result).get());
                         });
    }

    template <class U = Unit>
    Observable<U> discardValue() const {
        return derive<U>(streams::operatorSite("discardValue", 448), [](const A&, const Emit<U>& emit) { emit(U()); });
    }

    /// The stream of what `step(event, emit)` emits. Each connection works on a fresh copy of `step`.
    template <class B, class F>
    Observable<B> derive(const CallerData& site, F step) const {
        return Observable<B>([source = *this, site, step = std::move(step)](Emit<B> emit) {
            auto onEvent = [step = step, emit = std::move(emit)](const A& event) mutable { step(event, emit); };
            return source.subscribe(NoOpDisposableTracker::instance(), std::move(onEvent), site);
        });
    }

protected:
    using Greeting = streams::StreamCore::Greeting;

    explicit Observable(streams::Stream<A>* stream) : StreamHandle(stream) {}

    template <class F>
    SubscriptionPtr add(IDisposableTracker& tracker, F onEvent, SubscriptionPtr* slot, Greeting greeting,
                        const CallerData& caller) const {
        return core_->subscribe(tracker, new streams::Handler<A, F>(std::move(onEvent)), slot, greeting, caller);
    }
};

template <class A>
using IRxObservable = Observable<A>;

} // namespace vrk
