/*
 * Builds the mesh of an image as a plain quad, slices, tiles or a sector, and works out its size
 * from the sprite. Straight partial fills crop the finished quads, while sweeping ones build a fan
 * instead.
 */
#include "platform/engine/ui/graphics/image.h"

namespace kestrum {
namespace {

// An amount of 0.25 from the right keeps the part from 0.75 of the width to the right edge.
Rect filledPart(Rect area, Image::Fill fill, float amount) {
    switch (fill) {
        case Image::Fill::Right: return Rect::minMax(area.pointAt({1 - amount, 0}), area.max());
        case Image::Fill::Bottom: return Rect::minMax(area.min(), area.pointAt({1, amount}));
        case Image::Fill::Top: return Rect::minMax(area.pointAt({0, 1 - amount}), area.max());
        default: return Rect::minMax(area.min(), area.pointAt({amount, 1}));
    }
}

/// Cuts each upright quad down to its part inside `kept`.
void cropQuads(std::span<Vertex> vertices, Rect kept) {
    for (; vertices.size() >= 4; vertices = vertices.subspan(4)) {
        // Both boxes are read before the corners move. Cropping x 0..100 to 0..25 puts the right
        // corners at 25, a quarter of the way through the quad's uv. A quad wholly outside
        // collapses to no area.
        const auto area = Rect::minMax(vertices[0].position.xy(), vertices[2].position.xy());
        const auto uv = Rect::minMax(vertices[0].uv, vertices[2].uv);
        for (auto& vertex : vertices.first(4)) {
            const auto point = Vector2::min(Vector2::max(vertex.position.xy(), kept.min()), kept.max());
            vertex.position = point;
            vertex.uv = uv.pointAt({math::inverseLerp(area.xMin(), area.xMax(), point.x),
                                    math::inverseLerp(area.yMin(), area.yMax(), point.y)});
        }
    }
}

/// A fan around the centre between two angles, which are degrees clockwise from the top.
void addSector(MeshBuilder& mesh, Rect area, Color32 color, float from, float to) {
    const auto addPoint = [&](Vector2 fraction) { mesh.addVertex(area.pointAt(fraction), color, fraction); };
    const auto addRim = [&](float degrees) {
        const Vector2 ray(std::sin(degrees * math::deg2Rad), std::cos(degrees * math::deg2Rad));
        // Dividing by the longer component pushes the ray out to the edge of a square from -1 to
        // 1: 45 degrees gives (1, 1), the upper right corner.
        addPoint((ray / std::max(std::abs(ray.x), std::abs(ray.y)) + Vector2::one) / 2);
        // Vertex 0 is taken as the centre, so the mesh must start empty.
        if (mesh.vertexCount() > 2) mesh.addTriangle(0, mesh.vertexCount() - 2, mesh.vertexCount() - 1);
    };
    addPoint({0.5f, 0.5f});
    addRim(from);
    // Adds the corners strictly between the angles, without which a triangle would cut them off.
    // From 0 the first is 45; from 45 it is 135, as `from` has already added that point.
    for (float corner = std::floor((from + 45) / 90) * 90 + 45; corner < to; corner += 90) addRim(corner);
    addRim(to);
}

} // namespace

void Image::setSprite(Handle<Sprite> sprite) {
    if (change(sprite_, sprite)) setLayoutDirty();
}

float Image::pixelsPerUnit() const {
    return (sprite_ ? sprite_->pixelsPerUnit() : Sprite::defaultPixelsPerUnit) / referencePixelsPerUnit();
}

void Image::setNativeSize() {
    if (!sprite_) return;
    auto& rect = rectTransform();
    rect.setAnchorMax(rect.anchorMin());
    rect.setSizeDelta(sprite_->rect().size() / pixelsPerUnit());
}

LayoutSizes Image::layoutSizes(Axis axis) {
    if (!sprite_ || tiled_) return {};
    const auto border = sprite_->border();
    const auto pixels = sprite_->hasBorder() ? Vector2(border.x + border.z, border.y + border.w) * borderScale_
                                             : sprite_->rect().size();
    return {.preferred = pixels[indexOf(axis)] / pixelsPerUnit()};
}

// Space left over is shared out by the pivot. A square sprite in 200 by 100 becomes 100 by 100,
// and a pivot of 0.5 leaves 50 on either side.
Rect Image::drawnArea() const {
    const auto area = pixelAdjustedRect();
    if (!preserveAspect_ || !sprite_) return area;
    const auto own = sprite_->rect().size();
    const auto size = own * std::min(area.width / own.x, area.height / own.y);
    return {area.min() + (area.size() - size) * rectTransform().pivot(), size};
}

void Image::populateMesh(MeshBuilder& mesh) {
    const auto area = drawnArea();
    // Put this way round, the test also turns away NaN.
    if (!(fillAmount_ > 0 && area.width > 0 && area.height > 0)) return;
    const bool isPartial = fillAmount_ < 1;
    // Relies on the two sweeping fills being last in the enum.
    if (isPartial && fill_ >= Fill::Clockwise) {
        const float sweep = fillAmount_ * 360;
        // Counterclockwise, the sector ends at the start angle: a quarter from 0 runs from 270 to
        // 360.
        const float from = math::repeat(startAngle_ - (fill_ == Fill::Clockwise ? 0 : sweep), 360);
        return addSector(mesh, area, color(), from, from + sweep);
    }
    if (sprite_ && tiled_) {
        appendTiledQuads(mesh.vertices, area, sprite_->rect().size() * borderScale_ / pixelsPerUnit(), color());
    } else if (sprite_ && sprite_->hasBorder()) {
        appendSlicedQuads(mesh.vertices, *sprite_, area, borderScale_ / pixelsPerUnit(), color(), fillCenter_);
    } else {
        appendQuad(mesh.vertices, area, color());
    }
    if (isPartial) cropQuads(mesh.vertices, filledPart(area, fill_, fillAmount_));
    mesh.joinQuads(0);
}

} // namespace kestrum
