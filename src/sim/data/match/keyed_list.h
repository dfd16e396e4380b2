#pragma once

#include <utility>
#include <vector>

namespace detrix {

/// A match's few participants or weapons by key, in the order in which they were added.
template <class Key, class Value>
using KeyedList = std::vector<std::pair<Key, Value>>;

/// Null when the key is absent.
template <class Key, class Value>
const Value* findValue(const KeyedList<Key, Value>& list, const Key& key) {
    for (const auto& entry : list) {
        if (entry.first == key) return &entry.second;
    }
    return nullptr;
}

/// A known key keeps its place.
template <class Key, class Value>
void setValue(KeyedList<Key, Value>& list, const Key& key, Value value) {
    for (auto& entry : list) {
        if (entry.first != key) continue;
        entry.second = std::move(value);
        return;
    }
    list.emplace_back(key, std::move(value));
}

} // namespace detrix
