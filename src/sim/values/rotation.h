#pragma once

#include "platform/lockstep/math/fp.h"
#include "sim/base.h"

namespace detrix {

struct Rotation {
    FP radians;

    constexpr Rotation() = default;
    constexpr explicit Rotation(FP radians) : radians(radians) {}
    constexpr operator FP() const { return radians; }

    static constexpr Rotation degrees(FP degrees) { return Rotation(degrees * FP::deg2Rad); }

    constexpr Rotation operator-() const { return Rotation(-radians); }

    /// In files: `90` degrees, or `1.2rad`. Unlike `degrees`, 90 gives exactly `FP::piOver2`.
    static Rotation fromFieldText(std::string_view text);

    bool operator==(const Rotation&) const = default;
};

} // namespace detrix
