/*
 * Writes named properties and one keyword of a material, so that callers never handle the shader
 * names themselves.
 */
#pragma once

#include "game/base.h"
#include "platform/engine/render/assets/material.h"

/// The sprite shader's values on one material.
namespace game::VRKShader {

inline void setColorLerp(Material& material, Color color) { material.setColor(ShaderNames::colorLerp, color); }
inline void setTint(Material& material, Color color) { material.setColor(ShaderNames::tint, color); }
inline void setOverlay(Material& material, Color color) { material.setColor(ShaderNames::overlay, color); }

/// From 0, whole, to 1, gone.
inline void setDisintegrateValue(Material& material, float value) {
    const float size = material.getFloat(ShaderNames::disintegrateSize);
    // Starts below 0 by the edge size, so the dissolving edge is out of sight at 0. With a size of
    // 0.2, value 0 writes -0.2, 0.5 writes 0.4 and 1 writes 1.
    material.setFloat(ShaderNames::disintegrateValue, math::lerpUnclamped(-size, 1, value));
}

inline void setDisintegrateEnabled(Material& material, bool enabled) {
    if (enabled) return material.enableKeyword(ShaderNames::disintegrateKeyword);
    material.disableKeyword(ShaderNames::disintegrateKeyword);
}

} // namespace game::VRKShader
