/*
 * Helpers for indexed lists: reads, searches, random picks and shuffles, then some for builders
 * and linked lists. Single elements are mostly read through `get`, which turns a bad index into an
 * empty option, so other functions can pass -1 for "nothing". Forward searches end in the first
 * `indexWhereOut`, and uniform picks and shuffles in `randomIndex`. Functions that take an `Rng&`
 * leave it advanced, so the order of calls decides the results; those that take an `Rng` by value
 * leave the caller's generator as it was.
 */
#pragma once

#include <numeric>
#include <string>
#include <vector>

#include "core/collections/linked_list.h"
#include "core/collections/list_exts.h"
#include "core/collections/non_empty.h"
#include "core/collections/sequence.h"
#include "core/data/global_random.h"
#include "core/data/range.h"
#include "core/exts/array_exts.h"
#include "core/text/sequence_text.h"
#include "core/values/rng.h"
#include "core/values/tpl.h"

namespace qel::lib {

/// For anything with a count and `[]`. An `Rng&` is advanced; the forms without one draw from `GlobalRandom`.
namespace Extensions::IListExts {

template <class List>
Option<ElementOf<List>> get(const List& list, int index) {
    return exts::ICollectionExts::indexValid(list, index) ? Option<ElementOf<List>>(list[index]) : None;
}

/// Writes the default value for a bad index.
template <class List>
bool getOut(const List& list, int index, ElementOf<List>& element) {
    return exts::IListExts::tryGet(list, index, element);
}

template <class List>
ElementOf<List> getOrElse(const List& list, int index, ElementOf<List> defaultValue) {
    return IListExts::get(list, index).getOrElse(std::move(defaultValue));
}

template <class List>
Option<ElementOf<List>> headOption(const List& list) {
    return IListExts::get(list, 0);
}

template <class List>
Option<ElementOf<List>> last(const List& list) {
    // An empty list asks for index -1, which `get` answers with none.
    return IListExts::get(list, countOf(list) - 1);
}

template <class List>
std::vector<int> indexes(const List& list) {
    std::vector<int> result(countOf(list));
    std::iota(result.begin(), result.end(), 0);
    return result;
}

template <class List>
std::vector<ElementOf<List>> reversed(const List& list) {
    auto result = toVector(list);
    std::reverse(result.begin(), result.end());
    return result;
}

using exts::IEnumerableExts::mkString;

/// The mean in single precision; false, and 0, for an empty list.
template <class List>
bool average(const List& floats, float& avg) {
    const int count = countOf(floats);
    // The start value has to be `0.f`: `std::accumulate` sums in its type, and an `int` would cut
    // off the fraction at every step. The test for 0 avoids dividing 0 by 0.
    avg = count == 0 ? 0 : std::accumulate(floats.begin(), floats.end(), 0.f) / static_cast<float>(count);
    return count != 0;
}

/// Searches `count` places from `startAt`, by default to the end. A miss leaves `index` just behind them.
template <class List, std::predicate<const ElementOf<List>&> Predicate>
bool indexWhereOut(const List& list, Predicate&& predicate, int& index, int startAt = 0, Option<int> count = None) {
    // A given count is not cut to the size of the list, so the caller must keep `startAt` plus
    // `count` within it. Start 2 and count 3 look at places 2, 3 and 4, and a miss leaves 5.
    const int end = count ? startAt + count.get() : countOf(list);
    for (index = startAt; index < end; ++index) {
        if (predicate(exts::IListExts::a(list, index))) return true;
    }
    // Matters when `startAt` is already behind the end: the loop does not run, and start 9 in a
    // list of 3 still leaves 3.
    index = end;
    return false;
}

// The constraint on `Predicate` keeps the overloads apart. In a call with list, predicate, index
// and start, the third argument is an `int`, which is no predicate, so this form drops out.
template <class List, class Data, std::predicate<const ElementOf<List>&, const Data&> Predicate>
bool indexWhereOut(const List& list, const Data& data, Predicate&& predicate, int& index, int startAt = 0,
                   Option<int> count = None) {
    return indexWhereOut(
        list, [&](const ElementOf<List>& item) { return predicate(item, data); }, index, startAt, count);
}

template <class List, class Comparer = DefaultEquality>
bool indexOfOut(const List& list, const ElementOf<List>& a, int& index, int startAt = 0, Option<int> count = None,
                const Comparer& comparer = {}) {
    return indexWhereOut(
        list, [&](const ElementOf<List>& item) { return comparer.Equals(item, a); }, index, startAt, count);
}

template <class List, class Comparer = DefaultEquality>
Option<int> indexOf(const List& list, const ElementOf<List>& a, int startAt = 0, Option<int> count = None,
                    const Comparer& comparer = {}) {
    int index = 0;
    // The index counts from the front of the list, not from `startAt`: searching {5, 7, 5} for 5
    // from place 1 gives 2.
    return indexOfOut(list, a, index, startAt, count, comparer) ? some(index) : None;
}

template <class List, class Predicate>
Option<int> indexWhere(const List& list, Predicate&& predicate) {
    int index = 0;
    return indexWhereOut(list, predicate, index) ? some(index) : None;
}

template <class List, class Data, class Predicate>
Option<int> indexWhere(const List& list, const Data& data, Predicate&& predicate) {
    return indexWhere(list, [&](const ElementOf<List>& item) { return predicate(item, data); });
}

template <class List, class Predicate>
Option<int> indexWhereReverse(const List& list, Predicate&& predicate) {
    // Going down finds the last match: the even numbers of {1, 2, 3, 4} give index 3. The index
    // must be signed, as it starts at -1 for an empty list.
    for (int index = countOf(list) - 1; index >= 0; --index) {
        if (predicate(list[index])) return some(index);
    }
    return None;
}

template <class List, class Data, class Predicate>
Option<int> indexWhereReverse(const List& list, const Data& data, Predicate&& predicate) {
    return indexWhereReverse(list, [&](const ElementOf<List>& item) { return predicate(item, data); });
}

template <class List, class Predicate>
bool anyGCFree(const List& list, Predicate&& predicate) {
    for (int index = 0; index < countOf(list); ++index) {
        if (predicate(list[index])) return true;
    }
    return false;
}

template <class List>
void swap(List& list, int aIndex, int bIndex) {
    using std::swap;
    // Both indexes are checked before the swap begins, so a bad one throws with the list
    // unchanged.
    swap(list[checkIndex(aIndex, countOf(list))], list[checkIndex(bIndex, countOf(list))]);
}

/// Replaces the first element that `finder` accepts by `ifFound` of it.
template <class List, class Finder, class IfFound>
void updateWhere(List& list, Finder&& finder, IfFound&& ifFound) {
    // The option is walked like a list of none or one, so the body runs once on a hit and not at
    // all on a miss.
    for (const int index : indexWhere(list, finder)) list[index] = ifFound(list[index]);
}

/// The same, but appends `ifNotFound()` on a miss. Returns what it stored.
template <class A, class Finder, class IfNotFound, class IfFound>
A updateOrAdd(std::vector<A>& list, Finder&& finder, IfNotFound&& ifNotFound, IfFound&& ifFound) {
    // The return inside the loop ends the call on a hit, so the line after it is reached only on a
    // miss.
    for (const int index : indexWhere(list, finder)) return list[index] = ifFound(list[index]);
    return list.emplace_back(ifNotFound());
}

template <class List>
Option<int> randomIndex(const List& list) {
    // The empty list is handled first, because its range would end at -1, below its start.
    return countOf(list) == 0 ? None : some(static_cast<int>(GlobalRandom::between(0, countOf(list) - 1)));
}

template <class List>
Option<int> randomIndex(const List& list, Rng& rng) {
    return countOf(list) == 0 ? None : some(rng.nextIntInRange(0, countOf(list) - 1, rng));
}

/// The advanced generator and the index.
template <class List>
Option<Tpl<Rng, int>> randomIndexT(const List& list, Rng rng) {
    // `rng` is this function's own copy. The lambda holds it by reference and runs after the draw,
    // so the tuple carries the advanced state.
    return randomIndex(list, rng).map([&](int index) { return Tpl<Rng, int>{rng, index}; });
}

template <class List>
Option<ElementOf<List>> random(const List& list) {
    // An empty list has no random index; -1 then makes `get` return none.
    return IListExts::get(list, randomIndex(list).getOrElse(-1));
}

template <Iterable List>
Option<ElementOf<List>> random(const List& list, Rng& rng) {
    return IListExts::get(list, randomIndex(list, rng).getOrElse(-1));
}

template <class List>
ElementOf<List> random(const NonEmpty<List>& list, Rng& rng) {
    // `NonEmpty` rules out the empty list, so the option can be opened without a test.
    return IListExts::random(list.a(), rng).get();
}

template <class List>
Option<Tpl<Rng, ElementOf<List>>> randomT(const List& list, Rng rng) {
    return IListExts::random(list, rng).map([&](ElementOf<List> item) { return Tpl<Rng, ElementOf<List>>{rng, item}; });
}

/// Weights that are all 0 give the first element.
template <class List, class WeightSelector>
Option<ElementOf<List>> randomElementByWeight(const List& list, WeightSelector&& weightSelector, Rng& rng) {
    if (countOf(list) == 0) return None;
    float sum = 0;
    for (const auto& item : list) sum += static_cast<float>(weightSelector(item));
    // With weights 1 and 3 the sum is 4. A draw of 0.5 sets the threshold to 2; the running total
    // is 1, then 4, so the second element is chosen.
    const float threshold = sum * rng.nextFloat(rng);
    float total = 0;
    for (const auto& item : list) {
        // The selector runs a second time for each element visited and must give the same weight
        // as before. Adding in the same order then ends at exactly `sum`, rounding included.
        total += static_cast<float>(weightSelector(item));
        if (total >= threshold) return some(item);
    }
    // Reached when no total compares as large enough, as with a weight that is NaN.
    throw IllegalStateException();
}

/// Every step draws over the whole list. That is biased, but seeded orders depend on it.
template <class List>
void shuffle(List& list, Rng& rng) {
    // A list of n elements takes n - 1 draws, and one of fewer than two takes none and leaves
    // `rng` as it was. Place 0 needs no step of its own.
    for (int i = countOf(list) - 1; i > 0; --i) IListExts::swap(list, randomIndex(list, rng).get(), i);
}

/// The same shuffled order at every walk.
template <class List>
Sequence<ElementOf<List>> randomized(List list, Rng rng) {
    // Both lambdas share this one list, so it outlives the call and is not copied for each walk.
    const auto shared = std::make_shared<const List>(std::move(list));
    const auto order = Sequence<int>::opening([shared, rng] {
        auto positions = indexes(*shared);
        // Each walk starts from a fresh copy of the captured generator, which is what repeats the
        // order. Only the positions are shuffled, so the shared list stays as it is.
        auto generator = rng;
        IListExts::shuffle(positions, generator);
        return Sequence<int>::of(std::move(positions)).GetEnumerator();
    });
    return order.map([shared](int index) -> ElementOf<List> { return (*shared)[index]; });
}

template <class List>
Sequence<ElementOf<List>> dropRight(List list, int count) {
    // The count must be read before the next line moves the list away. A negative `count` drops
    // nothing; 5 elements with a `count` of 2 keep 3.
    const int kept = countOf(list) - std::max(count, 0);
    return Sequence<ElementOf<List>>::of(std::move(list)).take(kept);
}

} // namespace Extensions::IListExts

namespace ImmutableArrayExts {

using Extensions::IListExts::get;
using exts::IListExts::isEmpty;
using exts::IListExts::nonEmpty;

/// From 0 to the count less one, for any collection.
Range indexRange(const auto& collection) { return RangeExts::until(0, countOf(collection)); }

template <class A, class Mapper>
auto map(const ImmutableArray<A>& source, Mapper&& mapper) {
    return Extensions::ArrayExts::toImmutable(source, mapper);
}

} // namespace ImmutableArrayExts

/// The builder of an immutable array is a `std::vector`.
namespace ImmutableArrayBuilderExts {

using Extensions::IListExts::indexWhere;
using Extensions::IListExts::indexWhereReverse;

template <class A>
std::vector<A>& addAnd(std::vector<A>& builder, std::type_identity_t<A> a) {
    builder.push_back(std::move(a));
    return builder;
}

template <class A, class Items>
std::vector<A>& addRangeAnd(std::vector<A>& builder, const Items& items) {
    // `items` must not be the builder itself, since `push_back` may move the storage that the loop
    // is walking.
    for (const auto& item : items) builder.push_back(item);
    return builder;
}

template <class A>
std::vector<A>& addOptAnd(std::vector<A>& builder, const Option<A>& aOpt) {
    return addRangeAnd(builder, aOpt);
}

/// Takes the storage of a builder that is exactly full, and copies any other.
template <class A>
ImmutableArray<A> MoveToImmutableSafe(std::vector<A>& builder) {
    // A builder whose storage is taken ends up empty, while a copied one keeps its elements: size
    // 3 with capacity 4 is copied. Callers should not rely on what is left in it.
    return ImmutableArray<A>(builder.size() == builder.capacity() ? std::exchange(builder, {}) : builder);
}

} // namespace ImmutableArrayBuilderExts

namespace LinkedListExts {

using exts::IListExts::isEmpty;

/// Takes the first element off.
template <class A>
Option<A> shift(LinkedList<A>& list) {
    // The node leaves the list first, then its value is moved out rather than copied.
    return list.First() ? some(std::move(list.detach(list.First())->Value)) : None;
}

/// Takes the last element off.
template <class A>
Option<A> pop(LinkedList<A>& list) {
    return list.Last() ? some(std::move(list.detach(list.Last())->Value)) : None;
}

/// Walks a list in a circle.
template <class A>
LinkedListNode<A>* nextOrFirst(LinkedListNode<A>* node) {
    // `node` must not be null. Only the last node takes the walk back to the front, which costs a
    // step for each earlier node; a node on its own returns itself.
    if (node->Next()) return node->Next();
    while (node->Previous()) node = node->Previous();
    return node;
}

} // namespace LinkedListExts
} // namespace qel::lib
