#pragma once

#include "sim/values/out_of_range.h"

namespace detrix {

/// A skill-tree switch. Readers accept any byte; one above `C` fails only when it picks a variant.
enum class ThreeAType : std::uint8_t { A, B, C };
QEL_ENUM_NAMES(ThreeAType, A, B, C)

/// A setting with a variant for each position of a switch.
template <class T>
struct ThreeA {
    T a{}, b{}, c{};

    static ThreeA all(const T& value) { return {value, value, value}; }

    const T& operator[](ThreeAType type) const {
        switch (type) {
            case ThreeAType::A: return a;
            case ThreeAType::B: return b;
            case ThreeAType::C: return c;
        }
        failUnknownValue("type", type);
    }
};

} // namespace detrix
