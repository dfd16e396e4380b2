/*
 * Implements stateless helpers for sprites, textures, graphics and pointer events. Those that make
 * a sprite or texture return a new object and leave their source as it was. Sprites made here
 * cover their whole texture, which `wholeOf` measures in pixels.
 */
#include "toolkit/nodes/graphic_exts.h"

#include "core/exts/enum_utils.h"
#include "core/math/color_exts.h"
#include "platform/engine/render/graphics.h"
#include "platform/engine/ui/layout/rect_utility.h"
#include "toolkit/geometry/rect_utils.h"

namespace vrk {
namespace {

Rect wholeOf(const Texture& texture) {
    return {0, 0, static_cast<float>(texture.width()), static_cast<float>(texture.height())};
}

} // namespace

Handle<Sprite> SpriteExts::withTexture(Handle<Sprite> old, Handle<Texture> texture) {
    if (!old) return Texture2DExts::toSprite(texture);
    const Rect whole = wholeOf(*texture), before = old->rect();
    // The pivot turns from pixels into a fraction of the old rectangle. Scaling the pixels per
    // unit keeps the world width: 100 pixels at 100 per unit are 1 unit wide, and a 200 pixel
    // replacement gets 200 per unit, again 1 unit. The height follows the new texture's
    // proportions.
    return create<Sprite>(texture, whole, Vector2(old->pivot().x / before.width, old->pivot().y / before.height),
                          old->pixelsPerUnit() * whole.width / before.width);
}

void Texture2DExts::fill(Texture& texture, Color color) {
    // Both sides are widened before multiplying, so the pixel count is not computed in `int`.
    texture.setPixels(std::vector(static_cast<size_t>(texture.width()) * static_cast<size_t>(texture.height()), color));
}

std::vector<Color> Texture2DExts::inverted(std::vector<Color> pixels) {
    for (Color& pixel : pixels) pixel = {1 - pixel.r, 1 - pixel.g, 1 - pixel.b, pixel.a};
    return pixels;
}

// Takes over size, format and whether there are mipmaps, but not the source's pixels; the content
// comes from `pixels` alone.
Handle<Texture> Texture2DExts::newWithSameAttrs(const Texture& texture, std::span<const Color> pixels) {
    const Handle<Texture> copy =
        create<Texture>(texture.width(), texture.height(), texture.format(), texture.mipmapCount() > 1);
    if (!pixels.empty()) copy->setPixels(pixels);
    return copy;
}

Handle<Sprite> Texture2DExts::toSprite(Handle<Texture> texture, float pixelsPerUnit) {
    return create<Sprite>(texture, wholeOf(*texture), Vector2(0.5f, 0.5f), pixelsPerUnit);
}

Handle<Texture> Texture2DExts::textureFromCamera(Camera& camera, int width, int height, TextureFormat format,
                                                 bool mipmap) {
    const Handle<RenderTexture> target = create<RenderTexture>(width, height);
    // Owns the temporary target until the function returns, so it must outlast `readPixels` below.
    const Owned<RenderTexture> owner(target);
    // The camera is borrowed: its own target is remembered here and put back right after the one
    // render.
    const Handle<RenderTexture> previous = std::exchange(camera.targetTexture, target);
    camera.render();
    camera.targetTexture = previous;

    const Handle<Texture> texture = create<Texture>(width, height, format, mipmap);
    texture->paste(Graphics::readPixels(target), 0, 0);
    return texture;
}

bool Texture2DExts::isSupported(TextureFormat format) {
    // Tests only whether the value is among the enum's listed ones, which a number cast to the
    // enum may not be.
    return std::ranges::count(EnumUtils::GetValues<TextureFormat>(), format) > 0;
}

void GraphicExts::applyAlpha(Graphic& graphic, float alpha) {
    graphic.setColor(ColorExts::withAlpha(graphic.color(), alpha));
}

Vector2 PointerEventDataExts::screenPointToLocalPointInRectangle(const PointerEventData& event,
                                                                 const Transform& parent) {
    return RectUtility::screenToLocal(parent, event.position, event.pressCamera).getOrElse(Vector2());
}

Option<Rect> SpriteRendererUtils::calculateSpriteBounds(std::span<const Handle<SpriteRenderer>> renderers) {
    Option<Rect> all;
    for (const Handle<SpriteRenderer> renderer : renderers) {
        if (!renderer->sprite) continue;
        const Rect local = renderer->sprite->localRect();
        const Vector2 scale = renderer->transform().lossyScale().xy();
        // The sprite's centre need not lie on the node, so its offset is scaled too. With the node
        // at x 10, a local centre at x 0.5 and scale 2, the centre lands at x 11, and a width of 1
        // becomes 2.
        const Rect own =
            RectUtils::fromCenter(renderer->transform().position().xy() + local.center() * scale, local.size() * scale);
        // The first sprite's rectangle starts the union. Starting from an empty one would pull the
        // world's origin into the bounds.
        all = some(all ? RectUtils::encapsulate(all.get(), own) : own);
    }
    return all;
}

} // namespace vrk
