#pragma once

#include <algorithm>
#include <vector>

#include "core/collections/detail/map_reads.h"
#include "core/comparers/comparer.h"
#include "core/comparers/ordering.h"
#include "core/values/key_value_pair.h"

namespace qel::lib {

/// A map kept as one array in key order.
template <class K = void, class V = void>
class SortedList : public detail::MapReads<SortedList<K, V>, K, V> {
public:
    using Entry = KeyValuePair<K, V>;

    SortedList() = default;
    /// Without a comparer the keys' own ordering counts.
    explicit SortedList(ComparerPtr<K> comparer) : comparer_(std::move(comparer)) {}

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }
    void reserve(std::size_t capacity) { entries_.reserve(capacity); }
    void clear() { entries_.clear(); }

    const V* find(const K& key) const {
        const auto place = placeOf(key);
        return place != end() && compare(place->Key, key) == 0 ? &place->Value : nullptr;
    }

    V* find(const K& key) { return const_cast<V*>(std::as_const(*this).find(key)); }

    /// Throws `ArgumentException` for a key that is present.
    void add(Entry entry) {
        if (find(entry.Key)) detail::failDuplicateKey(FormatArg(entry.Key));
        const auto place = placeOf(entry.Key);
        entries_.insert(place, std::move(entry));
    }

    void add(K key, V value) { add({std::move(key), std::move(value)}); }

    void set(K key, V value) {
        remove(key);
        add(std::move(key), std::move(value));
    }

    bool remove(const K& key) {
        if (!find(key)) return false;
        entries_.erase(placeOf(key));
        return true;
    }

private:
    int compare(const K& a, const K& b) const { return comparer_ ? comparer_->Compare(a, b) : compareValues(a, b); }

    auto placeOf(const K& key) const {
        return std::partition_point(begin(), end(), [&](const Entry& entry) { return compare(entry.Key, key) < 0; });
    }

    std::vector<Entry> entries_;
    ComparerPtr<K> comparer_;
};

/// The ordered map. Those of this program are small, so the sorted array serves for it too.
template <class K = void, class V = void>
using SortedDictionary = SortedList<K, V>;

} // namespace qel::lib
