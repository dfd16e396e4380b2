/*
 * Turns a map's solid and one-way colliders into SVG text, then into a bitmap, then into a sprite
 * of its own texture. Each stage calls the one before it with the same zone and pixel size, so a
 * single projection from world units to pixels places every shape. Nothing is kept between calls.
 */
#include "game/match/hud/minimap_picture.h"

#include "core/math/scalar.h"
#include "game/match/hud/hud_widgets.h"
#include "platform/engine/render/assets/sprite.h"
#include "sim/maps/baked_map.h"

namespace game {
namespace {

using detrix::MapObject;
using detrix::MapObjectKind;

std::string number(float value) { return format("{0:F2}", value); }

std::string fill(Color color) { return format("fill=\"#{0}\" fill-opacity=\"{1}\"", hexRGB(color), number(color.a)); }

/// Picture pixels for world positions: y grows downwards in the picture.
struct Projection {
    Vector2 low, scale;
    float top = 0;

    // With a zone of half-size (10, 5) around (0, 0) and a picture of 200 by 100 pixels, the scale
    // is 10 both ways and the top is 5, so world (0, 5) lands at (100, 0) and (10, -5) at (200,
    // 100).
    Vector2 operator()(Vector2 world) const { return {(world.x - low.x) * scale.x, (top - world.y) * scale.y}; }
};

Vector2 toVector(FPVector2 v) { return {v.x.asFloat(), v.y.asFloat()}; }

// A radius above zero makes the object a circle, whatever its extents hold; otherwise it is a box.
// The minimum height applies to boxes alone.
void appendShape(std::string& svg, const MapObject& object, const Projection& project, Color color, float minHeight) {
    const Vector2 centre = project(toVector(object.position));
    if (object.radius.raw > 0) {
        // The horizontal scale sets the radius, so circles fit the boxes around them when the
        // picture keeps the zone's aspect.
        const float r = object.radius.asFloat() * project.scale.x;
        svg += format("<circle cx=\"{0}\" cy=\"{1}\" r=\"{2}\" {3}/>", number(centre.x), number(centre.y), number(r),
                      fill(color));
        return;
    }
    const Vector2 half = toVector(object.extents);
    const float width = half.x * 2 * project.scale.x;
    // This is the side before rotation. At 10 pixels per unit a half-height of 0.05 gives 1 pixel,
    // which a minimum of 2 raises to 2.
    const float height = std::max(half.y * 2 * project.scale.y, minHeight);
    // Counter-clockwise in the world is clockwise once y points down.
    const float degrees = -object.rotation.asFloat() * math::rad2Deg;
    svg += format("<rect x=\"{0}\" y=\"{1}\" width=\"{2}\" height=\"{3}\" transform=\"rotate({4} {5} {6})\" {7}/>",
                  number(centre.x - width / 2), number(centre.y - height / 2), number(width), number(height),
                  number(degrees), number(centre.x), number(centre.y), fill(color));
}

} // namespace

std::string miniMapSvg(const detrix::BakedMap& map, Vector2 extents, Vector2 offset, int width, int height,
                       const MiniMapPictureStyle& style) {
    const Vector2 size = extents * 2.f;
    // A zone without width or height gets a scale of 0 on that axis instead of a division by zero.
    const Projection project{
        offset - extents,
        {size.x > 0 ? static_cast<float>(width) / size.x : 0.f, size.y > 0 ? static_cast<float>(height) / size.y : 0.f},
        offset.y + extents.y};
    std::string svg =
        format("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{0}\" height=\"{1}\" viewBox=\"0 0 {0} {1}\">", width,
               height);
    svg += format("<rect width=\"{0}\" height=\"{1}\" {2}/>", width, height, fill(style.background));
    // SVG paints in document order, so the one-way platforms come out on top of the solids.
    for (const MapObject& object : map.all(MapObjectKind::Solid)) appendShape(svg, object, project, style.solid, 0);
    for (const MapObject& object : map.all(MapObjectKind::OneWay))
        appendShape(svg, object, project, style.oneWay, style.oneWayMinPixels);
    svg += "</svg>";
    return svg;
}

Bitmap miniMapBitmap(const detrix::BakedMap& map, Vector2 extents, Vector2 offset, int width, int height,
                     const MiniMapPictureStyle& style) {
    if (width < 1 || height < 1 || width > Bitmap::maxSide || height > Bitmap::maxSide)
        fail<ArgumentOutOfRangeException>("A minimap picture of {0} by {1} pixels", width, height);
    return Bitmap::rasterizeSvg(miniMapSvg(map, extents, offset, width, height, style), width, height);
}

Handle<Sprite> miniMapSprite(const detrix::BakedMap& map, Vector2 extents, Vector2 offset, int width, int height,
                             const MiniMapPictureStyle& style) {
    const auto texture = create<Texture>(miniMapBitmap(map, extents, offset, width, height, style));
    return create<Sprite>(texture, Rect{0, 0, static_cast<float>(width), static_cast<float>(height)});
}

} // namespace game
