#pragma once

#include "core/collections/sequence.h"
#include "reactive/futures/future_exts.h"
#include "reactive/streams/observable_ops.h"
#include "reactive/values/rx_val_ops.h"

/// Operations that reach through two layers of wrapping. An empty option, a Left or an error passes through unchanged
/// and never reaches the caller's function.
namespace vrk::MonadTransformers {

template <class A, class B, class F>
auto mapT(const Option<Either<A, B>>& nested, F mapper) {
    return nested.map([&](const Either<A, B>& either) { return either.mapRight(mapper); });
}

template <class A, class B, class F>
auto flatMapT(const Option<Either<A, B>>& nested, F mapper) {
    return nested.map([&](const Either<A, B>& either) { return either.flatMapRight(mapper); });
}

template <class A, class B>
Either<A, Option<B>> extract(const Option<Either<A, B>>& nested) {
    if (nested.isNone()) return Either<A, Option<B>>::Right(None);
    return nested.get().mapRight([](B value) { return Option<B>(std::move(value)); });
}

/// A present option of each element; nothing for an empty option.
template <class Elements, class A = Held<decltype(*std::declval<const Elements&>().begin())>>
Sequence<Option<A>> extract(const Option<Elements>& nested) {
    if (nested.isNone()) return {};
    return Sequence<A>::of(nested.get()).map([](const A& element) { return Option<A>(element); });
}

template <class A, class B, class F>
auto mapT(const Either<A, Option<B>>& nested, F mapper) {
    return nested.mapRight([&](const Option<B>& option) { return option.map(mapper); });
}

template <class A, class B, class F>
auto flatMapT(const Either<A, Option<B>>& nested, F mapper) {
    return nested.mapRight([&](const Option<B>& option) { return option.flatMap(mapper); });
}

template <class A, class F>
auto mapT(const Future<Option<A>>& nested, F mapper) {
    return nested.map([mapper](const Option<A>& option) mutable { return option.map(mapper); });
}

/// `mapper` returns an option, or a future of one.
template <class A, class F>
auto flatMapT(const Future<Option<A>>& nested, F mapper) {
    using Mapped = HeldResult<F, A>;
    if constexpr (isFuture<Mapped>) {
        return nested.flatMap([mapper](const Option<A>& option) mutable {
            return option ? mapper(option.get()) : Mapped::successful(None);
        });
    } else {
        return nested.map([mapper](const Option<A>& option) mutable { return option.flatMap(mapper); });
    }
}

template <class A, class B, class F>
auto mapT(const Future<Either<A, B>>& nested, F mapper) {
    return nested.map([mapper](const Either<A, B>& either) mutable { return either.mapRight(mapper); });
}

/// `mapper` returns an either with the same left type, a future of one, or a future of a plain value.
template <class A, class B, class F>
auto flatMapT(const Future<Either<A, B>>& nested, F mapper) {
    using Mapped = HeldResult<F, B>;
    if constexpr (!isFuture<Mapped>) {
        return nested.map([mapper](const Either<A, B>& either) mutable { return either.flatMapRight(mapper); });
    } else if constexpr (requires { requires std::is_same_v<typename Mapped::Value::LeftType, A>; }) {
        return nested.flatMap([mapper](const Either<A, B>& either) mutable {
            if (either.isRight()) return mapper(either.unsafeGetRight());
            return Mapped::successful(Mapped::Value::Left(either.unsafeGetLeft()));
        });
    } else {
        return nested.flatMap(
            [mapper](const Either<A, B>& either) mutable { return FutureExts::extract(either.mapRight(mapper)); });
    }
}

/// `mapper` returns a future of a plain value.
template <class From, class F, class To = typename HeldResult<F, From>::Value>
Future<Try<To>> flatMapT(const Future<Try<From>>& nested, F mapper) {
    return nested.flatMap([mapper](const Try<From>& outcome) mutable {
        if (outcome.isError()) return Future<Try<To>>::successful(outcome.unsafeException());
        return mapper(outcome.unsafeGet()).map([](const To& value) { return Try<To>(value); });
    });
}

/// For a lazy `Option`, `Try` or `Future`.
template <class Inner, class F>
auto lazyMapT(const LazyValPtr<Inner>& nested, F mapper) {
    return LazyValExts::lazyMap(nested, [mapper](const Inner& inner) { return inner.map(mapper); });
}

template <class A, class F>
auto lazyFlatMapT(const LazyValPtr<Option<A>>& nested, F mapper) {
    return LazyValExts::lazyMap(nested, [mapper](const Option<A>& option) { return option.flatMap(mapper); });
}

template <class A, class F>
auto mapT(const RxVal<Option<A>>& nested, F mapper) {
    return RxValOps::optMap(nested, std::move(mapper));
}

/// The events of the stream that `mapper` picks for the current value; none while there is no value.
template <class A, class F, class B = typename HeldResult<F, A>::Event>
Observable<B> flatMapT(const RxVal<Option<A>>& nested, F mapper) {
    return ObservableOps::flatMap(nested, [mapper](const Option<A>& option) mutable {
        return option ? mapper(option.get()).asObservable() : Observable<B>::empty();
    });
}

} // namespace vrk::MonadTransformers
