#pragma once

#include <cstddef>
#include <type_traits>

namespace qel::lib {

/// A pointer, a function object or a handle with `isNull()`: a value that may refer to nothing.
template <class T>
concept MaybeNull = requires(const T& value) {
    value.isNull();
}
|| std::is_pointer_v<T> || std::is_null_pointer_v<T> ||
    (std::is_class_v<T> && std::is_convertible_v<std::nullptr_t, T> &&
     requires(const T& value) { value.operator bool(); });

/// False for every value that cannot be null.
template <class T>
constexpr bool isNullValue(const T& value) {
    if constexpr (requires { value.isNull(); }) {
        return value.isNull();
    } else if constexpr (MaybeNull<T>) {
        return !static_cast<bool>(value);
    } else {
        return false;
    }
}

} // namespace qel::lib
