#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "core/collections/dictionary.h"
#include "core/collections/hash_set.h"
#include "core/collections/immutable_list.h"
#include "core/collections/sequence.h"
#include "core/exts/array_exts.h"
#include "core/text/sequence_text.h"
#include "core/values/rng.h"
#include "core/values/tpl.h"

namespace qel::lib {

template <class A>
struct Partitioned {
    ImmutableList<A> trues;
    ImmutableList<A> falses;

    static Partitioned a(ImmutableList<A> trues, ImmutableList<A> falses) { return {trues, falses}; }

    /// By the elements.
    bool operator==(const Partitioned& other) const {
        return std::ranges::equal(trues.items(), other.trues.items(), equals<A>) &&
               std::ranges::equal(falses.items(), other.falses.items(), equals<A>);
    }
    int GetHashCode() const { return combineHash(hashOf(trues.size()), hashOf(falses.size())); }
    std::string ToString() const {
        using exts::AnyExts::asDebugString;
        return format("Partitioned[trues: {0}, falses: {1}]", asDebugString(trues), asDebugString(falses));
    }
};

/// For anything that a range-for walks. What returns a `Sequence` keeps its arguments and does nothing until it is
/// walked; everything else walks at once, and searches stop at the first hit.
namespace Extensions::IEnumerableExts {

template <Iterable R>
Sequence<ElementOf<R>> lazily(R items) {
    return Sequence<ElementOf<R>>::of(std::move(items));
}

/// The first result of `collector` that is present.
template <Iterable R, class Collector>
auto collectFirst(const R& items, Collector&& collector) {
    using Result = HeldResult<Collector, const ElementOf<R>&>;
    for (const auto& item : items) {
        if (Result result = collector(item)) return result;
    }
    return Result();
}

/// The first mapped value that equals `toFind`.
template <Iterable R, class Mapper, class B = HeldResult<Mapper, const ElementOf<R>&>, class Comparer = DefaultEquality>
Option<B> collectFirst(const R& items, Mapper&& mapper, const std::type_identity_t<B>& toFind,
                       const Comparer& comparer = {}) {
    return collectFirst(items, [&](const ElementOf<R>& item) {
        return Option<B>(mapper(item)).filter([&](const B& mapped) { return comparer.Equals(mapped, toFind); });
    });
}

template <Iterable R, class Predicate>
Option<ElementOf<R>> find(const R& items, Predicate&& predicate) {
    return collectFirst(items, [&](const ElementOf<R>& item) { return predicate(item) ? some(item) : None; });
}

/// The first element whose mapped value equals `toFind`.
template <Iterable R, class Mapper, class B = HeldResult<Mapper, const ElementOf<R>&>, class Comparer = DefaultEquality>
Option<ElementOf<R>> find(const R& items, Mapper&& mapper, const std::type_identity_t<B>& toFind,
                          const Comparer& comparer = {}) {
    return IEnumerableExts::find(items,
                                 [&](const ElementOf<R>& item) { return comparer.Equals(B(mapper(item)), toFind); });
}

/// Writes the default value on a miss.
template <Iterable R, class Predicate>
bool findOut(const R& items, Predicate&& predicate, ElementOf<R>& a) {
    return IEnumerableExts::find(items, predicate).valueOut(a);
}

template <Iterable R, class Data, class Predicate>
bool findOut(const R& items, const Data& data, Predicate&& predicate, ElementOf<R>& a) {
    return findOut(
        items, [&](const ElementOf<R>& item) { return predicate(item, data); }, a);
}

template <Iterable R>
Option<ElementOf<R>> headOption(const R& items) {
    for (const auto& item : items) return Option<ElementOf<R>>(item);
    return None;
}

bool nonEmptyAllocating(const Iterable auto& items) { return items.begin() != items.end(); }
bool isEmptyAllocating(const Iterable auto& items) { return !nonEmptyAllocating(items); }

/// `reducer(element, accumulator, index)`.
template <Iterable R, class B, class Reducer>
B Aggregate(const R& items, B initial, Reducer&& reducer) {
    int index = 0;
    for (const auto& item : items) initial = reducer(item, std::move(initial), index++);
    return initial;
}

/// The elements whose result is empty, and the values of the other results.
template <Iterable R, class Collector>
auto partitionCollect(const R& items, Collector&& collector) {
    using A = ElementOf<R>;
    using B = typename HeldResult<Collector, const A&>::Value;
    std::vector<A> nones;
    std::vector<B> somes;
    for (const auto& item : items) {
        collector(item).voidFold([&] { nones.push_back(item); }, [&](B b) { somes.push_back(std::move(b)); });
    }
    return Tpl{ImmutableList<A>(std::move(nones)), ImmutableList<B>(std::move(somes))};
}

template <Iterable R, class Predicate>
Partitioned<ElementOf<R>> partition(const R& items, Predicate&& predicate) {
    const auto [falses, trues] =
        partitionCollect(items, [&](const ElementOf<R>& item) { return predicate(item) ? some(item) : None; });
    return {trues, falses};
}

template <Iterable R>
HashSet<ElementOf<R>> toHashSet(const R& items) {
    HashSet<ElementOf<R>> set;
    for (const auto& item : items) set.add(item);
    return set;
}

/// At most `count` elements in random order. Draws once for each element, unless `count` is 0 or less.
template <Iterable R>
ImmutableList<ElementOf<R>> takeRandomly(R items, int count, Rng& rng) {
    if (count <= 0) return {};
    const auto draw = [&rng](const ElementOf<R>&) { return rng.nextInt(rng); };
    return toImmutableList(exts::IEnumerableExts::OrderBySafe(std::move(items), draw).take(count));
}

template <class A>
Sequence<A> Yield(A any) {
    return lazily(std::vector<A>{std::move(any)});
}

/// `collector` takes the element, or the element and its position, and returns an `Option`.
template <Iterable R, class Collector>
auto collect(R items, Collector collector) {
    using A = ElementOf<R>;
    if constexpr (std::is_invocable_v<Collector&, const A&>) {
        return collect(std::move(items), [collector](const A& item, int) { return collector(item); });
    } else {
        using Result = HeldResult<Collector, const A&, int>;
        return lazily(std::move(items))
            .template through<typename Result::Value>([collector, index = 0](Cursor<A>& cursor) mutable {
                Result result;
                while (!result && cursor.MoveNext()) result = collector(cursor.Current(), index++);
                return result;
            });
    }
}

/// The values of a sequence of options, or the elements of a sequence of sequences.
template <Iterable R>
auto flatten(R items) {
    using Inner = ElementOf<R>;
    if constexpr (isOption<Inner>) {
        return collect(std::move(items), [](const Inner& option) { return option; });
    } else {
        using A = ElementOf<Inner>;
        return lazily(std::move(items))
            .template through<A>([inner = Cursor<A>()](Cursor<Inner>& outer) mutable -> Option<A> {
                while (!inner.MoveNext()) {
                    if (!outer.MoveNext()) return None;
                    inner = lazily(outer.Current()).GetEnumerator();
                }
                return Option<A>(inner.Current());
            });
    }
}

/// `e1`, whose elements convert to those of `e2`, then `e2`.
template <Iterable Children, Iterable Bases, class Base = ElementOf<Bases>>
Sequence<Base> Concat2(Children e1, Bases e2) {
    const auto widened = lazily(std::move(e1)).map([](ElementOf<Children> child) -> Base { return child; });
    return flatten(std::vector{widened, lazily(std::move(e2))});
}

/// `e1`, then `e2`, whose elements convert to those of `e1`.
template <Iterable Bases, Iterable Children, class Base = ElementOf<Bases>>
Sequence<Base> Concat3(Bases e1, Children e2) {
    return Concat2(std::move(e1), lazily(std::move(e2)).map([](ElementOf<Children> child) -> Base { return child; }));
}

template <Iterable R>
Sequence<ElementOf<R>> Concat(R items, ElementOf<R> a) {
    return Concat2(std::move(items), Yield(std::move(a)));
}

template <Iterable R>
Sequence<ElementOf<R>> Concat(R items, const Option<ElementOf<R>>& aOpt) {
    return aOpt ? Concat(std::move(items), aOpt.get()) : lazily(std::move(items));
}

template <Iterable R, class Comparer = DefaultEquality>
Sequence<ElementOf<R>> Except(R items, ElementOf<R> except, Comparer comparer = {}) {
    return lazily(std::move(items)).filter([=](const ElementOf<R>& item) { return !comparer.Equals(item, except); });
}

/// Maps every element, but asks `mapper` only once in a walk for equal ones.
template <Iterable R, class Mapper, class A = ElementOf<R>, class B = HeldResult<Mapper, const A&>>
Sequence<B> mapDistinct(R items, Mapper mapper) {
    return lazily(std::move(items))
        .template through<B>([mapper, known = Dictionary<A, B>()](Cursor<A>& cursor) mutable {
            return cursor.next().map(
                [&](const A& item) { return exts::IDictionaryExts::getOrUpdate(known, item, mapper); });
        });
}

namespace detail {

/// `step(a, b, index)` gets each element of `as` with its partner, if any, and returns an `Option`; none ends it.
template <class C, Iterable As, Iterable Bs, class Step>
Sequence<C> inStep(As as, Bs bs, Step step) {
    return Sequence<C>::opening([as = lazily(std::move(as)), bs = lazily(std::move(bs)), step] {
        auto first = as.GetEnumerator();
        return Cursor<C>([a = std::move(first), b = bs.GetEnumerator(), step, index = 0]() mutable {
            return a.MoveNext() ? step(a.Current(), b.next(), index++) : Option<C>();
        });
    });
}

} // namespace detail

/// As long as the shorter of the two.
template <Iterable As, Iterable Bs, class Zipper, class C = HeldResult<Zipper, ElementOf<As>, ElementOf<Bs>>>
Sequence<C> zip(As as, Bs bs, Zipper zipper) {
    return detail::inStep<C>(std::move(as), std::move(bs), [zipper](const auto& a, const auto& partner, int) {
        return partner ? Option<C>(zipper(a, partner.get())) : Option<C>();
    });
}

template <Iterable As, Iterable Bs>
auto zip(As as, Bs bs) {
    return zip(std::move(as), std::move(bs), [](ElementOf<As> a, ElementOf<Bs> b) { return Tpl{a, b}; });
}

/// As long as `as`; an element without a partner goes to `generateMissing` with its position.
template <Iterable As, Iterable Bs, class Zipper, class Missing,
          class C = HeldResult<Zipper, ElementOf<As>, ElementOf<Bs>>>
Sequence<C> zipLeft(As as, Bs bs, Zipper zipper, Missing generateMissing) {
    return detail::inStep<C>(std::move(as), std::move(bs), [=](const auto& a, const auto& partner, int index) {
        return partner ? Option<C>(zipper(a, partner.get())) : Option<C>(generateMissing(a, index));
    });
}

/// As long as `bs`.
template <Iterable As, Iterable Bs, class Zipper, class Missing>
auto zipRight(As as, Bs bs, Zipper zipper, Missing generateMissing) {
    const auto swapped = [zipper](const ElementOf<Bs>& b, const ElementOf<As>& a) { return zipper(a, b); };
    return zipLeft(std::move(bs), std::move(as), swapped, std::move(generateMissing));
}

template <Iterable R>
Sequence<Tpl<ElementOf<R>, int>> zipWithIndex(R items) {
    using A = ElementOf<R>;
    return collect(std::move(items), [](const A& item, int index) { return some(Tpl<A, int>{item, index}); });
}

/// Every run of `windowSize` consecutive elements. A size of 0 throws at the first step.
template <Iterable R, class Window = std::vector<ElementOf<R>>>
Sequence<Window> slidingWindow(R items, std::uint32_t windowSize) {
    return lazily(std::move(items)).template through<Window>([windowSize, window = Window()](auto& cursor) mutable {
        if (windowSize == 0) throw ArgumentException("Window size can't be 0!", "windowSize");
        if (window.size() == windowSize) window.erase(window.begin());
        while (window.size() < windowSize && cursor.MoveNext()) window.push_back(cursor.Current());
        return window.size() == windowSize ? some(window) : None;
    });
}

/// Sorted stably at every walk by a `Comparable`.
template <Iterable R, class Ordering>
OrderedSequence<ElementOf<R>> OrderBySafe(R source, Ordering cmp) {
    struct Key {
        ElementOf<R> item;
        Ordering cmp;
        int CompareTo(const Key& other) const { return cmp.Compare(item, other.item); }
    };
    return exts::IEnumerableExts::OrderBySafe(std::move(source), [cmp](const ElementOf<R>& item) {
        return Key{item, cmp};
    });
}

} // namespace Extensions::IEnumerableExts

namespace GenerationAttributes::Helpers {

/// The elements' texts joined by ", ", as the text of a record shows a collection between its brackets.
std::string enumerableToString(const Iterable auto& items) { return exts::IEnumerableExts::mkString(items, ", "); }

} // namespace GenerationAttributes::Helpers
} // namespace qel::lib
