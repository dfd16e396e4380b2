/*
 * Empties and measures meshes, and appends rectangles to a vertex list as single, nine-part or
 * tiled quads. The sliced and tiled forms work out their cells and hand each to `appendQuad`. They
 * add to what the list holds, so one list can gather several areas.
 */
#include "platform/engine/render/assets/mesh.h"

#include <algorithm>

#include "platform/engine/render/assets/sprite.h"

namespace kestrum {
namespace {

constexpr float mostTilesPerSide = 256;

} // namespace

void Mesh::clear() {
    vertices.clear();
    triangles.clear();
}

Bounds Mesh::bounds() const {
    if (vertices.empty()) return {};
    // Starting from the first vertex keeps the origin out of the box.
    Vector3 low = vertices.front().position, high = low;
    for (const auto& vertex : vertices) {
        low = Vector3::min(low, vertex.position);
        high = Vector3::max(high, vertex.position);
    }
    return Bounds::minMax(low, high);
}

void appendQuad(std::vector<Vertex>& vertices, Rect area, Color32 color, Rect uv) {
    for (const auto corner : {Vector2::zero, Vector2::up, Vector2::one, Vector2::right}) {
        vertices.push_back({area.pointAt(corner), uv.pointAt(corner), color, uv.pointAt(corner)});
    }
}

void appendSlicedQuads(std::vector<Vertex>& vertices, const Sprite& sprite, Rect area, float unitsPerPixel,
                       Color32 color, bool fillCenter) {
    area = area.ordered();
    const auto border = sprite.border() * unitsPerPixel, inner = sprite.innerUv();
    // One factor for both axes keeps round corners round.
    const float fit =
        std::fmin(1.f, std::fmin(area.width / (border.x + border.z), area.height / (border.y + border.w)));
    // A side without border divides by zero above: infinity loses to 1, and `fmin` drops a NaN.
    // Borders of 20 and 20 on a width of 30 give a `fit` of 0.75, so each takes 15 and the middle
    // column is skipped.
    const float xs[] = {area.x, area.x + border.x * fit, area.xMax() - border.z * fit, area.xMax()};
    const float ys[] = {area.y, area.y + border.y * fit, area.yMax() - border.w * fit, area.yMax()};
    const float us[] = {0, inner.x, inner.z, 1}, vs[] = {0, inner.y, inner.w, 1};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const auto cell = Rect::minMax({xs[column], ys[row]}, {xs[column + 1], ys[row + 1]});
            if (cell.width <= 0 || cell.height <= 0 || (row == 1 && column == 1 && !fillCenter)) continue;
            appendQuad(vertices, cell, color, Rect::minMax({us[column], vs[row]}, {us[column + 1], vs[row + 1]}));
        }
    }
}

void appendTiledQuads(std::vector<Vertex>& vertices, Rect area, Vector2 tileSize, Color32 color) {
    area = area.ordered();
    // This lower bound caps the quads at 256 by 256 and keeps a zero `tileSize` from looping
    // forever.
    tileSize = Vector2::max(tileSize, area.size() / mostTilesPerSide);
    for (int row = 0; row * tileSize.y < area.height; ++row) {
        for (int column = 0; column * tileSize.x < area.width; ++column) {
            const auto tile = area.intersection({area.min() + tileSize * Vector2(column, row), tileSize});
            // A tile cut to half its width shows half the picture, 0 to 0.5, unsqueezed.
            appendQuad(vertices, tile, color, {{}, tile.size() / tileSize});
        }
    }
}

} // namespace kestrum
