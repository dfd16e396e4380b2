#pragma once

#include "core/values/tpl.h"
#include "reactive/futures/future.h"

namespace vrk {

/// The type that the witness `W` makes of `A`, for code that is generic over the container.
template <class W, class A>
using HigherKind = typename W::template Of<A>;

/// The witness of `Future`.
struct FutureW {
    template <class A>
    using Of = Future<A>;
};

/// Futures as a functor.
struct FunctorsU {
    using W = FutureW;

    template <class A, class F>
    static auto map(const Future<A>& data, F mapper) {
        return data.map(std::move(mapper));
    }
};

/// Futures as a monad.
struct MonadsU : FunctorsU {
    template <class A>
    static HigherKind<W, A> point(A value) {
        return Future<A>::successful(std::move(value));
    }

    template <class A, class F>
    static auto flatMap(const Future<A>& data, F mapper) {
        return data.flatMap(std::move(mapper));
    }
};

namespace FutureLinqExts {

template <class A, class F>
auto Select(const Future<A>& future, F mapper) {
    return future.map(std::move(mapper));
}

/// Takes the next step, and optionally a function that joins both values.
template <class A, class... Fs>
auto SelectMany(const Future<A>& future, Fs... functions) {
    return future.flatMap(std::move(functions)...);
}

} // namespace FutureLinqExts

/// A state computation is a function from a state to a `Tpl` of the new state and a result.
namespace StateLinqExts {

template <class StateFn, class F>
auto Select(StateFn stateFn, F mapper) {
    return [stateFn, mapper](const auto& state) { return TupleExts::map2(stateFn(state), mapper); };
}

/// Runs the computation that `next` makes of the first result on the first state, and joins both results.
template <class StateFn, class F, class G>
auto SelectMany(StateFn stateFn, F next, G joiner) {
    return [stateFn, next, joiner](const auto& state) {
        const auto first = stateFn(state);
        const auto second = next(first._2)(first._1);
        return Tpl{second._1, joiner(first._2, second._2)};
    };
}

} // namespace StateLinqExts
} // namespace vrk
