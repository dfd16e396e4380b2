#pragma once

#include <initializer_list>

#include "core/collections/detail/hash_table.h"

namespace qel::lib {

/// A hash set that is walked in insertion order.
template <class T = void>
class HashSet : public detail::HashTable<T, T> {
public:
    HashSet() = default;
    explicit HashSet(EqComparerPtr<T> comparer) : detail::HashTable<T, T>(std::move(comparer)) {}
    HashSet(std::initializer_list<T> items) { addAll(items); }

    bool contains(const T& item) const { return this->findEntry(item) != nullptr; }

    /// False when an equal element is present; that one stays.
    bool add(T item) {
        if (contains(item)) return false;
        this->append(std::move(item));
        return true;
    }

    template <Iterable R>
    void addAll(const R& items) {
        for (const auto& item : items) add(item);
    }
};

} // namespace qel::lib
