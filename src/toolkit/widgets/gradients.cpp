/*
 * Colours UI graphics and sprites by gradient in two ways. Mesh effects unpack the graphic's
 * triangles, pass each vertex's colour and its fraction along an axis to a colour rule, and write
 * the triangles back; the effects differ only in that rule. The texture components instead sample
 * a gradient into a strip of pixels and hand it to a target as a sprite, logging an error when the
 * target is not set.
 */
#include "toolkit/widgets/gradients.h"

#include "core/math/color_exts.h"
#include "core/pools/list_pool.h"
#include "core/values/clamp.h"
#include "platform/engine/system/debug.h"
#include "toolkit/nodes/graphic_exts.h"
#include "toolkit/widgets/custom_image.h"

namespace vrk {
namespace {

void refuseMissingTarget(SceneComponent& component, std::string_view target) {
    Debug::logError(format("{0} on \"{1}\" has no {2} to give its gradient to.", shortTypeName(typeid(component)),
                           component.node().name(), target),
                    Handle<SceneComponent>(&component));
}

/// Hue wraps around; the sum of two hues in 0..1 is taken modulo 1.
float wrapHue(float hue) {
    // 0.7 + 0.6 gives 1.3 and wraps to 0.3. For a tiny negative hue the subtraction can round up
    // to exactly 1, which the next line turns into 0.
    const float wrapped = hue - std::floor(hue);
    return wrapped < 1 ? wrapped : 0;
}

} // namespace

// A disabled effect leaves the mesh as it was. The old contents must be cleared before the stream
// is added, or the graphic would hold its triangles twice; the borrowed list goes back to the pool
// afterwards.
void ModifyVerticesUI::modifyMesh(MeshBuilder& mesh) {
    if (!isActiveAndEnabled()) return;
    auto& pool = ListPool<Vertex>::Instance();
    auto stream = pool.Borrow();
    mesh.getTriangleStream(stream);
    ModifyVertices(stream);
    mesh.clear();
    mesh.addTriangleStream(stream);
    pool.Release(std::move(stream));
}

void ModifyVerticesUI::ModifyVertices(std::vector<Vertex>&) {}

void GradientHelper::modifyVertices(std::vector<Vertex>& vertices, const std::function<Color32(Color32, float)>& color,
                                    GradientType type) {
    // Tested before the empty check, so a wrong type throws even when there is nothing to colour.
    if (type != GradientType::Vertical && type != GradientType::Horizontal) {
        throw ArgumentOutOfRangeException("The gradient type is neither vertical nor horizontal.", "type",
                                          toText(static_cast<std::int32_t>(type)));
    }
    if (vertices.empty()) return;
    const auto axis = [type](const Vertex& vertex) {
        return type == GradientType::Horizontal ? vertex.position.x : vertex.position.y;
    };
    // The range comes from the vertices themselves, not from the rectangle of the graphic. With y
    // from 10 to 50, a vertex at 20 gets (20 - 10) / 40 = 0.25.
    float min = axis(vertices.front()), max = min;
    for (const auto& vertex : vertices) {
        min = std::min(min, axis(vertex));
        max = std::max(max, axis(vertex));
    }
    const float span = max - min;
    for (auto& vertex : vertices) {
        const float t = span > 0 ? (axis(vertex) - min) / span : 0;
        vertex.color = color(vertex.color, t);
    }
}

// A fraction of 0.2 becomes 51. Both ends get the same alpha, so a fade between two different
// alphas is lost.
void GradientSimple::setAlpha(float alpha) {
    const auto byte = exts::Int32Exts::toByteClamped(exts::FloatExts::roundToIntClamped(math::lerp(0, 255, alpha)));
    topColor.a = byte;
    bottomColor.a = byte;
    refresh();
}

void GradientSimple::ModifyVertices(std::vector<Vertex>& vertices) {
    GradientHelper::modifyVertices(
        vertices, [this](Color32, float t) { return Color32::lerp(bottomColor, topColor, t); }, type);
}

Color32 GradientMultiply::mult(Color32 a, Color32 b) {
    // The product is computed as an int, so 255 × 255 does not overflow the byte: 200 × 128 =
    // 25600, shifted to 100. Alpha goes through the same step, so two opaque colours give 254.
    const auto channel = [](std::uint8_t x, std::uint8_t y) { return static_cast<std::uint8_t>((x * y) >> 8); };
    return {channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b), channel(a.a, b.a)};
}

void GradientMultiply::ModifyVertices(std::vector<Vertex>& vertices) {
    GradientHelper::modifyVertices(
        vertices, [this](Color32 own, float t) { return mult(own, Color32::lerp(bottomColor, topColor, t)); }, type);
}

void GradientMultiplyHSV::ModifyVertices(std::vector<Vertex>& vertices) {
    // The ends are converted once, not per vertex. From here on r, g and b of these colours hold
    // hue, saturation and value.
    const Color top = ColorExts::RGBToHSV(topColor), bottom = ColorExts::RGBToHSV(bottomColor);
    GradientHelper::modifyVertices(
        vertices,
        [&](Color32 own, float t) -> Color32 {
            const Color h = ColorExts::RGBToHSV(own);
            // Hue is blended as a plain number, not the short way round the circle: from 0.1 to
            // 0.9 the middle is 0.5. White and black both have saturation 0, so the default ends
            // remove all colour from the vertices.
            const Color d = Color::lerpUnclamped(bottom, top, t);
            return ColorExts::HSVToRGB({wrapHue(h.r + d.r), h.g * d.g, h.b * d.b});
        },
        type);
}

void GradientTextureBase::generate() {
    // A size of 0 or less still gives one pixel, which also keeps the division below valid.
    const int size = std::max(textureSize, 1);
    const bool vertical = direction == Direction::Vertical;
    const auto texture = create<Texture>(vertical ? 1 : size, vertical ? size : 1, TextureFormat::ARGB32, false);
    // Clamping keeps the colour of one end from bleeding into the other at the border.
    texture->wrapMode = WrapMode::Clamp;
    std::vector<Color> colors(size);
    for (int i = 0; i < size; ++i) colors[i] = gradient.evaluate(static_cast<float>(i) / static_cast<float>(size));
    texture->setPixels(colors);
    setTexture(texture);
}

void GradientTextureCustomImage::setTexture(Handle<Texture> texture) {
    // The helper returns void, so reporting and leaving fit in one statement; the target's sprite
    // is not touched.
    if (!image) return refuseMissingTarget(*this, "image");
    image->setSprite(Texture2DExts::toSprite(texture));
}

void GradientTextureImage::setTexture(Handle<Texture> texture) {
    if (!image) return refuseMissingTarget(*this, "image");
    image->setSprite(Texture2DExts::toSprite(texture));
}

void GradientTextureSpriteRenderer::setTexture(Handle<Texture> texture) {
    if (!spriteRenderer) return refuseMissingTarget(*this, "sprite renderer");
    spriteRenderer->sprite = Texture2DExts::toSprite(texture);
}

} // namespace vrk
