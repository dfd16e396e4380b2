#pragma once

#include "platform/engine/render/components/camera.h"
#include "platform/engine/render/components/sprite_renderer.h"
#include "platform/engine/ui/events/pointer_event.h"
#include "platform/engine/ui/graphics/image.h"
#include "toolkit/base.h"

// The caller owns the sprites and textures that are made here, and destroys them.
namespace vrk {

namespace SpriteExts {

/// A sprite over the whole texture with the pivot and the width in the world of `old`, if there is one.
Handle<Sprite> withTexture(Handle<Sprite> old, Handle<Texture> texture);
inline void replaceSpriteTexture(SpriteRenderer& renderer, Handle<Texture> texture) {
    renderer.sprite = withTexture(renderer.sprite, texture);
}
inline void replaceSpriteTexture(Image& image, Handle<Texture> texture) {
    image.setSprite(withTexture(image.sprite(), texture));
}

} // namespace SpriteExts

namespace Texture2DExts {

void fill(Texture& texture, Color color);
/// Alpha stays.
std::vector<Color> inverted(std::vector<Color> pixels);
inline void invert(Texture& texture) { texture.setPixels(inverted(texture.getPixels())); }
Handle<Texture> newWithSameAttrs(const Texture& texture, std::span<const Color> pixels = {});
Handle<Sprite> toSprite(Handle<Texture> texture, float pixelsPerUnit = Sprite::defaultPixelsPerUnit);
Handle<Texture> textureFromCamera(Camera& camera, int width, int height, TextureFormat format = TextureFormat::RGB24,
                                  bool mipmap = false);
bool isSupported(TextureFormat format);

} // namespace Texture2DExts

namespace GraphicExts {
/// A negative alpha changes nothing.
void applyAlpha(Graphic& graphic, float alpha);
} // namespace GraphicExts

namespace PointerEventDataExts {
/// (0, 0) when the point does not meet the rectangle's plane.
Vector2 screenPointToLocalPointInRectangle(const PointerEventData& event, const Transform& parent);
} // namespace PointerEventDataExts

namespace SpriteRendererUtils {
/// In the world, ignoring rotations. None when no renderer has a sprite.
Option<Rect> calculateSpriteBounds(std::span<const Handle<SpriteRenderer>> renderers);
} // namespace SpriteRendererUtils

} // namespace vrk
