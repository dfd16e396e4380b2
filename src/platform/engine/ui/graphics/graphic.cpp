/*
 * Keeps a graphic's mesh and material and renews them only when they are needed. Setters mark what
 * has changed, `rebuild` does the marked work, and `paint` draws what the last rebuild left, so it
 * has to come after one.
 */
#include "platform/engine/ui/graphics/graphic.h"

#include "platform/engine/render/painter.h"
#include "platform/engine/ui/graphics/canvas.h"
#include "platform/engine/ui/graphics/mesh_effect.h"

namespace kestrum {

void Graphic::setColor(Color color) { change(color_, color); }
void Graphic::setTint(Color tint) { change(tint_, tint); }

void Graphic::setMaterial(Handle<Material> material) {
    material_ = material;
    setMaterialDirty();
}

Handle<Material> Graphic::materialForRendering() const {
    auto result = material();
    // Modifiers form a chain, each given the result of the one before.
    forEachEnabled<MaterialModifier>(node(), [&](auto& modifier) { result = modifier.modifyMaterial(result); });
    return result;
}

Handle<Canvas> Graphic::canvas() const { return Canvas::around(node()); }

float Graphic::referencePixelsPerUnit() const {
    const auto around = canvas();
    return around ? around->rootCanvas().referencePixelsPerUnit : 100;
}

void Graphic::setAllDirty() {
    setLayoutDirty();
    setVerticesDirty();
    setMaterialDirty();
}

void Graphic::onEnable() {
    RectPart::onEnable();
    setVerticesDirty();
    setMaterialDirty();
}

// Flags are cleared before the work, so a change made during it counts for the next rebuild.
void Graphic::rebuild() {
    if (std::exchange(materialDirty_, false)) updateMaterial();
    if (std::exchange(verticesDirty_, false) || isMeshStale()) rebuildMesh();
}

// The tint comes after the effects so that it colours their vertices too, and the bounds come last
// so that they take in whatever the effects and `finishMesh` added.
void Graphic::rebuildMesh() {
    mesh_.clear();
    populateMesh(mesh_);
    forEachEnabled<MeshEffect>(node(), [&](auto& effect) { effect.modifyMesh(mesh_); });
    if (tint_ != Color::white) {
        for (auto& vertex : mesh_.vertices) vertex.color = tint_ * vertex.color;
    }
    finishMesh(mesh_);
    bounds_ = mesh_.bounds();
}

const MeshBuilder& Graphic::mesh() {
    rebuild();
    return mesh_;
}

void Graphic::populateMesh(MeshBuilder& mesh) { mesh.addQuad(pixelAdjustedRect(), color_, {0, 0, 1, 1}); }

void Graphic::paint(Painter& painter) {
    if (mesh_.indices.empty()) return;
    painter.draw({mesh_.vertices, mesh_.indices, &transform().localToWorld(), mainSprite().get(), mainTexture().get(),
                  drawnMaterial_.get()});
}

} // namespace kestrum
