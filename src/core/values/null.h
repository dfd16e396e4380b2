#pragma once

#include <cstddef>
#include <type_traits>

namespace qel::lib {

/// A pointer, a handle or a function object: a value that may refer to nothing.
template <class T>
concept MaybeNull = std::is_pointer_v<T> ||
    (std::is_convertible_v<std::nullptr_t, T>&& requires(const T& value) { value.operator bool(); });

/// Also true for a handle whose object is gone; false for every value that cannot be null.
template <class T>
constexpr bool isNullValue(const T& value) {
    if constexpr (MaybeNull<T>) {
        return !value;
    } else {
        return std::is_null_pointer_v<T>;
    }
}

} // namespace qel::lib
