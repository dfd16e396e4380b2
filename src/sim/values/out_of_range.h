#pragma once

#include "sim/base.h"

namespace detrix {

/// For a value outside its enumeration.
template <class Enum>
[[noreturn, gnu::cold]] void failUnknownValue(const char* parameter, Enum value) {
    throw ArgumentOutOfRangeException("unknown value", parameter, toText(value));
}

} // namespace detrix
