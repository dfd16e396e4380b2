#pragma once

#include "core/exts/list_exts.h"
#include "core/exts/sequence_exts.h"

namespace qel::lib {

/// For any sequence that knows its count.
namespace Extensions::ICollectionExts {

using ImmutableArrayExts::indexRange;

template <Iterable C, class Mapper>
auto ToArray(const C& collection, Mapper&& mapper) {
    return exts::ArrayExts::map(collection, mapper);
}

template <Iterable C, class Mapper>
Option<double> average(const C& collection, Mapper&& mapper) {
    if (countOf(collection) == 0) return None;
    double sum = 0;
    for (const auto& item : collection) sum += mapper(item);
    return some(sum / countOf(collection));
}

/// The elements in a random order, then in another, without end; nothing for an empty collection.
template <Iterable C, class A = ElementOf<C>>
Sequence<A> shuffleRepeatedly(const C& collection, Rng rng) {
    return Sequence<A>::generate([items = toVector(collection), rng, drawn = std::size_t{0}]() mutable -> Option<A> {
        if (items.empty()) return None;
        if (drawn % items.size() == 0) IListExts::shuffle(items, rng);
        return Option<A>(items[drawn++ % items.size()]);
    });
}

/// Keeps each tuple's first part in its place and deals the second parts out at random, with one draw for each.
template <Iterable C, class First, class Second, class Create>
ImmutableList<ElementOf<C>> shuffleTuplePairs(const C& tuples, Rng& rng, First&& extractFirst, Second&& extractSecond,
                                              Create createTuple) {
    auto firsts = ToArray(tuples, extractFirst);
    auto seconds = IEnumerableExts::takeRandomly(ToArray(tuples, extractSecond), countOf(tuples), rng);
    return toImmutableList(IEnumerableExts::zip(std::move(firsts), std::move(seconds), std::move(createTuple)));
}

} // namespace Extensions::ICollectionExts

namespace HashSetExts {
using Extensions::IEnumerableExts::headOption;
} // namespace HashSetExts

} // namespace qel::lib
