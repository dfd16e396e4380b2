/*
 * Builds serializers for whole collections out of a serializer for one element. The named
 * functions pick a builder factory and end in collectionRW, which pairs a writer with a reader;
 * the factory settles which collection the reader fills. For dictionaries the element is a
 * key-value pair.
 */
#pragma once

#include "core/binary/serialized_rw.h"
#include "core/collections/builders.h"

// A count, then the elements. Sets drop a repeated element; a repeated key fails the read, except that an immutable
// dictionary accepts it with an equal value.
namespace qel::lib::inline serialization::SerializedRW {

// C is named for the writer because rw tells only the element type; the reader learns it from the
// factory.
template <class A, class C>
ISerializedRW<C> collectionRW(const ISerializedRW<A>& rw, CollectionBuilderFactory<A, C> factory) {
    return a(collectionSerializer<C>(rw), collectionDeserializer(rw, factory));
}

template <class A>
ISerializedRW<std::vector<A>> array(const ISerializedRW<A>& rw) {
    return collectionRW(rw, CollectionBuilderKnownSizeFactory<A>::array);
}

template <class A>
ISerializedRW<ImmutableArray<A>> immutableArray(const ISerializedRW<A>& rw) {
    return collectionRW(rw, CollectionBuilderKnownSizeFactory<A>::immutableArray);
}

template <class A>
ISerializedRW<ImmutableHashSet<A>> immutableHashSet(const ISerializedRW<A>& rw) {
    return collectionRW(rw, CollectionBuilderKnownSizeFactory<A>::immutableHashSet);
}

template <class K, class V>
ISerializedRW<Dictionary<K, V>> dictionary(const ISerializedRW<KeyValuePair<K, V>>& rw) {
    return collectionRW(rw, CollectionBuilderKnownSizeFactoryKV<K, V>::dictionary);
}

// Key and value become one pair serializer first, so this overload shares the byte layout of the
// one above when that is given the same kv.
template <class K, class V>
ISerializedRW<Dictionary<K, V>> dictionary(const ISerializedRW<K>& kRW, const ISerializedRW<V>& vRW) {
    return dictionary(kv(kRW, vRW));
}

template <class K, class V>
ISerializedRW<ImmutableDictionary<K, V>> immutableDictionary(const ISerializedRW<KeyValuePair<K, V>>& rw) {
    return collectionRW(rw, CollectionBuilderKnownSizeFactoryKV<K, V>::immutableDictionary);
}

template <class K, class V>
ISerializedRW<ImmutableDictionary<K, V>> immutableDictionary(const ISerializedRW<K>& kRW, const ISerializedRW<V>& vRW) {
    return immutableDictionary(kv(kRW, vRW));
}

} // namespace qel::lib::inline serialization::SerializedRW
