/*
 * Builds collections either from listed arguments or by calling a creator with each index. The
 * element type comes from the first argument or from what the creator returns, and the array and
 * list fills all go through `listFill`.
 */
#pragma once

#include "core/collections/hash_set.h"
#include "core/collections/views.h"
#include "core/functional/f.h"

namespace qel::lib::F {

template <class A, class... More>
std::vector<Held<A>> list(A&& first, More&&... more) {
    // The first argument sets the element type and the others must convert to it without
    // narrowing. The elements pass through an initializer list, which copies them into the vector,
    // so move-only types do not fit.
    return {std::forward<A>(first), std::forward<More>(more)...};
}

template <class A>
std::vector<A> list() {
    // With no argument to deduce from, the caller names the type, as in `list<int>()`.
    return {};
}

template <class... Args>
auto ilist(Args&&... args) {
    return list(std::forward<Args>(args)...);
}

template <class A, class... More>
LinkedList<Held<A>> linkedList(A&& first, More&&... more) {
    return {std::forward<A>(first), std::forward<More>(more)...};
}

template <class A, class... More>
ReadOnlyLinkedList<Held<A>> roLinkedList(A&& first, More&&... more) {
    return ReadOnlyLinkedList<>::a(
        std::make_shared<LinkedList<Held<A>>>(linkedList(std::forward<A>(first), std::forward<More>(more)...)));
}

template <class A, class... More>
HashSet<Held<A>> hashSet(A&& first, More&&... more) {
    return {std::forward<A>(first), std::forward<More>(more)...};
}

/// A repeated key throws `ArgumentException`.
template <class K, class V, std::same_as<Tpl<K, V>>... More>
Dictionary<K, V> dict(const Tpl<K, V>& first, const More&... more) {
    return {KeyValuePair<K, V>{first._1, first._2}, KeyValuePair<K, V>{more._1, more._2}...};
}

template <class... Args>
auto iDict(const Args&... args) {
    return dict(args...);
}

template <class A>
std::vector<A> emptyList(int capacity = 0) {
    std::vector<A> items;
    items.reserve(checkCount(capacity, "capacity"));
    return items;
}

template <class T>
const std::vector<T>& emptyArray() {
    return EmptyArray<T>::_;
}

/// `creator` of 0 to `size` - 1, in that order. A negative size throws.
template <class Creator>
auto listFill(int size, Creator&& creator) {
    // Reserving first spares the loop any reallocation, and a negative size is rejected before
    // `creator` runs.
    auto items = emptyList<HeldResult<Creator, int>>(size);
    for (int i = 0; i < size; ++i) items.push_back(creator(i));
    return items;
}

template <class Creator>
auto arrayFill(int size, Creator&& creator) {
    return listFill(size, creator);
}

template <class Creator>
auto iArrayFill(int size, Creator&& creator) {
    return ImmutableArray<HeldResult<Creator, int>>(listFill(size, creator));
}

/// A negative size gives the empty list.
template <class Creator>
auto iListFill(int size, Creator&& creator) {
    // A size of -3 becomes 0 here, so `listFill` does not throw and `creator` is not called.
    return ImmutableList<HeldResult<Creator, int>>(listFill(std::max(size, 0), creator));
}

template <class Creator>
auto dictFill(int size, Creator&& creator) {
    using Entry = HeldResult<Creator, int>;
    // `creator` returns whole entries, whose `Key` and `Value` members set the types of the
    // dictionary.
    Dictionary<decltype(Entry::Key), decltype(Entry::Value)> entries;
    entries.reserve(checkCount(size, "size"));
    for (int i = 0; i < size; ++i) entries.add(creator(i));
    return entries;
}

} // namespace qel::lib::F
