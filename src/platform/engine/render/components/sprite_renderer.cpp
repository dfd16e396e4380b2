/*
 * Turns a sprite into quads in the node's space. `bounds` and `draw` share one rectangle and one
 * flipped matrix, so that culling matches what is drawn.
 */
#include "platform/engine/render/components/sprite_renderer.h"

#include "platform/engine/render/painter.h"

namespace kestrum {

Rect SpriteRenderer::localRect() const {
    if (!sprite) return {};
    if (size == Vector2::zero) return sprite->localRect();
    // Keeps the pivot at the node's origin: a pivot at 25 of 100 with a width of 4 gives x from -1
    // to 3.
    return {-sprite->pivot() / sprite->rect().size() * size, size};
}

Matrix SpriteRenderer::flippedToWorld() const {
    auto matrix = transform().localToWorld();
    // Negating an axis mirrors about the pivot, and leaves the node's position alone.
    if (flipX) matrix.x = -matrix.x;
    if (flipY) matrix.y = -matrix.y;
    return matrix;
}

Bounds SpriteRenderer::bounds() {
    const auto area = localRect();
    return transformBounds(flippedToWorld(), {area.center(), area.size()});
}

void SpriteRenderer::draw(Painter& painter) {
    if (!sprite) return;
    const auto matrix = flippedToWorld();
    // `drawMode` counts only once a size is set.
    if (size == Vector2::zero) return painter.drawSprite(*sprite, matrix, color, sharedMaterial.get());

    // One buffer serves all sprites and keeps its memory between draws.
    static auto& vertices = *new std::vector<Vertex>;
    vertices.clear();
    const auto tile = sprite->localRect().size();
    if (drawMode == SpriteDrawMode::Sliced) {
        appendSlicedQuads(vertices, *sprite, localRect(), 1 / sprite->pixelsPerUnit());
    } else if (drawMode == SpriteDrawMode::Simple) {
        appendQuad(vertices, localRect());
    } else if (sprite->repeats()) {
        // One quad is enough when the texture wraps: size 6 by 2 over tiles of 2 by 2 gives uv 3
        // by 1.
        appendQuad(vertices, localRect(), Color::white, {{}, size / tile});
    } else {
        appendTiledQuads(vertices, localRect(), tile);
    }
    painter.draw({.vertices = vertices,
                  .transform = &matrix,
                  .sprite = sprite.get(),
                  .material = sharedMaterial.get(),
                  .tint = color});
}

} // namespace kestrum
