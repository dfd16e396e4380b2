#pragma once

#include "core/values/tpl.h"
#include "reactive/futures/future.h"
#include "reactive/streams/connections.h"
#include "reactive/streams/observable.h"
#include "reactive/streams/with_last_first.h"

// The stream operators that are not members of `Observable`. Each result follows its sources only while it has
// subscribers, and starts afresh when it gains one again.
namespace vrk {
namespace streams {

struct DefaultEquality {
    template <class A>
    bool operator()(const A& a, const A& b) const {
        return equals(a, b);
    }
};

/// Calls `onChange(emit, previous, current)` for the first event and each that differs from the one just before.
template <class B, class A, class AreEqual, class F>
Observable<B> changesBase(const Observable<A>& source, AreEqual areEqual, F onChange) {
    auto step = [areEqual, onChange, lastValue = Option<A>()](const A& current, const Emit<B>& emit) mutable {
        if (lastValue.isNone() || !areEqual(lastValue.get(), current)) onChange(emit, lastValue, current);
        lastValue = Option<A>(current);
    };
    return source.template derive<B>(operatorSite("changesBase", 707), std::move(step));
}

/// Subscribes an operator's handler to one of its sources.
template <class A, class F>
SubscriptionPtr follow(const Observable<A>& source, F onEvent, const char* name, int line) {
    return source.subscribe(NoOpDisposableTracker::instance(), std::move(onEvent), operatorSite(name, line));
}

template <class F, std::size_t... index, class... As>
auto zipStreams(F zipper, std::index_sequence<index...>, const Observable<As>&... sources) {
    static_assert(sizeof...(As) >= 2 && sizeof...(As) <= 6);
    static constexpr int firstLines[] = {308, 332, 360, 391, 425};
    using R = Held<std::invoke_result_t<F&, const As&...>>;

    return Observable<R>([zipper, sources...](const Emit<R>& emit) {
        const auto slots = std::make_shared<std::tuple<Option<As>...>>();
        const auto notify = [zipper, slots, emit] {
            if ((std::get<index>(*slots).isSome() && ...)) emit(zipper(std::get<index>(*slots).get()...));
        };
        const auto filling = [&]<class A>(Option<A>& slot) {
            return [&slot, notify](const A& event) {
                slot = Option<A>(event);
                notify();
            };
        };
        Connections connections;
        (connections.add(
             streams::follow(sources, filling(std::get<index>(*slots)), "zip", firstLines[sizeof...(As) - 2] + index)),
         ...);
        return connections.joined();
    });
}

} // namespace streams

namespace ObservableOps {

/// Drops the first `count` events of each connection.
template <class A>
Observable<A> skip(const Observable<A>& source, std::uint32_t count) {
    auto step = [left = count](const A& event, const Emit<A>& emit) mutable {
        if (left == 0) return emit(event);
        --left;
    };
    return source.template derive<A>(streams::operatorSite("skip", 271), step);
}

/// Emits what `mapper` makes of each event: every element of a collection, the value of a future once it is there,
/// or the events of a stream until the next event switches to another.
template <class A, class F>
auto flatMap(const Observable<A>& source, F mapper) {
    using Mapped = callbacks::Result<F, A>;
    if constexpr (std::is_base_of_v<streams::StreamHandle, Mapped>) {
        using B = typename Mapped::Event;
        return Observable<B>([source, mapper](const Emit<B>& emit) {
            const streams::InnerSubscription inner;
            auto onEvent = [mapper = mapper, emit, inner](const A& event) mutable {
                const auto turn = inner.end();
                inner.keep(turn, streams::follow(callbacks::call(mapper, event), emit, "flatMap", 163));
            };
            return inner.joinedAfter(streams::follow(source, std::move(onEvent), "flatMap", 166));
        });
    } else if constexpr (isFuture<Mapped>) {
        using B = typename Mapped::Value;
        auto step = [mapper](const A& event, const Emit<B>& emit) mutable {
            callbacks::call(mapper, event).onComplete(emit);
        };
        return source.template derive<B>(streams::operatorSite("flatMap", 178), std::move(step));
    } else {
        using B = Held<decltype(*std::declval<const Mapped&>().begin())>;
        auto step = [mapper](const A& event, const Emit<B>& emit) mutable {
            for (const Mapped elements = callbacks::call(mapper, event); const auto& element : elements) emit(element);
        };
        return source.template derive<B>(streams::operatorSite("flatMap", 146), std::move(step));
    }
}

/// The events of the future's stream, from the moment it is there.
template <std::derived_from<streams::StreamHandle> Stream>
Observable<typename Stream::Event> extract(const Future<Stream>& future) {
    using A = typename Stream::Event;
    struct Waiting {
        Emit<A> emit;
        streams::InnerSubscription::Turn turn = ~streams::InnerSubscription::Turn();
    };
    const streams::InnerSubscription inner;
    const auto waiting = std::make_shared<Waiting>();

    future.onComplete([inner, waiting](const Stream& stream) {
        const Waiting connection = *waiting;
        if (!inner.isCurrent(connection.turn)) return;
        inner.keep(connection.turn, streams::follow(stream, connection.emit, "extract", 222));
    });
    return Observable<A>([future, inner, waiting](const Emit<A>& emit) {
        const auto turn = inner.end();
        if (const auto stream = future.value()) {
            inner.keep(turn, streams::follow(stream.get(), emit, "extract", 230));
        } else {
            *waiting = {emit, turn};
        }
        return inner.joinedAfter();
    });
}

template <class A, class F>
auto flatMap(const Future<A>& future, F mapper) {
    return ObservableOps::extract(future.map(std::move(mapper)));
}

/// The previous and the current event, whenever they differ.
template <class A, class AreEqual = streams::DefaultEquality>
Observable<Tpl<A, A>> changes(const Observable<A>& source, AreEqual areEqual = {}) {
    return streams::changesBase<Tpl<A, A>>(source, areEqual, [](auto& emit, const Option<A>& last, const A& current) {
        if (last) emit(Tpl<A, A>{last.get(), current});
    });
}

/// `zipper(previous, current)` for the first event, which has no previous one, and for each change.
template <class A, std::invocable<const Option<A>&, const A&> F, class AreEqual = streams::DefaultEquality>
auto changesOpt(const Observable<A>& source, F zipper, AreEqual areEqual = {}) {
    using B = Held<std::invoke_result_t<F&, const Option<A>&, const A&>>;
    return streams::changesBase<B>(source, areEqual, [zipper](auto& emit, const Option<A>& last, const A& current) {
        emit(zipper(last, current));
    });
}

template <class A, class AreEqual = streams::DefaultEquality>
requires(!std::invocable<AreEqual, const Option<A>&, const A&>)
    Observable<Tpl<Option<A>, A>> changesOpt(const Observable<A>& source, AreEqual areEqual = {}) {
    const auto pair = [](const Option<A>& last, const A& current) { return Tpl<Option<A>, A>{last, current}; };
    return ObservableOps::changesOpt(source, pair, areEqual);
}

/// The first event, and each that differs from the one just before.
template <class A, class AreEqual = streams::DefaultEquality>
Observable<A> changedValues(const Observable<A>& source, AreEqual areEqual = {}) {
    return streams::changesBase<A>(source, areEqual,
                                   [](auto& emit, const Option<A>&, const A& current) { emit(current); });
}

/// Two to six streams, then optionally a function of one event of each (else they make a `Tpl`). Once every stream
/// has emitted, each event emits the combination of the latest ones.
template <class... Args>
auto zip(const Args&... args) {
    if constexpr ((std::is_base_of_v<streams::StreamHandle, Args> && ...)) {
        const auto tuple = [](const typename Args::Event&... events) {
            return Tpl<typename Args::Event...>{events...};
        };
        return streams::zipStreams(tuple, std::index_sequence_for<Args...>(), args...);
    } else {
        return streams::withLastFirst([](const auto&... parts) { return streams::zipStreams(parts...); }, args...);
    }
}

/// The events of both; those of `other` are converted.
template <class A, std::convertible_to<A> B>
Observable<A> join(const Observable<A>& source, const Observable<B>& other) {
    return Observable<A>([source, other](const Emit<A>& emit) {
        streams::Connections connections;
        connections.add(streams::follow(source, emit, "join", 529));
        connections.add(streams::follow(other, emit, "join", 530));
        return connections.joined();
    });
}

/// The events of every stream of a collection. The collection is copied and walked anew at each connection, so a
/// view shows the streams of that moment.
template <class Streams>
auto joinAll(Streams observables) {
    using A = typename Held<decltype(*observables.begin())>::Event;
    return Observable<A>([observables = std::move(observables)](const Emit<A>& emit) {
        streams::Connections connections;
        for (const auto& source : observables) connections.add(streams::follow(source, emit, "joinAll", 545));
        return connections.joined();
    });
}

template <class A, class Streams = std::vector<Observable<A>>>
Observable<A> joinAll(const Observable<A>& first, Streams others) {
    return Observable<A>([first, others = std::move(others)](const Emit<A>& emit) {
        streams::Connections connections;
        connections.add(streams::follow(first, emit, "joinAll", 545));
        for (const auto& source : others) connections.add(streams::follow(source, emit, "joinAll", 545));
        return connections.joined();
    });
}

template <class A, class B>
Observable<Unit> joinDiscard(const Observable<A>& source, const Observable<B>& other) {
    return Observable<Unit>([source, other](const Emit<Unit>& emit) {
        const auto signal = [emit] { emit(Unit()); };
        streams::Connections connections;
        connections.add(streams::follow(source, signal, "joinDiscard", 555));
        connections.add(streams::follow(other, signal, "joinDiscard", 556));
        return connections.joined();
    });
}

/// The next event. If `tracker` is disposed first, the future never completes.
template <class A>
Future<A> toFuture(const Observable<A>& source, IDisposableTracker& tracker) {
    return Future<A>::async([&](const Promise<A>& promise) {
        const auto complete = [promise](const A& event) { promise.tryComplete(event); };
        source.subscribeForOneEvent(tracker, complete, streams::operatorSite("toFuture", 263));
    });
}

/// `result`, once the next event arrives.
template <class A, class B>
Future<B> toFuture(const Observable<A>& source, IDisposableTracker& tracker, B result) {
    return Future<B>::async([&](const Promise<B>& promise) {
        const auto complete = [promise, result] { promise.tryComplete(result); };
        source.subscribeForOneEvent(tracker, complete, streams::operatorSite("toFuture", 256));
    });
}

} // namespace ObservableOps
} // namespace vrk
