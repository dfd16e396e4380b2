#pragma once

#include "core/record.h"

namespace qel::lib {

/// A text key that also says the type of the value kept under it.
template <class Type>
struct TypedKey {
    std::string key;
    QEL_RECORD(TypedKey, key)
};

} // namespace qel::lib
