#pragma once

#include "platform/engine/render/assets/mesh.h"
#include "platform/engine/render/assets/sprite.h"
#include "platform/engine/render/components/renderer.h"

namespace kestrum {

/// Draws a mesh with a sprite, else with the material's texture, else in its plain colours.
class MeshRenderer final : public Renderer {
public:
    Handle<Mesh> mesh;
    Handle<Sprite> sprite;
    Color color = Color::white;
    QEL_DERIVED_FIELDS(Renderer, mesh, sprite, color)

    Bounds bounds() override;
    void draw(Painter& painter) override;
};

} // namespace kestrum
