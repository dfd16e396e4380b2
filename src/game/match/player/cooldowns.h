#pragma once

#include "core/math/color.h"
#include "game/base.h"
#include "sim/state/fwd.h"

namespace game {

/// A fill from 0 to 1 with its colour.
struct FillAndColor {
    float fill = 0;
    Color color;
    QEL_RECORD(FillAndColor, fill, color)
};

/// What the weapon displays show of a character's waits.
namespace PlayerCooldowns {

/// From 1 as a pause between or after attacks starts to 0 as it ends; none in other waits and for a wait of length 0.
Option<float> weaponCooldown(const Frame& f, const Character& character);
/// The same fraction in white.
Option<FillAndColor> reloadCooldown(const Frame& f, const Character& character);

} // namespace PlayerCooldowns
} // namespace game
