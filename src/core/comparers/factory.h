/*
 * Chooses at compile time how a type without typed support gets a comparer, and returns an empty
 * Option if there is no way. Pairs are compared through the defaults of their key and value types,
 * enumerations through EquatableEqComparer, and other value types through a delegate around their
 * == or Equals.
 */
#pragma once

#include "core/comparers/basic_comparers.h"
#include "core/comparers/pair_comparers.h"
#include "core/comparers/type_id.h"
#include "core/values/option.h"

/// Builds comparers for value types out of what the types offer. The built ones read the defaults of defaults.h.
namespace qel::lib::Factory {

/// Reads X's default equality comparer anew at every use.
template <class X>
struct ExistingEqComparer {
    // Because nothing is stored here, a default replaced by setDefault also takes effect in pair
    // comparers built earlier.
    static EqComparerPtr<X> get() { return lib::EqComparer<X>::Default(); }
    static bool Equals(const X& l, const X& r) { return get()->Equals(l, r); }
    static int GetHashCode(const X& x) { return get()->GetHashCode(x); }
};

/// Reads X's default ordering anew at every use.
template <class X>
struct ExistingComparer {
    static ComparerPtr<X> get() { return lib::Comparer<X>::Default(); }
    static int Compare(const X& l, const X& r) { return get()->Compare(l, r); }
};

/// A class's `==`, or else its `Equals`.
template <class T>
Option<EqualityPredicate<T>> EqualsExpression() {
    using Result = Option<EqualityPredicate<T>>;
    // The class test keeps built-in types out although they have ==; as they have no Equals
    // either, they end in the empty result.
    if constexpr (std::is_class_v<T> && requires(const T& t) { static_cast<bool>(t == t); }) {
        return Result(EqualityPredicate<T>([](const T& l, const T& r) -> bool { return l == r; }));
    } else if constexpr (requires(const T& t) { static_cast<bool>(t.Equals(t)); }) {
        return Result(EqualityPredicate<T>([](const T& l, const T& r) -> bool { return l.Equals(r); }));
    } else {
        return Result();
    }
}

namespace pairs {

template <class K, class V>
EqComparerPtr<KeyValuePair<K, V>> eqComparer() {
    using Pair = KeyValuePair<K, V>;
    const auto equal = [](const Pair& a, const Pair& b) {
        // Both halves are compared even when the keys differ, so each call uses both defaults.
        const bool keys = ExistingEqComparer<K>::Equals(a.Key, b.Key);
        const bool values = ExistingEqComparer<V>::Equals(a.Value, b.Value);
        return keys && values;
    };
    const auto hash = [](const Pair& pair) {
        const int value = ExistingEqComparer<V>::GetHashCode(pair.Value);
        const int key = ExistingEqComparer<K>::GetHashCode(pair.Key);
        // The key goes in before the value, although its hash is computed second. The order of
        // mixing is part of the result.
        return detail::hashStep(detail::hashStep(detail::HashCodeSeed, key), value);
    };
    return std::make_shared<FuncEqComparer<Pair>>(equal, hash);
}

} // namespace pairs

template <class T>
Option<EqComparerPtr<T>> EqComparer() {
    using Result = Option<EqComparerPtr<T>>;
    if constexpr (!isValueType<T>) {
        return Result();
    } else if constexpr (std::is_enum_v<T>) {
        // Enumerations need this branch of their own: they are not classes and have no Equals, so
        // EqualsExpression would give nothing for them.
        return Result(EqComparerPtr<T>(detail::sharedComparer<EquatableEqComparer<T>>()));
    } else if constexpr (isKeyValuePair<T>) {
        return Result(pairs::eqComparer<decltype(T::Key), decltype(T::Value)>());
    } else {
        return EqualsExpression<T>().map([](const EqualityPredicate<T>& test) -> EqComparerPtr<T> {
            // Only the test is passed on, so hashing falls back to T's own hash, which has to
            // agree with that test. An empty Option stays empty through map.
            return std::make_shared<FuncEqComparer<T>>(test);
        });
    }
}

/// Only key-value pairs get an ordering.
template <class T>
Option<ComparerPtr<T>> Comparer() {
    using Result = Option<ComparerPtr<T>>;
    if constexpr (isKeyValuePair<T>) {
        return Result(ComparerPtr<T>(std::make_shared<KeyValuePairComparer<decltype(T::Key), decltype(T::Value)>>()));
    } else {
        return Result();
    }
}

} // namespace qel::lib::Factory
