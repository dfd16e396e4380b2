#pragma once

#include "game/base.h"
#include "platform/engine/render/assets/sprite.h"

namespace detrix {
struct BakedMap;
}

namespace game {

/// The look of a minimap picture drawn from a map's colliders.
struct MiniMapPictureStyle {
    Color background{0.106f, 0.133f, 0.2f, 0.75f};
    Color solid{0.85f, 0.87f, 0.9f, 0.85f};
    Color oneWay{0.85f, 0.87f, 0.9f, 0.55f};
    /// The one-way platforms are drawn at least this thick, in pixels, so that thin ones still show.
    float oneWayMinPixels = 2;
};

/// An SVG of the map's solids and one-way platforms over the rectangle of half-size `extents` around `offset`
/// (world units), `width` by `height` pixels, world up being picture up.
std::string miniMapSvg(const detrix::BakedMap& map, Vector2 extents, Vector2 offset, int width, int height,
                       const MiniMapPictureStyle& style = {});

/// `miniMapSvg` rasterised. Throws for a side outside 1..`Bitmap::maxSide`.
Bitmap miniMapBitmap(const detrix::BakedMap& map, Vector2 extents, Vector2 offset, int width, int height,
                     const MiniMapPictureStyle& style = {});

/// The picture as a sprite of its own texture, which the caller destroys with the sprite.
Handle<Sprite> miniMapSprite(const detrix::BakedMap& map, Vector2 extents, Vector2 offset, int width, int height,
                             const MiniMapPictureStyle& style = {});

} // namespace game
