#pragma once

#include <algorithm>
#include <vector>

#include "core/collections/immutable_set.h"
#include "core/functional/shared_function.h"
#include "core/values/option.h"

/// The members of an enumeration that has `QEL_ENUM_NAMES`.
namespace qel::lib::EnumUtils {

/// Each value once, ascending.
template <NamedEnum E>
const ImmutableHashSet<E>& GetValues() {
    static const auto& set = immortal([] {
        std::vector<E> values;
        for (const auto& entry : enumEntries<E>()) values.push_back(static_cast<E>(entry.value));
        std::sort(values.begin(), values.end());
        return ImmutableHashSet<E>(values);
    }());
    return set;
}

/// None, then each value.
template <NamedEnum E>
std::vector<Option<E>> GetValuesWithOption() {
    std::vector<Option<E>> options(1);
    for (const E value : GetValues<E>()) options.push_back(some(value));
    return options;
}

/// Whether `E` declares the value.
template <NamedEnum E>
bool check(E value) {
    return enumEntries<E>().find(static_cast<std::int64_t>(value)) != nullptr;
}

template <NamedEnum E>
Option<E> checkOpt(E value) {
    return check(value) ? some(value) : None;
}

} // namespace qel::lib::EnumUtils
