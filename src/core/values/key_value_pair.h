/*
 * Pairs a key with a value and derives equality, hash and text from both members through the
 * library's shared helpers.
 */
#pragma once

#include <string>
#include <type_traits>
#include <utility>

#include "core/equality.h"
#include "core/text/to_text.h"

namespace qel::lib {

/// An entry of a map.
template <class K, class V>
struct KeyValuePair {
    using UntypedEquality = void;

    K Key{};
    V Value{};

    bool operator==(const KeyValuePair& other) const { return equals(Key, other.Key) && equals(Value, other.Value); }
    int GetHashCode() const { return combineHash(hashOf(Key), hashOf(Value)); }
    std::string ToString() const { return "[" + toText(Key) + ", " + toText(Value) + "]"; }
};

// Matches the exact type only; a const-qualified pair or a reference to one gives false.
template <class T>
inline constexpr bool isKeyValuePair = false;
template <class K, class V>
inline constexpr bool isKeyValuePair<KeyValuePair<K, V>> = true;

namespace KV {

// Deduces both types from the arguments, so that callers need not spell them out.
template <class K, class V>
KeyValuePair<Held<K>, Held<V>> a(K&& k, V&& v) {
    return {std::forward<K>(k), std::forward<V>(v)};
}

} // namespace KV

} // namespace qel::lib
