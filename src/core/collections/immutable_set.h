/*
 * Does set arithmetic on plain vectors: an operation lists this set's elements, adds or drops
 * some, and builds a new `Self` from the result. `FrozenSet` relies on `Self` for two things, a
 * constructor from a vector that drops duplicates and a `contains`. One set supplies them with a
 * hash set, the other with a sorted vector. The sizes are compared at the end, so that a change
 * without effect returns the set itself.
 */
#pragma once

#include <algorithm>

#include "core/collections/detail/frozen.h"
#include "core/collections/hash_set.h"
#include "core/comparers/ordering.h"
#include "core/errors.h"

// Shared sets that never change. `==` is identity; an operation that changes nothing gives the same set.
namespace qel::lib {

namespace detail {

template <class Self, class T, class Container>
class FrozenSet : public Frozen<Self, Container> {
public:
    using value_type = T;
    using const_iterator = typename Container::const_iterator;
    using Builder = Container;

    [[nodiscard]] Self add(const T& item) const { return unionWith(std::initializer_list<T>{item}); }
    [[nodiscard]] Self remove(const T& item) const { return except(std::initializer_list<T>{item}); }

    template <Iterable R>
    [[nodiscard]] Self unionWith(const R& others) const {
        // This set's elements come first, so of two equal ones the constructor keeps the one
        // already held. {1, 2} with {2, 3} lists 1, 2, 2, 3 and ends as 1, 2, 3.
        std::vector<T> all = toVector(*this);
        for (const auto& item : others) all.push_back(item);
        return unlessSameSize(all);
    }

    template <Iterable R>
    [[nodiscard]] Self except(const R& others) const {
        return keeping(Self(toVector(others)), false);
    }

    template <Iterable R>
    [[nodiscard]] Self intersect(const R& others) const {
        return keeping(Self(toVector(others)), true);
    }

    /// Whether both hold the same elements.
    template <Iterable R>
    bool setEquals(const R& others) const {
        // Drops duplicates, without which the sizes could not be compared. {1, 2} against {2, 2,
        // 3} passes the size test with 2 == 2, but 1 is left over, so the answer is false.
        const Self other(toVector(others));
        return other.size() == this->size() && keeping(other, false).empty();
    }

protected:
    using Frozen<Self, Container>::Frozen;

private:
    Self keeping(const Self& others, bool members) const {
        std::vector<T> kept = toVector(*this);
        // `members` true keeps the common elements, false the others: of {1, 2, 3} against {2},
        // true leaves 2 and false leaves 1 and 3.
        std::erase_if(kept, [&](const T& item) { return others.contains(item) != members; });
        return unlessSameSize(kept);
    }

    // `items` must hold all of this set's elements or only some of them; otherwise equal sizes
    // would not mean equal sets.
    Self unlessSameSize(const std::vector<T>& items) const {
        Self other(items);
        return other.size() == this->size() ? this->self() : other;
    }
};

} // namespace detail

/// Walked in insertion order.
template <class T>
class ImmutableHashSet : public detail::FrozenSet<ImmutableHashSet<T>, T, HashSet<T>> {
    using Base = detail::FrozenSet<ImmutableHashSet, T, HashSet<T>>;

public:
    ImmutableHashSet() = default;
    explicit ImmutableHashSet(HashSet<T> items) : Base(std::move(items)) {}
    explicit ImmutableHashSet(const std::vector<T>& items) : Base(distinct(items)) {}
    ImmutableHashSet(std::initializer_list<T> items) : Base(HashSet<T>(items)) {}

    bool contains(const T& item) const { return this->items().contains(item); }

private:
    static HashSet<T> distinct(const std::vector<T>& items) {
        HashSet<T> set;
        set.addAll(items);
        return set;
    }
};

/// Walked in the elements' own order.
template <class T>
class ImmutableSortedSet : public detail::FrozenSet<ImmutableSortedSet<T>, T, std::vector<T>> {
    using Base = detail::FrozenSet<ImmutableSortedSet, T, std::vector<T>>;

public:
    ImmutableSortedSet() = default;
    explicit ImmutableSortedSet(std::vector<T> items) : Base(sortedDistinct(std::move(items))) {}
    ImmutableSortedSet(std::initializer_list<T> items) : Base(sortedDistinct(items)) {}

    // The search must use the order that `sortedDistinct` sorted by. Elements that tie in it count
    // as the same; `equals` plays no part.
    bool contains(const T& item) const { return std::binary_search(this->begin(), this->end(), item, &before); }
    decltype(auto) operator[](std::int64_t index) const { return this->items()[checkIndex(index, this->size())]; }

private:
    static bool before(const T& a, const T& b) { return compareValues(a, b) < 0; }

    static std::vector<T> sortedDistinct(std::vector<T> items) {
        // Stable, so that the first of several tied elements stays first and is the one `unique`
        // keeps.
        std::stable_sort(items.begin(), items.end(), &before);
        // Enough for a tie only because the items are sorted: an earlier one is then either before
        // the later one or tied with it.
        const auto tie = [](const T& a, const T& b) { return !before(a, b); };
        items.erase(std::unique(items.begin(), items.end(), tie), items.end());
        return items;
    }
};

template <Iterable R>
ImmutableHashSet<ElementOf<R>> toImmutableHashSet(const R& range) {
    return ImmutableHashSet<ElementOf<R>>(toVector(range));
}

template <Iterable R>
ImmutableSortedSet<ElementOf<R>> toImmutableSortedSet(const R& range) {
    return ImmutableSortedSet<ElementOf<R>>(toVector(range));
}

namespace exts::IImmutableSetExts {

template <class Set>
bool nonEmpty(const Set& list) {
    return !list.empty();
}

} // namespace exts::IImmutableSetExts

} // namespace qel::lib
