#pragma once

#include "reactive/values/rx_val.h"

namespace vrk {

template <class A = void>
class RxRef;

/// A reactive value that its holders can write. Copies name the same cell; hand it out as an `RxVal`.
template <class A>
class RxRef : public RxVal<A> {
public:
    /// A new cell holding `A{}`.
    RxRef() : RxRef(A()) {}

    explicit RxRef(A value, typename RxVal<A>::AreEqual areEqual = equals<A>)
        : RxVal<A>(new streams::ValueStream<A>("RxRef", std::move(value), std::move(areEqual))) {}

    /// Stores and emits a value that differs from the current one. An equal one is not even stored.
    void setValue(const A& value) const { this->stream().compareAndSet(value); }
    void setValue(A&& value) const { this->stream().compareAndSet(std::move(value)); }

    RxVal<A> asVal() const { return *this; }
};

template <class A>
using IRxRef = RxRef<A>;

template <>
class RxRef<> {
public:
    template <class A, class... AreEqual>
    static RxRef<Held<A>> a(A&& value, AreEqual... areEqual) {
        return RxRef<Held<A>>(std::forward<A>(value), std::move(areEqual)...);
    }
};

} // namespace vrk
