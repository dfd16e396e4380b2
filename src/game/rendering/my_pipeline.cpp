/*
 * Renders the given cameras one after another, skipping empty handles. Each first clears its
 * target's colour if its flags ask for it, then paints in two passes through `drawQueue`: opaque
 * renderers, then the rest over them.
 */
#include "game/rendering/my_pipeline.h"

#include "platform/engine/render/components/renderer.h"
#include "platform/engine/render/device/graphics_device.h"
#include "platform/engine/render/draw_order.h"
#include "platform/engine/render/graphics.h"
#include "platform/engine/render/painter.h"
#include "platform/engine/scene/enabled_list.h"

namespace game {
namespace {

// A renderer without a material counts as not opaque, so it falls into the second pass and is not
// lost.
bool isOpaque(const Renderer& renderer) {
    return renderer.sharedMaterial && renderer.sharedMaterial->blend == BlendMode::Opaque;
}

/// Draws the renderers that the camera sees and that `opaque` selects, by sorting layer, order and distance.
void drawQueue(Camera& camera, Painter& painter, bool opaque) {
    DrawOrder order;
    const auto& toView = painter.projection().worldToView;
    for (auto* renderer : EnabledList<Renderer>::all()) {
        // The two passes split on this test, so no renderer is drawn twice for a camera.
        if (isOpaque(*renderer) != opaque || !camera.cullingMask.contains(renderer->node().layer())) continue;
        const auto bounds = renderer->bounds();
        if (!renderer->isSeenBy(painter, bounds)) continue;
        // The distance is the depth of the bounds' centre in view space, one value for the whole
        // renderer.
        order.add(*renderer, toView.multiplyPoint(bounds.center).z, painter);
    }
    order.draw(painter);
}

} // namespace

void MyPipeline::render(std::span<const Handle<Camera>> cameras) {
    for (const auto& camera : cameras) {
        if (camera) renderCamera(*camera);
    }
}

void MyPipeline::renderCamera(Camera& camera) {
    auto* device = GraphicsDevice::current();
    // Must come before painting, or it would wipe the picture; without a device the clear is
    // skipped.
    if (device && clearsColor(camera.clearFlags)) device->clear(camera.targetTexture.get(), camera.backgroundColor);
    Graphics::paint(
        camera.targetTexture, camera.projection(),
        [&camera](Painter& painter) {
            drawQueue(camera, painter, true);
            drawQueue(camera, painter, false);
        },
        &camera);
}

} // namespace game
