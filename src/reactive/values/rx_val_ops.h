#pragma once

#include "reactive/streams/with_last_first.h"
#include "reactive/values/rx_val.h"

// The operators on reactive values that are not members of `RxVal`.
namespace vrk {
namespace streams {

template <class F, std::size_t... index, class... As>
auto zipValues(F zipper, std::index_sequence<index...>, const RxVal<As>&... sources) {
    static_assert(sizeof...(As) >= 2 && sizeof...(As) <= 5);
    static constexpr int firstLines[] = {62, 75, 90, 106};
    using R = Held<std::invoke_result_t<F&, const As&...>>;

    return RxVal<R>(zipper(sources.value()...), [&](const typename RxVal<R>::SetValue& set) {
        // The source that changed gives the value of its event, which may be older than its current one.
        const auto recompute = [zipper, set, sources...](std::size_t changed, const void* event) {
            set(zipper((index == changed ? *static_cast<const As*>(event) : sources.value())...));
        };
        const auto follow = [&]<class A>(const RxVal<A>& source, std::size_t position) {
            return source.follow([recompute, position](const A& event) { recompute(position, &event); }, "zip",
                                 firstLines[sizeof...(As) - 2] + static_cast<int>(position));
        };
        Connections connections;
        (connections.add(follow(sources, index)), ...);
        return connections.joined();
    });
}

template <class Values>
using ValueOfEach = typename Held<decltype(*std::declval<const Values&>().begin())>::Value;

/// The sources whose latest value passed a test. A new entry takes the slot freed most recently.
template <class A>
class MatchTable {
public:
    void put(const Observable<A>& source, const A& value) {
        Slot* slot = find(source.identity());
        if (!slot && !freed_.empty()) {
            slot = &slots_[freed_.back()];
            freed_.pop_back();
        }
        (slot ? *slot : slots_.emplace_back()) = Slot{source.identity(), value};
    }

    void remove(const Observable<A>& source) {
        Slot* slot = find(source.identity());
        if (!slot) return;
        *slot = {};
        freed_.push_back(static_cast<std::size_t>(slot - slots_.data()));
    }

    bool isEmpty() const { return slots_.size() == freed_.size(); }

    Option<A> first() const {
        for (const Slot& slot : slots_) {
            if (slot.source) return Option<A>(slot.value);
        }
        return None;
    }

private:
    struct Slot {
        const void* source = nullptr;
        A value = {};
    };

    Slot* find(const void* source) {
        for (Slot& slot : slots_) {
            if (slot.source == source) return &slot;
        }
        return nullptr;
    }

