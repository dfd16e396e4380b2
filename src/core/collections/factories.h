#pragma once

#include "core/collections/dictionary.h"
#include "core/collections/hash_set.h"
#include "core/collections/list_exts.h"
#include "core/collections/sorted_list.h"
#include "core/comparers/comparisons.h"

// Containers that compare keys with the program-wide default comparer as it is at their creation.
namespace qel::lib {

namespace ICollectionExtensions {

template <class C, Iterable R>
C& AddAll(C& collection, const R& values) {
    for (const auto& value : values) {
        if constexpr (requires { collection.push_back(value); }) {
            collection.push_back(value);
        } else if constexpr (requires { collection.Add(value); }) {
            collection.Add(value);
        } else {
            collection.add(value);
        }
    }
    return collection;
}

} // namespace ICollectionExtensions

namespace detail {

template <template <class, class> class Map, template <class> class Kind>
struct MapFactory {
    template <class K, class V>
    static Map<K, V> Create(int capacity = 0) {
        Map<K, V> map(Kind<K>::Default());
        map.reserve(checkCount(capacity, "capacity"));
        return map;
    }

    template <Iterable Source>
    static auto Create(const Source& dictionary) {
        auto map = Create<typename Source::KeyType, typename Source::ValueType>();
        ICollectionExtensions::AddAll(map, dictionary);
        return map;
    }
};

} // namespace detail

template <>
class Dictionary<> : public detail::MapFactory<lib::Dictionary, EqComparer> {};

template <>
class SortedList<> : public detail::MapFactory<lib::SortedList, Comparer> {};

template <>
class HashSet<> {
public:
    template <class T>
    static HashSet<T> Create() {
        return HashSet<T>(EqComparer<T>::Default());
    }

    template <Iterable R>
    static auto Create(const R& collection) {
        auto set = Create<ElementOf<R>>();
        set.addAll(collection);
        return set;
    }
};

namespace IListExtensions {

/// Stable and in place. `order` is a comparer, or a function that gives a negative number, 0 or a positive one.
template <class List, class Order>
void InsertionSort(List& list, const Order& order) {
    using T = ElementOf<List>;
    if constexpr (std::is_convertible_v<Order, ComparerPtr<T>>) {
        InsertionSort(list, Comparisons<T>::ToComparison(order));
    } else {
        for (int i = 1; i < countOf(list); ++i) {
            int place = i;
            // Elements move only once the place is known, so a comparison that throws loses none.
            while (place >= 1 && order(list[place - 1], list[i]) > 0) --place;
            T item = std::move(list[i]);
            for (int j = i; j > place; --j) list[j] = std::move(list[j - 1]);
            list[place] = std::move(item);
        }
    }
}

template <class List>
void InsertionSort(List& list) {
    InsertionSort(list, Comparisons<ElementOf<List>>::Default());
}

} // namespace IListExtensions

} // namespace qel::lib
