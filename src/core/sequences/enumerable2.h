#pragma once

#include <cstdint>
#include <vector>

#include "core/collections/sequence.h"

/// Small lazy sequences. Their functions run at every walk, once for each element.
namespace qel::lib::Enumerable2 {

template <class Get>
auto fromImperative(int count, Get get) {
    using A = HeldResult<Get, int>;
    return Sequence<A>::generate([count, get, i = 0]() mutable { return i < count ? Option<A>(get(i++)) : None; });
}

template <class Create>
auto fill(int count, Create create) {
    return fromImperative(count, [create](int) mutable { return create(); });
}

template <class A>
Sequence<A> yield(A a1, A a2) {
    return fromImperative(2, [a1, a2](int i) { return i == 0 ? a1 : a2; });
}

/// Counts up to the largest int but one.
Sequence<int> from(int startingNumber);

/// Splits `total` into parts that differ by at most 1, the larger ones first.
std::vector<std::uint32_t> distribution(std::uint32_t total, std::uint32_t slots);

} // namespace qel::lib::Enumerable2
