/*
 * Lookup and building helpers for dictionaries, with a few for sets and key-value pairs. The
 * lookups differ in what a missing key yields: an empty option, a `Left` with a text, a fallback
 * or an exception. The building helpers change the dictionary they are given and return a
 * reference to it, so calls can be chained. The set and pair helpers leave their input alone and
 * return a new value.
 */
#pragma once

#include <string>

#include "core/collections/dictionary.h"
#include "core/collections/immutable_dictionary.h"
#include "core/collections/immutable_set.h"
#include "core/collections/list_exts.h"
#include "core/text/sequence_text.h"

namespace qel::lib {

/// For `Dictionary` and, where nothing changes, `ImmutableDictionary`.
namespace Extensions::IDictionaryExts {

using exts::IListExts::isEmpty;
using exts::IListExts::nonEmpty;

template <class Map>
Option<typename Map::ValueType> get(const Map& dict, const typename Map::KeyType& key) {
    return dict.get(key);
}

template <class Map>
Option<typename Map::ValueType> getAndRemove(Map& dict, const typename Map::KeyType& key) {
    // The value has to be read before the removal. A missing key leaves the dictionary untouched.
    auto value = dict.get(key);
    if (value) dict.remove(key);
    return value;
}

template <class Map, class Result = Either<std::string, typename Map::ValueType>>
Result getE(const Map& dict, const typename Map::KeyType& key) {
    const auto* value = dict.find(key);
    // `find` gives null for a missing key, so the error text is formatted only on a miss.
    return value ? Result::Right(*value) : Result::Left(format("Can't find '{0}'!", key));
}

/// `orElse` is a value, or a function that is called only for a missing key.
template <class Map, class OrElse>
typename Map::ValueType getOrElse(const Map& dict, const typename Map::KeyType& key, OrElse&& orElse) {
    return dict.get(key).getOrElse(std::forward<OrElse>(orElse));
}

/// A missing key throws `KeyNotFoundException` with the whole dictionary in its message.
template <class Map>
const typename Map::ValueType& a(const Map& dict, const typename Map::KeyType& key) {
    // The reference points at the value inside the dictionary, so it is good only as long as that
    // entry stays in place.
    if (const auto* value = dict.find(key)) return *value;
    fail<KeyNotFoundException>("Cannot find {0} in {1}", key, exts::AnyExts::asDebugString(dict));
}

// A key that is present throws.
template <class K, class V>
Dictionary<K, V>& addAnd(Dictionary<K, V>& dict, KeyValuePair<K, V> pair) {
    dict.add(std::move(pair));
    return dict;
}

// Only the dictionary decides `K` and `V`, so a string literal can be passed where the key is a
// `std::string`.
template <class K, class V>
Dictionary<K, V>& addAnd(Dictionary<K, V>& dict, std::type_identity_t<K> key, std::type_identity_t<V> value) {
    return addAnd(dict, KeyValuePair<K, V>{std::move(key), std::move(value)});
}

template <class K, class V>
Dictionary<K, V>& addOptAnd(Dictionary<K, V>& dict, std::type_identity_t<K> key, const Option<V>& valueOpt) {
    // An empty option drops the key as well, and a key that is already present then does no harm.
    return valueOpt ? addAnd(dict, std::move(key), valueOpt.get()) : dict;
}

template <class K, class V, Iterable R>
Dictionary<K, V>& addAll(Dictionary<K, V>& dict, const R& pairs) {
    // The pairs go in one at a time, so when one of them throws, those before it stay in the
    // dictionary.
    for (const auto& [key, value] : pairs) dict.add(key, value);
    return dict;
}

} // namespace Extensions::IDictionaryExts

namespace ImmutableDictionaryBuilderExts {

/// Accepts a key that is present with an equal value.
template <class K, class V>
Dictionary<K, V>& Add2(Dictionary<K, V>& builder, std::type_identity_t<K> k, std::type_identity_t<V> v) {
    ImmutableDictionary<K, V>::addTo(builder, {std::move(k), std::move(v)});
    return builder;
}

} // namespace ImmutableDictionaryBuilderExts

namespace ImmutableHashSetExts {

template <class A>
ImmutableHashSet<A> toggle(const ImmutableHashSet<A>& set, const std::type_identity_t<A>& a) {
    // Applying it twice restores the contents: {1, 2} toggled with 2 gives {1}, and toggled with 2
    // again gives {1, 2}.
    return set.contains(a) ? set.remove(a) : set.add(a);
}

} // namespace ImmutableHashSetExts

namespace ImmutableCollectionExts {

template <class A, Iterable R>
ImmutableHashSet<A> addAll(const ImmutableHashSet<A>& set, const R& items) {
    return set.unionWith(items);
}

} // namespace ImmutableCollectionExts

namespace KeyValuePairExts {

template <class K, class V, class KeyMapper, class ValueMapper>
auto map(const KeyValuePair<K, V>& kv, KeyMapper&& keyMapper, ValueMapper&& valueMapper) {
    // The key gets a statement of its own so that `keyMapper` runs before `valueMapper`; C++ does
    // not fix the order in which arguments of one call are evaluated.
    auto key = keyMapper(kv.Key);
    return KV::a(std::move(key), valueMapper(kv.Value));
}

template <class K, class V, class Mapper>
auto mapKey(const KeyValuePair<K, V>& kv, Mapper&& mapper) {
    return KV::a(mapper(kv.Key), kv.Value);
}

template <class K, class V, class Mapper>
auto mapValue(const KeyValuePair<K, V>& kv, Mapper&& mapper) {
    return KV::a(kv.Key, mapper(kv.Value));
}

} // namespace KeyValuePairExts
} // namespace qel::lib
