/*
 * Builds parsers for immutable collections and dictionaries out of the simpler parsers of
 * `Config`. Sequences are parsed as a list and then converted, while dictionaries come from a JSON
 * object or from a list of pairs. Code that uses these members needs this header, because their
 * return types are deduced from the bodies.
 */
#pragma once

#include "core/collections/dictionary.h"
#include "core/collections/immutable_dictionary.h"
#include "core/collections/immutable_list.h"
#include "core/collections/immutable_set.h"
#include "core/json/config.h"

namespace qel::lib {

template <class A>
auto Config::immutableArrayParser(Parser<A> parser) {
    return listParser(std::move(parser)).template mapTo<ImmutableArray<A>>();
}

template <class A>
auto Config::immutableArrayCParser(Parser<A> parser) {
    return listParser(std::move(parser)).template mapTo<ImmutableArrayC<A>>();
}

template <class A>
auto Config::immutableListParser(Parser<A> parser) {
    return listParser(std::move(parser)).template mapTo<ImmutableList<A>>();
}

template <class A>
auto Config::immutableHashSetParser(Parser<A> parser) {
    return listParser(std::move(parser)).template mapTo<ImmutableHashSet<A>>();
}

template <class K, class KeyFrom, class V>
auto Config::dictParser(Parser<K, KeyFrom> keyParser, Parser<V> valueParser) {
    using Map = Dictionary<K, V>;
    // Captures by value, since the returned parser outlives this call.
    return jsClassParser().flatMap([=](const ConfigPath& path, const JsonObjectPtr& object) {
        Map map;
        map.reserve(object->size());
        for (const auto& [name, node] : *object) {
            // The key is parsed from the property name, with the path of the enclosing object; the
            // value below gets the path extended by that name.
            auto key = keyParser(path, name);
            if (key.isLeft()) return ConfigResult<Map>::Left(key.unsafeGetLeft());
            // Different names can give equal keys: a number parser might read both "1" and "01" as
            // 1. The error shows the value already stored.
            if (const V* known = map.find(key.unsafeGetRight())) {
                return parseErrorEFor<Map>(path, name, format("key already exists as '{0}'", *known));
            }
            auto value = valueParser(path / name, node);
            // The first bad key or value ends the parse, and the entries gathered so far are
            // dropped.
            if (value.isLeft()) return ConfigResult<Map>::Left(value.unsafeGetLeft());
            map.add(takeRight(key), takeRight(value));
        }
        return ConfigResult<Map>::Right(std::move(map));
    });
}

template <class K, class KeyFrom, class V>
auto Config::immutableDictParser(Parser<K, KeyFrom> keyParser, Parser<V> valueParser) {
    return dictParser(std::move(keyParser), std::move(valueParser)).template mapTo<ImmutableDictionary<K, V>>();
}

template <class K, class V>
auto Config::listImmutableDictParser(Parser<K> keyParser, Parser<V> valueParser) {
    // Here keys come from list elements, not property names, so they need not be strings in the
    // JSON.
    const auto pairParser =
        keyParser.tpl(valueParser, [](K key, V value) { return KV::a(std::move(key), std::move(value)); });
    return listParser(pairParser).map([](const std::vector<KeyValuePair<K, V>>& pairs) {
        return toImmutableDictionary(pairs);
    });
}

} // namespace qel::lib
