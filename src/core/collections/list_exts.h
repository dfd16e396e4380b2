#pragma once

#include <utility>
#include <vector>

#include "core/collections/dictionary.h"
#include "core/collections/range.h"

namespace qel::lib {

/// The number of elements of a collection with a `Count` or a `size`.
template <class C>
int countOf(const C& collection) {
    if constexpr (requires { collection.Count(); }) {
        return collection.Count();
    } else {
        return static_cast<int>(collection.size());
    }
}

namespace detail {
[[noreturn]] void failListIndex(const std::type_info& element, int count, int index);
/// The number of elements in the slice.
int checkSlice(int length, int startIndex, int count);
} // namespace detail

namespace exts {

namespace ICollectionExts {

template <class C>
bool indexValid(const C& collection, int index) {
    return index >= 0 && index < countOf(collection);
}

} // namespace ICollectionExts

namespace IListExts {

/// The element at `index`; a bad one throws `ArgumentOutOfRangeException`.
template <class List>
decltype(auto) a(const List& list, int index) {
    if (!ICollectionExts::indexValid(list, index)) detail::failListIndex(typeid(ElementOf<List>), countOf(list), index);
    return list[index];
}

/// Writes the default value for a bad index.
template <class List, class A>
bool tryGet(const List& list, int index, A& a) {
    const bool valid = ICollectionExts::indexValid(list, index);
    a = valid ? A(list[index]) : A{};
    return valid;
}

template <class List, class A>
bool tryLast(const List& list, A& a) {
    return tryGet(list, countOf(list) - 1, a);
}

template <class List>
bool isEmpty(const List& list) {
    return countOf(list) == 0;
}

template <class List>
bool nonEmpty(const List& list) {
    return countOf(list) != 0;
}

/// A repeated key throws `ArgumentException`.
template <Iterable R, class KeyGetter, class ValueGetter>
auto toDict(const R& list, KeyGetter&& keyGetter, ValueGetter&& valueGetter) {
    using A = const ElementOf<R>&;
    Dictionary<HeldResult<KeyGetter, A>, HeldResult<ValueGetter, A>> dict;
    for (const auto& item : list) {
        HeldResult<KeyGetter, A> key = keyGetter(item);
        HeldResult<ValueGetter, A> value = valueGetter(item);
        if (const auto* current = dict.find(key)) {
            fail<ArgumentException>("Can't add duplicate key '{0}', current value={1}, new value={2}", key, *current,
                                    value);
        }
        dict.add(std::move(key), std::move(value));
    }
    return dict;
}

template <Iterable R>
auto toDict(const R& pairs) {
    return toDict(
        pairs, [](const auto& pair) { return pair.Key; }, [](const auto& pair) { return pair.Value; });
}

} // namespace IListExts

namespace ArrayExts {

template <Iterable R, class Mapper>
auto map(const R& source, Mapper&& mapper) {
    std::vector<HeldResult<Mapper, const ElementOf<R>&>> result;
    result.reserve(countOf(source));
    for (const auto& item : source) result.push_back(mapper(item));
    return result;
}

/// A copy of `count` elements, or of the rest for a negative count. A slice never starts at the array's end.
template <Iterable R>
std::vector<ElementOf<R>> slice(const R& a, int startIndex, int count = -1) {
    count = detail::checkSlice(countOf(a), startIndex, count);
    return std::vector<ElementOf<R>>(a.begin() + startIndex, a.begin() + startIndex + count);
}

} // namespace ArrayExts

namespace ValueTupleExts {

template <class A, class B, class Fn>
std::pair<A, HeldResult<Fn, const B&>> map2(const std::pair<A, B>& t, Fn&& f) {
    return {t.first, f(t.second)};
}

} // namespace ValueTupleExts

namespace IDictionaryExts {

/// The value under `key`, stored first from `ifNotFound` (of the key or of nothing) when there is none.
template <class K, class V, class IfNotFound>
V& getOrUpdate(Dictionary<K, V>& dict, const std::type_identity_t<K>& key, IfNotFound&& ifNotFound) {
    if (V* value = dict.find(key)) return *value;
    if constexpr (std::is_invocable_v<IfNotFound&, const K&>) {
        return dict.add(key, ifNotFound(key));
    } else {
        return dict.add(key, ifNotFound());
    }
}

} // namespace IDictionaryExts

} // namespace exts

} // namespace qel::lib
