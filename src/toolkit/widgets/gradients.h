#pragma once

#include <functional>

#include "core/math/curve.h"
#include "platform/engine/render/components/sprite_renderer.h"
#include "platform/engine/ui/graphics/image.h"
#include "platform/engine/ui/graphics/mesh_effect.h"
#include "toolkit/base.h"

// Colour gradients for UI graphics and sprites.
namespace vrk {

class CustomImage;

/// A mesh effect that rewrites the vertices of its graphic as a stream of triangles.
class ModifyVerticesUI : public MeshEffect {
public:
    void modifyMesh(MeshBuilder& mesh) override;
    virtual void ModifyVertices(std::vector<Vertex>& vertices);
};

namespace GradientHelper {

enum class GradientType : std::int32_t { Vertical = 0, Horizontal = 1 };
QEL_ENUM_NAMES(GradientType, Vertical, Horizontal)

/// `color` takes a vertex's colour and its fraction along the axis, 0 at the bottom or left. When all vertices
/// share the coordinate the fraction is 0. Another `type` throws `ArgumentOutOfRangeException`.
void modifyVertices(std::vector<Vertex>& vertices, const std::function<Color32(Color32, float)>& color,
                    GradientType type);

} // namespace GradientHelper

class GradientBase : public ModifyVerticesUI {
public:
    GradientHelper::GradientType type = GradientHelper::GradientType::Vertical;
    QEL_FIELDS(type)
};

/// From `bottomColor` to `topColor`, whatever the vertices' own colour.
class GradientSimple final : public GradientBase {
public:
    Color32 topColor{255, 255, 255, 255};
    Color32 bottomColor{0, 0, 0, 255};
    QEL_DERIVED_FIELDS(GradientBase, topColor, bottomColor)

    /// Both alphas, from a fraction, rounded and clamped; the graphic rebuilds.
    void setAlpha(float alpha);
    void ModifyVertices(std::vector<Vertex>& vertices) override;
};

/// The vertices' colour times the gradient.
class GradientMultiply final : public GradientBase {
public:
    Color32 topColor{255, 255, 255, 255};
    Color32 bottomColor{0, 0, 0, 255};
    QEL_DERIVED_FIELDS(GradientBase, topColor, bottomColor)

    /// Each channel a × b / 256, rounded down: 255 × 255 gives 254.
    static Color32 mult(Color32 a, Color32 b);
    void ModifyVertices(std::vector<Vertex>& vertices) override;
};

/// Shifts the hue and scales the saturation and value of the vertices; the result is opaque.
class GradientMultiplyHSV final : public GradientBase {
public:
    Color topColor = Color::white;
    Color bottomColor = Color::black;
    QEL_DERIVED_FIELDS(GradientBase, topColor, bottomColor)

    void ModifyVertices(std::vector<Vertex>& vertices) override;
};

/// Bakes `gradient` into a texture one pixel wide when it wakes, and hands it on as a sprite.
class GradientTextureBase : public SceneComponent {
public:
    enum class Direction : std::uint8_t { Vertical = 0, Horizontal = 1 };
    QEL_NESTED_ENUM_NAMES(Direction, Vertical, Horizontal)

    std::int32_t textureSize = 128;
    Gradient gradient;
    Direction direction = Direction::Horizontal;
    QEL_FIELDS(textureSize, gradient, direction)

    /// Pixel i samples i / size, so the last one is short of 1.
    void generate();

protected:
    virtual void setTexture(Handle<Texture> texture) = 0;
    void awake() override { generate(); }
};

class GradientTextureCustomImage final : public GradientTextureBase {
public:
    Handle<CustomImage> image;
    QEL_DERIVED_FIELDS(GradientTextureBase, image)

private:
    void setTexture(Handle<Texture> texture) override;
};

class GradientTextureImage final : public GradientTextureBase {
public:
    Handle<Image> image;
    QEL_DERIVED_FIELDS(GradientTextureBase, image)

private:
    void setTexture(Handle<Texture> texture) override;
};

class GradientTextureSpriteRenderer final : public GradientTextureBase {
public:
    Handle<SpriteRenderer> spriteRenderer;
    QEL_DERIVED_FIELDS(GradientTextureBase, spriteRenderer)

private:
    void setTexture(Handle<Texture> texture) override;
};

} // namespace vrk
