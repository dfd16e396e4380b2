#pragma once

#include "core/collections/detail/frozen.h"
#include "core/collections/dictionary.h"

namespace qel::lib {

/// A shared map that never changes, walked in insertion order. `==` is identity; an operation that changes nothing
/// gives the same map.
template <class K, class V>
class ImmutableDictionary : public detail::Frozen<ImmutableDictionary<K, V>, Dictionary<K, V>>,
                            public detail::MapReads<ImmutableDictionary<K, V>, K, V> {
public:
    using value_type = KeyValuePair<K, V>;
    using const_iterator = typename Dictionary<K, V>::const_iterator;
    using Builder = Dictionary<K, V>;

    ImmutableDictionary() = default;
    explicit ImmutableDictionary(Builder entries) : detail::Frozen<ImmutableDictionary, Builder>(std::move(entries)) {}
    ImmutableDictionary(std::initializer_list<value_type> entries) : ImmutableDictionary(Builder(entries)) {}

    const V* find(const K& key) const { return this->items().find(key); }

    /// Accepts a key that is present with an equal value; with another value throws `ArgumentException`.
    [[nodiscard]] ImmutableDictionary add(K key, V value) const {
        if (holds(this->items(), key, value)) return *this;
        return this->changed([&](Builder& entries) { entries.add(std::move(key), std::move(value)); });
    }

    [[nodiscard]] ImmutableDictionary setItem(K key, V value) const {
        if (holds(this->items(), key, value)) return *this;
        return this->changed([&](Builder& entries) { entries.set(std::move(key), std::move(value)); });
    }

    [[nodiscard]] ImmutableDictionary remove(const K& key) const {
        if (!find(key)) return *this;
        return this->changed([&](Builder& entries) { entries.remove(key); });
    }

    /// Adds to a builder by the rule of `add`.
    static void addTo(Builder& builder, value_type entry) {
        if (!holds(builder, entry.Key, entry.Value)) builder.add(std::move(entry));
    }

private:
    static bool holds(const Builder& entries, const K& key, [[maybe_unused]] const V& value) {
        if constexpr (
            requires { value.Equals(value); } || requires { value == value; }) {
            const V* held = entries.find(key);
            return held && equals(*held, value);
        } else {
            return false;
        }
    }
};

template <Iterable R>
auto toImmutableDictionary(const R& entries) {
    using Result = ImmutableDictionary<decltype(ElementOf<R>::Key), decltype(ElementOf<R>::Value)>;
    typename Result::Builder builder;
    for (const auto& entry : entries) Result::addTo(builder, entry);
    return Result(std::move(builder));
}

} // namespace qel::lib
