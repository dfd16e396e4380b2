#pragma once

#include "core/errors.h"
#include "core/text/enum_names.h"
#include "core/text/number_text.h"
#include "core/text/type_name.h"
#include "core/traits.h"

namespace qel::lib {

namespace detail {
std::string thrownText(const std::exception& error);
}

/// The text form of any value: a member `ToString` if there is one; "True" or "False"; nothing for null; the name
/// of an enumeration's member; else the name of the type. `pattern` reaches numbers (see number_text.h) and a
/// `ToString` that takes one.
template <class T>
std::string toText(const T& value, [[maybe_unused]] std::string_view pattern = {}) {
    if constexpr (requires { value.ToString(pattern); }) {
        if constexpr (requires { value.ToString(); }) {
            if (pattern.empty()) return value.ToString();
        }
        return value.ToString(pattern);
    } else if constexpr (requires { value.ToString(); }) {
        return value.ToString();
    } else if constexpr (std::is_same_v<T, bool>) {
        return value ? "True" : "False";
    } else if constexpr (std::is_same_v<T, char>) {
        return std::string(1, value);
    } else if constexpr (std::is_integral_v<T>) {
        // In hexadecimal a negative number shows the bits of its own width.
        const bool bits = std::is_unsigned_v<T> || pattern.starts_with('x') || pattern.starts_with('X');
        if (bits) return numberText(std::uint64_t{static_cast<std::make_unsigned_t<T>>(value)}, pattern);
        return numberText(static_cast<std::int64_t>(value), pattern);
    } else if constexpr (std::is_floating_point_v<T>) {
        return numberText(value, pattern);
    } else if constexpr (NamedEnum<T>) {
        return enumEntries<T>().text(static_cast<std::int64_t>(value));
    } else if constexpr (std::is_enum_v<T>) {
        return numberText(static_cast<std::int64_t>(value));
    } else if constexpr (std::is_null_pointer_v<T>) {
        return {};
    } else if constexpr (TextLike<T>) {
        if constexpr (std::is_pointer_v<T>) {
            if (!value) return {};
        }
        return std::string(std::string_view(value));
    } else if constexpr (std::is_same_v<T, std::exception_ptr>) {
        return exceptionText(value);
    } else if constexpr (std::is_convertible_v<const T*, const std::exception*>) {
        return detail::thrownText(value);
    } else if constexpr (std::is_same_v<T, std::type_info>) {
        return typeName(value);
    } else if constexpr (SmartPointer<T> || Nullable<T> || std::is_pointer_v<T>) {
        if (!value) return {};
        if constexpr (requires { sizeof(*value); }) return lib::toText(*value, pattern);
        return typeName<T>();
    } else if constexpr (PairLike<T>) {
        return '(' + lib::toText(value.first) + ", " + lib::toText(value.second) + ')';
    } else {
        return typeName(typeid(value));
    }
}

} // namespace qel::lib
