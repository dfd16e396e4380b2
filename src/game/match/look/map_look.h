#pragma once

#include "game/base.h"
#include "platform/engine/render/components/sprite_renderer.h"

namespace detrix {
struct BakedMap;
struct MapSize;
} // namespace detrix

namespace game {

/// How a theme edges its solid ground; on the root of templates/map/<theme>/ground. Every plain solid gets an outline
/// behind all the solids, so that touching ones read as one mass, and each stretch of its top or underside that no
/// other solid covers gets a copy of `top` or `underside`.
class GroundLook final : public SceneComponent {
public:
    Color outline{0.106f, 0.09f, 0.188f};
    /// Units beyond the solid.
    float outlineWidth = 0.07f;
    /// Laid along a stretch with its origin at the middle of the edge and its +y pointing out of the solid; its
    /// sprites of width 1 take the stretch's length.
    Handle<SceneNode> top, underside;
    /// The theme's solid, which carries the ground that rests on the bottom of the area down out of sight.
    Handle<SceneNode> fill;
    /// Scattered over the flat masses, about one in each square of `detailSpacing` units, clear of the edges: the
    /// ground's texture, drawn as small pictures because a repeated one pays for every pixel.
    std::vector<Handle<Sprite>> details;
    float detailSpacing = 2.f;
    /// Of the outlines, below the solids' own.
    int outlineOrder = -40;
    QEL_FIELDS(outline, outlineWidth, top, underside, fill, details, detailSpacing, outlineOrder)

    /// Builds the outlines and edges of the map's solids below this node.
    void dress(const BakedMap& map);
};

/// A layered backdrop; on the root of templates/map/<theme>/backdrop. The match's camera looks in perspective, so a
/// layer further away moves more slowly: that is its parallax.
class MapBackdrop final : public SceneComponent {
public:
    struct Layer {
        /// Repeated along the map's width, its pivot on the line at `height`.
        Handle<Sprite> sprite;
        Color color = Color::white;
        /// Units behind the plane of play. The camera sits 15 in front of it, so at depth d a thing looks 15 / (15 + d)
        /// of its size and moves as much slower.
        float depth = 0;
        /// Of the pivots, above the bottom of the map's area.
        float height = 0;
        /// From one copy to the next; 0 is the sprite's width.
        float spacing = 0;
        /// Flat colour below the strip, down out of sight; clear for none.
        Color below = Color::clear;
        /// Stretches one copy of the sprite over the whole view at that depth, as a sky.
        bool fill = false;
        QEL_FIELDS(sprite, color, depth, height, spacing, below, fill)
        QEL_RECORD(Layer, sprite, color, depth, height, spacing, below, fill)
    };

    /// Far to near; each draws over the ones before it.
    std::vector<Layer> layers;
    QEL_FIELDS(layers)

    /// Lays the layers out to cover every view of the area.
    void fit(const detrix::MapSize& area);
};

/// The scene's dressing of a map below `root`: fits its backdrop, edges its ground with the theme's `GroundLook` and
/// places the `decor` of its source, from templates/map/<theme>/decor/<look>, else templates/map/decor/<look>.
void dressMap(const BakedMap& map, SceneNode& root);

/// Registers the look's components.
void registerLookTypes();

} // namespace game
