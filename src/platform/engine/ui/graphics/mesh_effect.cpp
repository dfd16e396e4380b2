/*
 * Makes shadows and outlines from shifted, recoloured copies behind a graphic's mesh, which the
 * setters mark for rebuilding.
 */
#include "platform/engine/ui/graphics/mesh_effect.h"

namespace kestrum {

void MeshEffect::refresh() {
    if (const auto target = graphic()) target->setVerticesDirty();
}

void Shadow::setEffectColor(Color color) {
    color_ = color;
    refresh();
}

void Shadow::setEffectDistance(Vector2 distance) {
    distance_ = distance;
    refresh();
}

void Shadow::addCopiesBehind(MeshBuilder& mesh, std::initializer_list<Vector2> offsets) const {
    // Measured once, so that each copy repeats the original and not the copies before it.
    const auto original = mesh.extent();
    for (const auto offset : offsets) {
        for (auto& vertex : mesh.addCopyBehind(original)) {
            vertex.position += offset;
            // Only the vertex's alpha is kept: 0.5 under an effect alpha of 0.5 gives 0.25.
            vertex.color = color_ * Color(1, 1, 1, Color(vertex.color).a);
        }
    }
}

void Shadow::modifyMesh(MeshBuilder& mesh) { addCopiesBehind(mesh, {distance_}); }

void Outline::modifyMesh(MeshBuilder& mesh) {
    const auto corner = effectDistance();
    addCopiesBehind(mesh, {corner, -corner, {corner.x, -corner.y}, {-corner.x, corner.y}});
}

} // namespace kestrum
