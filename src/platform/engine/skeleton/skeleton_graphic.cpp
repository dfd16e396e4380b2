/*
 * Shows a skeleton in the UI by scaling its units to reference pixels, both for the box and for
 * the drawing.
 */
#include "platform/engine/skeleton/skeleton_graphic.h"

#include "platform/engine/render/painter.h"

namespace kestrum {

void SkeletonGraphic::clear() {
    skeletonData = nullptr;
    initialize();
    setVerticesDirty();
}

void SkeletonGraphic::populateMesh(MeshBuilder& mesh) {
    const auto area = skeleton().bounds();
    const float scale = referencePixelsPerUnit();
    // At 100 pixels a unit, a box 2 units wide becomes 200; without width there is no quad.
    if (area.width > 0) mesh.addQuad({area.min() * scale, area.size() * scale}, color());
}

void SkeletonGraphic::paint(Painter& painter) {
    const auto toPixels = Matrix::trs({}, {}, Vector3::one * referencePixelsPerUnit());
    skeleton().draw(painter, transform().localToWorld() * toPixels, color() * tint(), drawnMaterial_.get(), tintBlack);
}

} // namespace kestrum
