#pragma once

#include <span>

#include "platform/engine/render/assets/mesh.h"

namespace kestrum {

/// The triangles of a graphic, drawn in the order of `indices`. Clearing keeps the memory.
struct MeshBuilder {
    struct Extent {
        size_t vertices = 0, indices = 0;
    };

    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;

    void clear();
    int vertexCount() const { return static_cast<int>(vertices.size()); }
    Extent extent() const { return {vertices.size(), indices.size()}; }
    Rect bounds() const;

    void addVertex(Vector3 position, Color32 color, Vector2 uv) { vertices.push_back({position, uv, color, uv}); }
    void addTriangle(int a, int b, int c);
    /// Answers its corners: lower left, upper left, upper right, lower right.
    std::span<Vertex> addQuad(Rect area, Color32 color, Rect uv = {0, 0, 1, 1});
    /// Adds the triangles (0, 1, 2) and (2, 3, 0) for each four vertices from `firstVertex` on.
    void joinQuads(size_t firstVertex);
    /// Repeats what the mesh was at `original`, behind all it holds, and answers the new vertices.
    std::span<Vertex> addCopyBehind(Extent original);

    /// Three vertices for each triangle, shared ones repeated.
    void getTriangleStream(std::vector<Vertex>& stream) const;
    void addTriangleStream(std::span<const Vertex> stream);
};

} // namespace kestrum
