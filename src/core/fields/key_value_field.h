#pragma once

#include "core/fields/fields.h"
#include "core/values/key_value_pair.h"

namespace qel::lib {

/// An entry of a table that files hold as a list, such as one whose keys are not scalars.
template <class K, class V>
struct InspectorKeyValuePair {
    K key{};
    V value{};

    KeyValuePair<K, V> ToKeyValuePair() const { return {key, value}; }
    QEL_FIELDS(key, value)
};

} // namespace qel::lib
