#pragma once

#include <any>

#include "core/equality.h"

namespace qel::lib {

/// Whether `object` holds a value of exactly the type `T` that equals `value`.
template <class T>
bool equalsAny(const T& value, const std::any& object) {
    const T* other = std::any_cast<T>(&object);
    return other && equals(value, *other);
}

} // namespace qel::lib
