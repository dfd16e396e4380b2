/*
 * Collects vertices and the indices that join them into triangles. Later indices are drawn over
 * earlier ones, which is how copies get behind a mesh. Returned spans point into `vertices` and
 * last only until it grows.
 */
#include "platform/engine/ui/graphics/mesh_builder.h"

namespace kestrum {

void MeshBuilder::clear() {
    vertices.clear();
    indices.clear();
}

Rect MeshBuilder::bounds() const {
    if (vertices.empty()) return {};
    auto low = vertices.front().position.xy(), high = low;
    for (const auto& vertex : vertices) {
        low = Vector2::min(low, vertex.position.xy());
        high = Vector2::max(high, vertex.position.xy());
    }
    return Rect::minMax(low, high);
}

void MeshBuilder::addTriangle(int a, int b, int c) {
    for (const int index : {a, b, c}) indices.push_back(index);
}

std::span<Vertex> MeshBuilder::addQuad(Rect area, Color32 color, Rect uv) {
    const size_t first = vertices.size();
    appendQuad(vertices, area, color, uv);
    joinQuads(first);
    return std::span(vertices).subspan(first);
}

// One to three vertices left over at the end get no triangles.
void MeshBuilder::joinQuads(size_t firstVertex) {
    for (int i = static_cast<int>(firstVertex); i + 4 <= vertexCount(); i += 4) {
        addTriangle(i, i + 1, i + 2);
        addTriangle(i + 2, i + 3, i);
    }
}

// Expects the original's vertices to be the first in the mesh and its indices the last. For a
// quad, the first copy adds vertices 4 to 7 and moves the original's indices to 6..11; a second
// copy goes in front of the first.
std::span<Vertex> MeshBuilder::addCopyBehind(Extent original) {
    const size_t first = vertices.size();
    for (size_t i = 0; i < original.vertices; ++i) vertices.push_back(vertices[i]);
    // Copies go to the front of the indices, so the original's own stay at the end.
    indices.insert(indices.begin(), original.indices, 0);
    const size_t source = indices.size() - original.indices;
    for (size_t i = 0; i < original.indices; ++i) indices[i] = indices[source + i] + first;
    return std::span(vertices).subspan(first);
}

void MeshBuilder::getTriangleStream(std::vector<Vertex>& stream) const {
    stream.clear();
    for (const auto index : indices) stream.push_back(vertices[checkIndex(index, vertices.size())]);
}

void MeshBuilder::addTriangleStream(std::span<const Vertex> stream) {
    for (const auto& vertex : stream) {
        // Taken before the push, the size is the index that the vertex will have.
        indices.push_back(vertices.size());
        vertices.push_back(vertex);
    }
}

} // namespace kestrum
