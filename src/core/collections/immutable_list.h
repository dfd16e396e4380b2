/*
 * Writes the list operations once, in `FrozenVector`, for three list types. `Self` is the concrete
 * list, so an operation on an `ImmutableArray` gives an `ImmutableArray` again. An edit runs on a
 * copy of the vector, which then moves into a new `Self`. Where an edit may turn out to change
 * nothing, the sizes are compared and the list itself is returned, which keeps it equal under
 * `==`.
 */
#pragma once

#include <initializer_list>
#include <vector>

#include "core/collections/detail/frozen.h"
#include "core/errors.h"

// Shared lists that never change: a change gives a new list, at the price of a copy. Build long ones in a
// `std::vector`. `==` is identity; compare `items()` for the contents.
namespace qel::lib {

namespace detail {

template <class Self, class T>
class FrozenVector : public Frozen<Self, std::vector<T>> {
    using Items = std::vector<T>;

public:
    using value_type = T;
    using const_iterator = typename Items::const_iterator;
    using Builder = Items;

    FrozenVector() = default;
    explicit FrozenVector(Items items) : Frozen<Self, Items>(std::move(items)) {}
    FrozenVector(std::initializer_list<T> items) : FrozenVector(Items(items)) {}

    /// Throws `IndexOutOfRangeException` for a bad index.
    decltype(auto) operator[](std::int64_t index) const { return this->items()[checkIndex(index, this->size())]; }

    /// -1 when there is none.
    int indexOf(const T& item) const {
        for (std::size_t i = 0; i < this->size(); ++i) {
            if (equals<T>(this->items()[i], item)) return static_cast<int>(i);
        }
        return -1;
    }

    bool contains(const T& item) const { return indexOf(item) != -1; }

    [[nodiscard]] Self add(T item) const { return insert(this->size(), std::move(item)); }

    template <Iterable R>
    [[nodiscard]] Self addRange(const R& more) const {
        // `more` may be this very list: the items go into a separate copy, so the walk is not
        // disturbed.
        Self joined = this->changed([&](Items& items) {
            for (const auto& item : more) items.push_back(item);
        });
        return unlessSameSize(joined);
    }

    [[nodiscard]] Self insert(std::int64_t index, T item) const {
        // One past the end is allowed, which `add` relies on: a list of 3 takes the indexes 0 to
        // 3, and 3 appends.
        const auto place = checkIndex(index, this->size() + 1);
        return this->changed([&](Items& items) { items.insert(items.begin() + place, std::move(item)); });
    }

    // Gives a new list, unequal under `==`, even when the item equals the one it replaces.
    [[nodiscard]] Self setItem(std::int64_t index, T item) const {
        return this->changed([&](Items& items) { items[checkIndex(index, items.size())] = std::move(item); });
    }

    // Taking out the only item gives a list equal to all empty ones.
    [[nodiscard]] Self removeAt(std::int64_t index) const {
        return this->changed([&](Items& items) { items.erase(items.begin() + checkIndex(index, items.size())); });
    }

    /// Without the first equal element; this very list when there is none.
    [[nodiscard]] Self remove(const T& item) const {
        const int index = indexOf(item);
        return index == -1 ? this->self() : removeAt(index);
    }

    template <class Predicate>
    [[nodiscard]] Self removeAll(Predicate&& matches) const {
        return unlessSameSize(this->changed([&](Items& items) { std::erase_if(items, matches); }));
    }

private:
    // Size is proof enough only for edits that solely add or solely remove. If `removeAll` drops
    // none of 5 items, 5 == 5 and the copy is discarded.
    Self unlessSameSize(const Self& other) const { return other.size() == this->size() ? this->self() : other; }
};

} // namespace detail

template <class T>
class ImmutableList : public detail::FrozenVector<ImmutableList<T>, T> {
public:
    using detail::FrozenVector<ImmutableList, T>::FrozenVector;
};

template <class T>
class ImmutableArray : public detail::FrozenVector<ImmutableArray<T>, T> {
public:
    using detail::FrozenVector<ImmutableArray, T>::FrozenVector;
};

/// An array handed over for reading only.
template <class T = void>
class ImmutableArrayC : public detail::FrozenVector<ImmutableArrayC<T>, T> {
public:
    using detail::FrozenVector<ImmutableArrayC, T>::FrozenVector;

    int Count() const { return static_cast<int>(this->size()); }
};

// Names no element type, so that `ImmutableArrayC<>::move(items)` can deduce it.
template <>
class ImmutableArrayC<> {
public:
    // A vector passed as an rvalue is taken over without copying its elements; an lvalue is copied
    // into the parameter first.
    template <class T>
    static ImmutableArrayC<T> move(std::vector<T> array) {
        return ImmutableArrayC<T>(std::move(array));
    }

    template <Iterable R>
    static ImmutableArrayC<ElementOf<R>> toImmutableArrayC(const R& range) {
        // This is the member above, not `std::move`: finding a class member turns off lookup by
        // argument type.
        return move(toVector(range));
    }
};

template <Iterable R>
ImmutableList<ElementOf<R>> toImmutableList(const R& range) {
    return ImmutableList<ElementOf<R>>(toVector(range));
}

template <Iterable R>
ImmutableArray<ElementOf<R>> toImmutableArray(const R& range) {
    return ImmutableArray<ElementOf<R>>(toVector(range));
}

template <class T>
struct EmptyArray {
    // `constinit` has it ready before any dynamic initialisation runs.
    static inline constinit const std::vector<T> _{};
};

} // namespace qel::lib
