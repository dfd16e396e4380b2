#pragma once

#include <type_traits>

#include "reactive/base.h"

namespace vrk::callbacks {

/// Calls `f` with `value`, or with nothing if it takes nothing: a callback may leave out an argument it ignores.
template <class F, class A>
decltype(auto) call(F& f, const A& value) {
    if constexpr (std::is_invocable_v<F&> && !std::is_invocable_v<F&, const A&>) {
        return f();
    } else {
        return f(value);
    }
}

/// What `call` returns, as a type that can be stored.
template <class F, class A>
using Result = Held<decltype(callbacks::call(std::declval<F&>(), std::declval<const A&>()))>;

} // namespace vrk::callbacks
