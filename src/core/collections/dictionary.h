#pragma once

#include <initializer_list>

#include "core/collections/detail/hash_table.h"
#include "core/collections/detail/map_reads.h"
#include "core/values/key_value_pair.h"

namespace qel::lib {

/// A hash map that is walked in insertion order. Adding a key moves the entries: keep no pointer across it.
template <class K = void, class V = void>
class Dictionary : public detail::HashTable<K, KeyValuePair<K, V>>, public detail::MapReads<Dictionary<K, V>, K, V> {
    using Table = detail::HashTable<K, KeyValuePair<K, V>>;
    using Reads = detail::MapReads<Dictionary, K, V>;

public:
    Dictionary() = default;
    explicit Dictionary(EqComparerPtr<K> comparer) : Table(std::move(comparer)) {}

    Dictionary(std::initializer_list<KeyValuePair<K, V>> entries) {
        for (const auto& entry : entries) add(entry);
    }

    using Reads::at;
    using Table::begin;
    using Table::end;

    /// For changing values; the keys must stay as they are.
    auto begin() { return this->mutableBegin(); }
    auto end() { return this->mutableEnd(); }

    /// Null for a missing key.
    const V* find(const K& key) const {
        const auto* entry = this->findEntry(key);
        return entry ? &entry->Value : nullptr;
    }

    V* find(const K& key) { return const_cast<V*>(std::as_const(*this).find(key)); }
    V& at(const K& key) { return const_cast<V&>(Reads::at(key)); }

    /// Adds a default value for a missing key.
    V& operator[](const K& key) {
        V* value = find(key);
        return value ? *value : this->append({key, V{}}).Value;
    }

    /// Throws `ArgumentException` for a key that is present.
    V& add(K key, V value) {
        if (find(key)) detail::failDuplicateKey(FormatArg(key));
        return this->append({std::move(key), std::move(value)}).Value;
    }

    V& add(KeyValuePair<K, V> entry) { return add(std::move(entry.Key), std::move(entry.Value)); }

    /// False, and no change, for a key that is present.
    bool tryAdd(K key, V value) {
        if (find(key)) return false;
        this->append({std::move(key), std::move(value)});
        return true;
    }

    /// A key that is present keeps its place in the order.
    void set(K key, V value) {
        if (V* held = find(key)) {
            *held = std::move(value);
        } else {
            this->append({std::move(key), std::move(value)});
        }
    }
};

} // namespace qel::lib
