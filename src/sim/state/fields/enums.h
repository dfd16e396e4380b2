/*
 * Lets scoped enumerations act as sets of bits by converting to the underlying integer and back.
 * `HasFlag` asks for every bit of `flag`, so a set of 1 does not have the flag 3, and a flag of 0
 * is found in any set. `SetFlag` and `ClearFlag` return the new set and leave their argument
 * unchanged.
 */
#pragma once

#include <cstdint>
#include <type_traits>

#include "sim/values/out_of_range.h"

/// Lets the values of `Flags` be combined as a set of bits.
#define DETRIX_FLAG_OPERATORS(Flags)                                                                  \
    constexpr Flags operator|(Flags a, Flags b) { return static_cast<Flags>(bitsOf(a) | bitsOf(b)); } \
    constexpr Flags operator&(Flags a, Flags b) { return static_cast<Flags>(bitsOf(a) & bitsOf(b)); } \
    constexpr bool HasFlag(Flags set, Flags flag) { return (set & flag) == flag; }                    \
    [[nodiscard]] constexpr Flags SetFlag(Flags set, Flags flag) { return set | flag; }               \
    [[nodiscard]] constexpr Flags ClearFlag(Flags set, Flags flag) {                                  \
        return static_cast<Flags>(bitsOf(set) & ~bitsOf(flag));                                       \
    }

namespace detrix {

template <class Enum>
constexpr std::underlying_type_t<Enum> bitsOf(Enum value) {
    return static_cast<std::underlying_type_t<Enum>>(value);
}

} // namespace detrix
