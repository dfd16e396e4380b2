#pragma once

#include <memory>
#include <type_traits>
#include <utility>

#include "core/collections/sequence.h"
#include "core/comparers/ordering.h"
#include "core/values/either.h"
#include "core/values/null.h"

// Where an argument is "a value or a function", the function is called only when its result is needed.
namespace qel::lib {

namespace detail {

template <class T>
decltype(auto) valueOrCall(T&& value) {
    if constexpr (std::is_invocable_v<T&>) {
        return value();
    } else {
        return std::forward<T>(value);
    }
}

template <class T>
using ValueOrCall = Held<decltype(valueOrCall(std::declval<T>()))>;

} // namespace detail

namespace Extensions::AnyExts {

using lib::some;

/// Empty for a null pointer or a dead handle.
template <class A>
Option<A> opt(A a) {
    return isNullValue(a) ? None : some(std::move(a));
}

template <class To, class From>
auto upcast(From any) {
    if constexpr (std::is_convertible_v<From, To>) {
        return To(std::move(any));
    } else {
        return Sequence<ElementOf<From>>::of(std::move(any)).map([](ElementOf<From> item) -> To { return item; });
    }
}
template <class To, std::convertible_to<To> From>
To upcast(From any, const To& /*example*/) {
    return any;
}

template <class A, class F>
auto mapVal(A&& any, F&& mapper) {
    return mapper(std::forward<A>(any));
}

template <class A, class F>
A tap(A&& any, F&& tapper) {
    tapper(any);
    return std::forward<A>(any);
}

/// Consumes a result that is computed only for its effects.
void forSideEffects(const auto&) {}

/// `ifNull` is a value or a function.
template <class A, class IfNull>
A orElseIfNull(A a, IfNull&& ifNull) {
    if (isNullValue(a)) return detail::valueOrCall(std::forward<IfNull>(ifNull));
    return a;
}

} // namespace Extensions::AnyExts

namespace BoolExts {

constexpr int toInt(bool b) { return b ? 1 : 0; }

/// `value` is a value or a function.
template <class T>
auto opt(bool condition, T&& value) {
    using Result = Option<detail::ValueOrCall<T>>;
    return condition ? Result(detail::valueOrCall(std::forward<T>(value))) : Result();
}

/// Right for true. Each side is a value or a function.
template <class A, class B>
auto either(bool condition, A&& onFalse, B&& onTrue) {
    using Result = Either<detail::ValueOrCall<A>, detail::ValueOrCall<B>>;
    return condition ? Result::Right(detail::valueOrCall(std::forward<B>(onTrue)))
                     : Result::Left(detail::valueOrCall(std::forward<A>(onFalse)));
}

} // namespace BoolExts

namespace Extensions::OptionExts {

/// Empty also when `func` gives a null pointer or a dead handle.
template <class A, class F>
auto flatMapKestrum(const Option<A>& option, F&& func) {
    return option.flatMap([&](A a) { return AnyExts::opt(func(std::move(a))); });
}

} // namespace Extensions::OptionExts

namespace FuncExts {

template <class F, class G>
auto andThen(F first, G second) {
    return [first, second](auto&& a) { return second(first(std::forward<decltype(a)>(a))); };
}

} // namespace FuncExts

/// By the type's own order.
namespace IComparableExts {

template <class A>
bool eq(const A& a1, const A& a2) {
    return compareValues(a1, a2) == 0;
}
template <class A>
bool gt(const A& a1, const A& a2) {
    return compareValues(a1, a2) > 0;
}
template <class A>
bool gte(const A& a1, const A& a2) {
    return compareValues(a1, a2) >= 0;
}
template <class A>
bool lt(const A& a1, const A& a2) {
    return compareValues(a1, a2) < 0;
}
template <class A>
bool lte(const A& a1, const A& a2) {
    return compareValues(a1, a2) <= 0;
}

} // namespace IComparableExts

namespace Scope {

decltype(auto) create(auto&& local) { return local(); }
decltype(auto) locally(const auto& /*any*/, auto&& local) { return local(); }

} // namespace Scope

namespace WeakReferenceExts {

template <class A>
Option<std::shared_ptr<A>> Target(const std::weak_ptr<A>& reference) {
    return Extensions::AnyExts::opt(reference.lock());
}

} // namespace WeakReferenceExts
} // namespace qel::lib
