#pragma once

#include <string>
#include <type_traits>
#include <typeinfo>

#include "core/comparers/ordering.h"

namespace qel::lib {

/// Whether T is compared by its contents. Pointers and texts count as references.
template <class T>
inline constexpr bool isValueType = !detail::HeldByAddress<T> && !std::is_same_v<T, std::string>;

/// The run-time identity of a type.
struct TypeId {
    const std::type_info* info = &typeid(void);
    bool isValueType = false;

    template <class T>
    static constexpr TypeId of() {
        return {&typeid(T), lib::isValueType<T>};
    }

    std::string fullName() const;

    bool operator==(const TypeId& other) const { return *info == *other.info; }
    int GetHashCode() const { return static_cast<int>(info->hash_code()); }
    std::string ToString() const { return fullName(); }
};

} // namespace qel::lib
