/*
 * Turns presses of mouse button 0 into events for the node under the pointer. deliverAll asks
 * nodeAt, which tries the cameras from last to first, and keeps the pressed node until the
 * release, so that it gets the up event wherever the pointer is by then.
 */
#include "platform/engine/physics/mouse_handler.h"

#include <ranges>

#include "platform/engine/input/input.h"
#include "platform/engine/physics/collider_2d.h"
#include "platform/engine/render/components/camera.h"
#include "platform/engine/system/debug.h"
#include "platform/engine/ui/layout/rect_transform.h"

namespace kestrum {
namespace {

Handle<SceneNode> nodeSeenAt(const Camera& camera, Vector2 pixel) {
    const Projection projection = camera.projection();
    Handle<SceneNode> nearest;
    float nearestDepth = camera.farClipPlane;
    for (const auto* collider : Collider2D::allEnabled()) {
        if (!camera.cullingMask.contains(collider->node().layer())) continue;
        const float depth = projection.worldToPixel(collider->transform().position()).z;
        // The limit starts at the far plane and shrinks with each hit; at equal depth the collider
        // enabled first wins.
        if (depth < camera.nearClipPlane || depth >= nearestDepth) continue;
        // The pixel is projected back at the collider's own depth, which matters when perspective
        // makes the point depend on depth.
        if (!collider->overlapsCircle(projection.pixelToWorld({pixel, depth}).xy(), 0)) continue;
        nearest = &collider->node();
        nearestDepth = depth;
    }
    return nearest;
}

Handle<SceneNode> nodeAt(Vector2 pixel) {
    const auto cameras = Camera::all();
    for (const auto& camera : cameras | std::views::reverse) {
        if (camera->targetTexture) continue;
        if (const auto node = nodeSeenAt(*camera, pixel)) return node;
    }
    return nullptr;
}

void send(Handle<SceneNode> node, void (MouseHandler::*event)()) {
    if (!node) return;
    forEachEnabled<MouseHandler>(*node, [&](auto& handler) { Debug::guarded([&] { (handler.*event)(); }, node); });
}

} // namespace

void MouseHandler::deliverAll() {
    static Handle<SceneNode> pressed;
    // Comes before the press, so that a release and a new press in one frame reach the old node
    // and then the new one.
    if (Input::getMouseButtonUp(0)) send(std::exchange(pressed, nullptr), &MouseHandler::onMouseUp);
    if (!Input::getMouseButtonDown(0)) return;
    pressed = nodeAt(Input::mousePosition());
    send(pressed, &MouseHandler::onMouseDown);
}

} // namespace kestrum
