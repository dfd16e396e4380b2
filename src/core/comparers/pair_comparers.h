#pragma once

#include "core/comparers/comparer.h"
#include "core/numbers.h"
#include "core/values/key_value_pair.h"

namespace qel::lib {

namespace detail {
inline constexpr int HashCodeSeed = 17;
inline constexpr int HashCodeStepMultiplier = 29;

constexpr int hashStep(int hash, int next) { return wrappingAdd(wrappingMul(hash, HashCodeStepMultiplier), next); }
} // namespace detail

/// By key, then by value, each through the default ordering of the moment.
template <class K, class V>
class KeyValuePairComparer final : public Comparer<KeyValuePair<K, V>> {
public:
    int Compare(const KeyValuePair<K, V>& l, const KeyValuePair<K, V>& r) const override {
        const int keysCompared = Comparer<K>::Default()->Compare(l.Key, r.Key);
        return keysCompared != 0 ? keysCompared : Comparer<V>::Default()->Compare(l.Value, r.Value);
    }
};

/// Asks about the keys first, and about the values only when the keys are equal.
template <class K, class V>
class KeyValuePairEqComparer final : public EqComparer<KeyValuePair<K, V>> {
public:
    bool Equals(const KeyValuePair<K, V>& l, const KeyValuePair<K, V>& r) const override {
        return EqComparer<K>::Default()->Equals(l.Key, r.Key) && EqComparer<V>::Default()->Equals(l.Value, r.Value);
    }

    int GetHashCode(const KeyValuePair<K, V>& kvp) const override {
        const int withKey = detail::hashStep(detail::HashCodeSeed, EqComparer<K>::Default()->GetHashCode(kvp.Key));
        return detail::hashStep(withKey, EqComparer<V>::Default()->GetHashCode(kvp.Value));
    }
};

} // namespace qel::lib
