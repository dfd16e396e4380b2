#pragma once

#include "platform/engine/loop/signal.h"
#include "reactive/trackers/disposable_tracker.h"
#include "reactive/values/rx_ref.h"
#include "toolkit/base.h"

/// The engine's signals as streams. A subscription may outlive the object that owns the signal.
namespace vrk::KestrumEventExts {

template <class... Args, class Listener>
SubscriptionPtr subscribe(Signal<Args...>& event, Listener listener) {
    // The signal holds the only strong reference, so the token dies with it.
    const auto token = std::make_shared<Unit>();
    const ListenerId id = event.add([token, listener](Args... args) mutable { listener(args...); });
    return Subscription::a([&event, id, alive = std::weak_ptr(token)] {
        if (!alive.expired()) event.remove(id);
    });
}

template <class... Args, class Listener>
SubscriptionPtr subscribe(Signal<Args...>& event, IDisposableTracker& tracker, Listener listener) {
    // Under the extension's own name, whoever calls it.
    constexpr CallerData site{"subscribe", "Assets/Vendor/VRKLib/core/Extensions/KestrumEventExts", 0};
    const SubscriptionPtr subscription = subscribe(event, std::move(listener));
    tracker.track(subscription, site);
    return subscription;
}

/// Listens only while it has subscribers. The signal must exist whenever it gains its first.
template <class A>
Observable<std::decay_t<A>> toObservable(Signal<A>& event) {
    return Observable<std::decay_t<A>>([&event](Emit<std::decay_t<A>> emit) { return subscribe(event, emit); });
}

template <class A>
RxVal<std::decay_t<A>> toRxVal(Signal<A>& event, IDisposableTracker& tracker, std::decay_t<A> initial) {
    const RxRef<std::decay_t<A>> cell(std::move(initial));
    subscribe(event, tracker, [cell](const auto& value) { cell.setValue(value); });
    return cell;
}

} // namespace vrk::KestrumEventExts
