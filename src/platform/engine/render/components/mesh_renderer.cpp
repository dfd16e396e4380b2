/*
 * Places the mesh by its node's matrix, for culling and for drawing alike; without a mesh,
 * `bounds` puts a default box through that matrix and `draw` does nothing.
 */
#include "platform/engine/render/components/mesh_renderer.h"

#include "platform/engine/render/painter.h"

namespace kestrum {

Bounds MeshRenderer::bounds() { return transformBounds(transform().localToWorld(), mesh ? mesh->bounds() : Bounds()); }

void MeshRenderer::draw(Painter& painter) {
    if (!mesh) return;
    painter.draw({.vertices = mesh->vertices,
                  .indices = mesh->triangles,
                  .transform = &transform().localToWorld(),
                  .sprite = sprite.get(),
                  .material = sharedMaterial.get(),
                  .tint = color});
}

} // namespace kestrum
