#pragma once

#include <exception>
#include <string_view>

#include "core/functional/lazy.h"
#include "core/values/either.h"
#include "core/values/null.h"
#include "core/values/these.h"
#include "core/values/tpl.h"
#include "core/values/try.h"
#include "core/values/unit.h"

namespace qel::lib {

/// Short ways to make values. Those that make collections are in f_collections.h.
namespace F {

/// Shared; disposing of it does nothing.
const DisposablePtr& emptyDisposable();

inline constexpr auto invert = [](bool a) { return !a; };
inline constexpr auto and2 = [](bool a, bool b) { return a && b; };
inline constexpr auto and3 = [](bool a, bool b, bool c) { return a && b && c; };
inline constexpr auto and4 = [](bool a, bool b, bool c, bool d) { return a && b && c && d; };
inline constexpr auto or2 = [](bool a, bool b) { return a || b; };
inline constexpr auto add2F = [](float a, float b) { return a + b; };

inline constexpr NoneType none_;
inline constexpr Unit unit;

using lib::some;

template <class A>
constexpr Option<A> none() {
    return None;
}

/// Also true for the handle of a destroyed engine object.
template <class A>
constexpr bool isNull(const A& value) {
    return isNullValue(value);
}

/// Empty for a value that `isNull`.
template <class A>
constexpr Option<Held<A>> opt(A&& value) {
    return isNullValue<std::decay_t<A>>(value) ? None : some(std::forward<A>(value));
}

template <class A, class B>
constexpr Either<A, B> left(std::type_identity_t<A> value) {
    return Either<A, B>::Left(std::move(value));
}

template <class A, class B>
constexpr Either<A, B> right(B value) {
    return Either<A, B>::Right(std::move(value));
}

template <class A, class B>
These<A, B> thiz(std::type_identity_t<A> value) {
    return These<A, B>::This(std::move(value));
}

template <class A, class B>
These<A, B> that(B value) {
    return These<A, B>::That(std::move(value));
}

template <class A, class B>
auto these(A&& a, B&& b) {
    return TheseBuilderExts::both(std::forward<A>(a), std::forward<B>(b));
}

template <class A>
Try<Held<A>> scs(A&& value) {
    return Held<A>(std::forward<A>(value));
}

template <class A>
Try<A> err(std::exception_ptr ex) {
    return ex;
}

template <class K, class V>
auto kv(K&& key, V&& value) {
    return KV::a(std::forward<K>(key), std::forward<V>(value));
}

/// Arguments are evaluated in no set order: where that matters write `Tpl{a, b}`.
template <class... P>
Tpl<Held<P>...> t(P&&... p) {
    return {std::forward<P>(p)...};
}

[[noreturn]] void doThrow(const std::exception_ptr& ex);

/// A throw that stands where an A is expected.
template <class A>
[[noreturn]] A throws(const std::exception_ptr& ex) {
    doThrow(ex);
}

namespace match {
[[noreturn]] void throwUnknown(std::string_view paramName, std::string_view value);
void logUnknown(std::string_view paramName, std::string_view value);
} // namespace match

/// Throws `ArgumentOutOfRangeException` about a value that no case knows.
template <class A>
[[noreturn]] A matchErr(std::string_view paramName, std::string_view value) {
    match::throwUnknown(paramName, value);
}

/// Logs an error about a value that no case knows.
template <class A>
Option<A> matchErrOpt(std::string_view paramName, std::string_view value) {
    match::logUnknown(paramName, value);
    return None;
}

template <class Action>
auto actToFn(Action action) {
    return [action = std::move(action)] {
        action();
        return Unit();
    };
}

/// What `f` returns (`Unit` for nothing) or throws.
template <class Fn>
auto doTry(Fn&& f) {
    if constexpr (std::is_void_v<std::invoke_result_t<Fn&>>) {
        return doTry(actToFn(std::ref(f)));
    } else {
        return Try<Unit>().map([&](Unit) { return f(); });
    }
}

template <class Func, class... After>
auto lazy(Func func, After... afterInitialization) {
    return Lazy::a(std::move(func), std::move(afterInitialization)...);
}

template <class A>
LazyValPtr<Held<A>> lazyLift(A&& a) {
    return std::make_shared<NotReallyLazyVal<Held<A>>>(std::forward<A>(a));
}

/// Runs `first`, then `second` with its result if it has one.
template <class First, class Second>
auto andThen(First first, Second second) {
    return [first = std::move(first), second = std::move(second)] {
        if constexpr (std::is_void_v<decltype(first())>) {
            first();
            second();
        } else {
            return second(first());
        }
    };
}

std::function<void()> andThenSys(std::function<void()> first, std::function<void()> second);

} // namespace F

namespace Fn {
inline constexpr auto keep1stArg = [](const auto& a1, const auto&) { return a1; };
inline constexpr auto keep2ndArg = [](const auto&, const auto& a2) { return a2; };
} // namespace Fn

} // namespace qel::lib
