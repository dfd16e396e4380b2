#pragma once

#include "platform/engine/render/assets/sprite.h"

/// Packs rasterised pictures into shared textures, so that different sprites are drawn in one call.
namespace kestrum::Atlas {

/// A large or repeating picture gets a texture of its own.
SpriteRegion add(Bitmap picture, bool repeating);
/// The coordinates of a white pixel on the page `texture`; none when it is no page.
Option<Vector2> whitePixel(const Texture* texture);
/// Once the textures exceed their budget, destroys them all; the sprites still in use come back on demand.
/// Only between frames.
void trim();

} // namespace kestrum::Atlas
