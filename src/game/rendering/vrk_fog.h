#pragma once

#include "core/math/curve.h"
#include "game/base.h"
#include "platform/engine/render/assets/material.h"
#include "platform/engine/scene/component.h"
#include "platform/engine/ui/graphics/mesh_effect.h"

namespace game {

/// Fog by depth, for every material that receives it: the distances and two gradients go into the global shader
/// properties while it is enabled. Only one may be active at a time.
class VRKFog final : public SceneComponent {
public:
    /// A gradient sampled into a strip of 100 by 1 pixels, from 0 at the first to exactly 1 at the last.
    class GradientTexture {
    public:
        static constexpr int TEXTURE_SIZE = 100;

        GradientTexture();
        void fillTexture(const Gradient& gradient);
        void fillTexture(Color color);
        Handle<Texture> texture() const { return texture_; }
        const std::array<Color, TEXTURE_SIZE>& colors() const { return colors_; }
        /// Destroys the texture.
        void destroy(bool immediately);

    private:
        void applyTexture();

        Owned<Texture> texture_;
        std::array<Color, TEXTURE_SIZE> colors_{};
    };

    float min = 0, max = 1200;
    bool useNormal = true;
    Gradient normal{{}};
    bool useMultiply = true;
    Gradient multiply{{}};
    /// Paints the normal gradient opaque red, to see where the fog is.
    bool forceRed = false;
    bool perPixelFog = false;
    QEL_FIELDS(min, max, useNormal, normal, useMultiply, multiply, forceRed, perPixelFog)

    /// The active fog, or null.
    static Handle<VRKFog>& instance();

    /// Null while it is not the active fog.
    const GradientTexture* normalTexture() const { return normalTexture_.get(); }
    const GradientTexture* multiplyTexture() const { return multiplyTexture_.get(); }
    /// Publishes the distances and gradients again, after a change.
    void updateFogParams();

protected:
    void onEnable() override;
    void onDisable() override;
    void update() override;

private:
    void setupKeywords() const;

    std::unique_ptr<GradientTexture> normalTexture_, multiplyTexture_, editorPreview_;
};

/// Gives a UI graphic its own copy of its material, with `lerpColor` as the colour lerp.
class VRKShaderExpose final : public SceneComponent, public MaterialModifier {
public:
    Color lerpColor = Color::clear;
    QEL_FIELDS(lerpColor)

    Handle<Material> modifyMaterial(Handle<Material> base) override;

protected:
    void update() override;

private:
    Handle<Material> lastBase_;
    Owned<Material> copy_;
    Option<Color> lastApplied_;
};

} // namespace game
