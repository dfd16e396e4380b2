#pragma once

#include "core/math/color.h"
#include "core/math/scalar.h"
#include "game/base.h"
#include "platform/engine/render/components/sprite_renderer.h"

namespace game {

/// A size that changes over a shot's flight.
struct SizeOverTime {
    float startSize = 1, endSize = 1;
    QEL_FIELDS(startSize, endSize)

    /// `t` is the share of the flight, clamped to 0..1.
    float at(float t) const { return math::lerp(startSize, endSize, math::clamp01(t)); }
};

/// A renderer's colour that changes over a shot's flight.
struct SpriteColorOverTime {
    Handle<SpriteRenderer> spriteRenderer;
    Color startColor = Color::white, endColor = Color::white;
    QEL_FIELDS(spriteRenderer, startColor, endColor)

    /// `t` is the share of the flight, clamped to 0..1.
    void apply(float t) const { spriteRenderer->color = Color::lerp(startColor, endColor, math::clamp01(t)); }
};

} // namespace game
