#pragma once

#include <vector>

#include "core/math/color.h"
#include "core/math/rect.h"
#include "platform/engine/content/asset.h"

namespace kestrum {

class Sprite;

struct Vertex {
    Vector3 position;
    Vector2 uv;
    Color32 color{255, 255, 255, 255};
    /// Places the disintegration's noise, and reaches a material's own shader.
    Vector2 uv1;

    QEL_FIELDS(position, uv, color)
};

/// Triangles that may be rewritten every frame and shared by renderers. Both faces are drawn.
class Mesh final : public Asset {
public:
    std::vector<Vertex> vertices;
    /// Three indexes each. When there are none, every four vertices are the corners of a quad, in order.
    std::vector<uint32_t> triangles;
    QEL_FIELDS(vertices, triangles)

    void clear();
    Bounds bounds() const;
};

/// Appends lower left, upper left, upper right and lower right. `uv1` gets the same as `uv`.
void appendQuad(std::vector<Vertex>& vertices, Rect area, Color32 color = Color::white, Rect uv = {0, 0, 1, 1});
/// Appends up to nine quads that stretch `sprite` over `area` inside its border, one pixel of which measures
/// `unitsPerPixel`. A border that does not fit shrinks.
void appendSlicedQuads(std::vector<Vertex>& vertices, const Sprite& sprite, Rect area, float unitsPerPixel,
                       Color32 color = Color::white, bool fillCenter = true);
/// Appends quads of `tileSize` from the lower left corner of `area`, the last ones cut short.
void appendTiledQuads(std::vector<Vertex>& vertices, Rect area, Vector2 tileSize, Color32 color = Color::white);

} // namespace kestrum