    std::vector<Slot> slots_;
    std::vector<std::size_t> freed_;
};

} // namespace streams

namespace RxValOps {

/// Two to five values, then a function of them all. Each change of one recomputes the result.
template <class... Args>
auto zip(const Args&... args) {
    return streams::withLastFirst([](const auto&... parts) { return streams::zipValues(parts...); }, args...);
}

/// The option's value as a present option, followed; or the shared constant of an empty one.
template <std::derived_from<streams::StreamHandle> Rx>
RxVal<Option<typename Rx::Value>> extract(const Option<Rx>& rxOpt) {
    using A = typename Rx::Value;
    if (rxOpt.isNone()) return {};
    return rxOpt.get().map([](const A& a) { return Option<A>(a); });
}

template <class A, class F>
auto optMap(const RxVal<Option<A>>& source, F mapper) {
    return source.map([mapper](const Option<A>& option) mutable { return option.map(mapper); });
}

/// Empty while the source is, else follows what `extractor` gives: a value of options, a value of anything else, or an
/// optional value of options.
template <class A, class F>
auto optFlatMap(const RxVal<Option<A>>& source, F extractor) {
    return source.flatMap([extractor](const Option<A>& option) mutable {
        using Extracted = HeldResult<F, A>;
        if constexpr (isOption<Extracted>) {
            using Inner = RxVal<typename Extracted::Value::Value>;
            const Extracted extracted = option.flatMap(extractor);
            return extracted ? Inner(extracted.get()) : Inner();
        } else if constexpr (isOption<typename Extracted::Value>) {
            using Inner = RxVal<typename Extracted::Value>;
            return option ? Inner(extractor(option.get())) : Inner();
        } else {
            return RxValOps::extract(option.map(extractor));
        }
    });
}

/// `traverseFn` of a `std::vector` of the current values of a collection, recomputed at each change of one. The
/// collection is copied, so a view keeps showing the caller's.
template <class Values, class F>
auto traverse(Values vals, F traverseFn) {
    using A = streams::ValueOfEach<Values>;
    using B = Held<std::invoke_result_t<F&, const std::vector<A>&>>;
    const auto sources = std::make_shared<const Values>(std::move(vals));
    const auto getValue = [sources, traverseFn] {
        std::vector<A> values;
        for (const auto& source : *sources) values.push_back(source.value());
        return traverseFn(std::as_const(values));
    };
    return RxVal<B>(getValue(), [&](const typename RxVal<B>::SetValue& set) {
        streams::Connections connections;
        for (const auto& source : *sources) {
            connections.add(source.follow([getValue, set] { set(getValue()); }, "traverse", 135));
        }
        return connections.joined();
    });
}

/// A value that passed `predicate`, for as long as any source's value does. The match is chosen again only when some
/// source fails, so it may be one that no source holds any more.
template <class Values, class F>
auto anyThat(const Values& vals, F predicate) {
    using A = streams::ValueOfEach<Values>;
    return RxVal<Option<A>>(None, [&](const typename RxVal<Option<A>>::SetValue& set) {
        const auto matches = std::make_shared<streams::MatchTable<A>>();
        streams::Connections connections;
        for (const RxVal<A>& source : vals) {
            const auto onValue = [source, predicate, matches, set](const A& value) {
                const bool hadMatch = !matches->isEmpty();
                if (predicate(value)) {
                    matches->put(source, value);
                    if (!hadMatch) set(Option<A>(value));
                } else {
                    matches->remove(source);
                    if (hadMatch) set(matches->first());
                }
            };
            connections.add(source.subscribe(NoOpDisposableTracker::instance(), onValue,
                                             streams::valueOperatorSite("anyThat", 158)));
        }
        return connections.joined();
    });
}

/// Whether any of the flags holds `searchFor`.
template <class Values>
RxVal<bool> anyOf(const Values& vals, bool searchFor = true) {
    return RxValOps::anyThat(vals, [searchFor](bool flag) { return flag == searchFor; })
        .map([](const Option<bool>& match) { return match.isSome(); });
}

/// The value of one of the options that has one.
template <class Values>
RxVal<streams::ValueOfEach<Values>> anyDefined(const Values& vals) {
    using Optional = streams::ValueOfEach<Values>;
    return RxValOps::anyThat(vals, [](const Optional& option) { return option.isSome(); })
        .map([](const Option<Optional>& match) { return match.unsafeGet(); });
}

/// A stream of the mapped value: once when it connects, then at each change.
template <class A, class F>
auto toEventSource(const RxVal<A>& rxVal, F mapper) {
    using B = callbacks::Result<F, A>;
    auto step = [mapper](const A& value, const Emit<B>& emit) mutable { emit(callbacks::call(mapper, value)); };
    return rxVal.template derive<B>(streams::valueOperatorSite("toEventSource", 220), std::move(step));
}

template <class A>
Observable<Unit> toEventSource(const RxVal<A>& rxVal) {
    return RxValOps::toEventSource(rxVal, [] { return Unit(); });
}

} // namespace RxValOps

namespace ObservableOps {

/// A value that starts as `initial` and takes each event, from now on.
template <class A>
RxVal<A> toRxVal(const Observable<A>& source, std::type_identity_t<A> initial) {
    return RxVal<A>(std::move(initial), [&](const typename RxVal<A>::SetValue& set) {
        return source.subscribe(NoOpDisposableTracker::instance(), set, streams::operatorSite("toRxVal", 723));
    });
}

template <class A, class F, class B = callbacks::Result<F, A>>
RxVal<B> toRxVal(const Observable<A>& source, std::type_identity_t<B> initial, F mapper) {
    return RxVal<B>(std::move(initial), [&](const typename RxVal<B>::SetValue& set) {
        auto onEvent = [mapper, set](const A& event) mutable { set(callbacks::call(mapper, event)); };
        return source.subscribe(NoOpDisposableTracker::instance(), onEvent, streams::operatorSite("toRxVal", 728));
    });
}

} // namespace ObservableOps
} // namespace vrk
