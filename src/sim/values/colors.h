/*
 * Defines a colour of four 8-bit channels and a set of constants built from it at compile time.
 * Being `inline`, each constant is one object shared by all source files that include it.
 */
#pragma once

#include "sim/base.h"

namespace detrix {

/// A colour for debug drawing.
struct UColor {
    // A default colour is fully transparent black, whereas `rgb` without an alpha gives an opaque
    // one.
    std::uint8_t r = 0, g = 0, b = 0, a = 0;

    static constexpr UColor rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
        return {r, g, b, a};
    }

    /// In files: `rrggbb` or `rrggbbaa`.
    static UColor fromFieldText(std::string_view text);

    bool operator==(const UColor&) const = default;
};

namespace Colors {

inline constexpr UColor red = UColor::rgb(255, 0, 0);
inline constexpr UColor green = UColor::rgb(0, 255, 0);
inline constexpr UColor blue = UColor::rgb(0, 0, 255);
inline constexpr UColor cyan = UColor::rgb(0, 255, 255);
inline constexpr UColor magenta = UColor::rgb(255, 0, 255);
inline constexpr UColor yellow = UColor::rgb(255, 255, 0);
inline constexpr UColor white = UColor::rgb(255, 255, 255);

inline constexpr UColor JUMP_STATE_GROUNDED = UColor::rgb(100, 0, 0);
inline constexpr UColor JUMP_STATE_GROUNDED_ON_STAIRS = UColor::rgb(100, 100, 0);
inline constexpr UColor JUMP_STATE_IN_AIR = UColor::rgb(255, 33, 33);
inline constexpr UColor JUMP_STATE_IN_AIR_JUMPED = UColor::rgb(255, 142, 142);

} // namespace Colors

} // namespace detrix
