#pragma once

#include <functional>

#include "core/values/tpl.h"
#include "reactive/streams/observable.h"

namespace vrk {

/// Streams that are not derived from another stream.
template <>
class Observable<> {
public:
    template <class A>
    static Observable<A> empty() {
        return Observable<A>::empty();
    }

    /// Calls `registerCallback` with an `Emit<A>` when the first subscriber arrives, and `unregisterCallback` when the
    /// last one leaves.
    template <class A, class Register, class Unregister>
    static Observable<A> fromEvent(Register registerCallback, Unregister unregisterCallback) {
        return Observable<A>([=](Emit<A> emit) mutable {
            registerCallback(std::move(emit));
            return Subscription::a(unregisterCallback);
        });
    }

    /// Calls `creator` now with a function that pushes into the stream; a push before the first subscriber is lost.
    /// It returns a `Tpl` of a value for the caller and a subscription, ended when the last subscriber first leaves.
    template <class A, class F>
    static auto a(F creator) {
        const auto latest = std::make_shared<Emit<A>>();
        const auto created = creator(std::function<void(A)>([latest](A event) { (*latest)(std::move(event)); }));
        const Observable<A> observable([latest, subscription = SubscriptionPtr(created._2)](Emit<A> emit) {
            *latest = std::move(emit);
            return subscription;
        });
        return Tpl<Held<decltype(created._1)>, Observable<A>>{created._1, observable};
    }
};

} // namespace vrk
