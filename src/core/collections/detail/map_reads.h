/*
 * A null from the derived map's `find` becomes false, `None` or an exception, depending on the
 * question asked. Keys and values are copied out into new vectors, in walk order. The map must
 * pass itself as `Map`, since `self` casts to it statically.
 */
#pragma once

#include <vector>

#include "core/values/option.h"

namespace qel::lib::detail {

[[noreturn]] void failMissingKey(FormatArg key);
[[noreturn]] void failDuplicateKey(FormatArg key);

/// The reading operations of every map, given its `find` and its walk over `KeyValuePair`s.
template <class Map, class K, class V>
class MapReads {
public:
    using KeyType = K;
    using ValueType = V;

    bool containsKey(const K& key) const { return self().find(key) != nullptr; }

    Option<V> get(const K& key) const {
        const V* value = self().find(key);
        return value ? Option<V>(*value) : None;
    }

    /// Throws `KeyNotFoundException` for a missing key.
    const V& at(const K& key) const {
        const V* value = self().find(key);
        if (!value) failMissingKey(FormatArg(key));
        return *value;
    }

    std::vector<K> keys() const {
        std::vector<K> keys;
        for (const auto& entry : self()) keys.push_back(entry.Key);
        return keys;
    }

    // The order is that of `keys`, so equal indexes belong together while the map is unchanged.
    std::vector<V> values() const {
        std::vector<V> values;
        for (const auto& entry : self()) values.push_back(entry.Value);
        return values;
    }

private:
    const Map& self() const { return static_cast<const Map&>(*this); }
};

} // namespace qel::lib::detail
