/*
 * Declares a shape renderer, a light and fog settings as plain data, with field lists for the
 * components and no drawing code behind them.
 */
#pragma once

#include "platform/engine/render/assets/sprite.h"
#include "platform/engine/render/components/renderer.h"

// Values that tools and tweens read and write, and that nothing draws.

namespace kestrum {

// Still a `Renderer`, so cameras cull and sort it, by bounds of no extent at its node's position;
// its `draw` then puts down nothing.
class SpriteShapeRenderer final : public Renderer {
public:
    struct SplinePoint {
        Vector3 position;
        int spriteIndex = 0;
        QEL_FIELDS(position, spriteIndex)
    };

    std::vector<SplinePoint> spline;
    bool isOpenEnded = false;
    /// The edge sprites that `spriteIndex` picks from.
    std::vector<Handle<Sprite>> edgeSprites;
    Handle<Texture> fillTexture;
    Handle<Material> edgeMaterial;
    Color color = Color::white;
    QEL_DERIVED_FIELDS(Renderer, spline, isOpenEnded, edgeSprites, fillTexture, edgeMaterial, color)

    Bounds bounds() override { return {transform().position(), {}}; }
    void draw(Painter&) override {}
};

class Light final : public SceneComponent {
public:
    Color color = Color::white;
    float intensity = 1, range = 10;
    QEL_FIELDS(color, intensity, range)
};

struct RenderSettings {
    Color fogColor = Color::gray, ambientLight = Color::white;
    float fogDensity = 0.01f;
};
// Being inline, this is one object shared by every source file that includes the header.
inline RenderSettings renderSettings;

} // namespace kestrum
