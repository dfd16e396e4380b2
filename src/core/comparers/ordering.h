#pragma once

#include <string>
#include <type_traits>
#include <typeinfo>

#include "core/traits.h"

namespace qel::lib {

namespace detail {
[[noreturn]] void failUnordered(const std::type_info& type);

template <class T>
concept HasCompareTo = requires(const T& a) {
    static_cast<int>(a.CompareTo(a));
};

template <class T>
concept HeldByAddress = std::is_pointer_v<T> || SmartPointer<T>;

// Pointers would order by address, which differs from run to run.
template <class T>
concept HasLess = !HeldByAddress<T> && requires(const T& a) {
    static_cast<bool>(a < a);
};
} // namespace detail

/// T orders its own values, by `CompareTo` or by `<`.
template <class T>
concept HasTypedOrdering = !std::is_enum_v<T> && (detail::HasCompareTo<T> || detail::HasLess<T>);

/// A type's own ordering: negative, 0 or positive. NaN comes before every number, texts compare byte by byte, and
/// integers of up to 16 bits give their difference. Throws `ArgumentException` for a type without an ordering.
template <class T>
int compareValues(const T& a, const T& b) {
    if constexpr (detail::HasCompareTo<T>) {
        return a.CompareTo(b);
    } else if constexpr (std::is_integral_v<T> && sizeof(T) < sizeof(int)) {
        return a - b;
    } else if constexpr (std::is_floating_point_v<T>) {
        if (a != a || b != b) return (a == a) - (b == b);
        return (b < a) - (a < b);
    } else if constexpr (detail::HasLess<T>) {
        return a < b ? -1 : b < a ? 1 : 0;
    } else {
        detail::failUnordered(typeid(T));
    }
}

} // namespace qel::lib
