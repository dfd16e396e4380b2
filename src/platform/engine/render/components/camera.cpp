/*
 * Keeps the list of enabled cameras and draws what each one sees. `render` makes its camera the
 * current one, clears the target and has `Graphics::paint` call back into `paint`, which culls,
 * sorts and draws the renderers. The callbacks after drawing still see the camera as current.
 * Lists are shared between passes through one `Cameras` object, in a way that lets passes nest.
 */
#include "platform/engine/render/components/camera.h"

#include <algorithm>

#include "platform/engine/loop/time.h"
#include "platform/engine/render/device/graphics_device.h"
#include "platform/engine/render/draw_order.h"
#include "platform/engine/render/graphics.h"
#include "platform/engine/render/painter.h"
#include "platform/engine/scene/lifecycle.h"
#include "platform/engine/window/screen.h"

namespace kestrum {
namespace {

struct Cameras {
    std::vector<Camera*> enabled;
    Handle<Camera> current;
    /// Taken for the length of a pass, so that a callback may render another camera.
    DrawOrder spareOrder;
    std::vector<Renderer*> spareListeners;
};

Cameras& cameras() {
    // Never destroyed, so cameras disabled while the program exits still find the list.
    static auto& instance = *new Cameras;
    return instance;
}

} // namespace

void Camera::onEnable() { cameras().enabled.push_back(this); }
void Camera::onDisable() { std::erase(cameras().enabled, this); }

void Camera::collectAll(std::vector<Handle<Camera>>& sorted) {
    sorted.clear();
    for (auto* camera : cameras().enabled) {
        // The upper bound puts a camera after others of equal depth, so ties draw in the order of
        // enabling.
        sorted.insert(std::ranges::upper_bound(sorted, camera->depth, {}, [](auto other) { return other->depth; }),
                      camera);
    }
}

std::vector<Handle<Camera>> Camera::all() {
    std::vector<Handle<Camera>> sorted;
    collectAll(sorted);
    return sorted;
}

Handle<Camera> Camera::main() {
    // Searches in the order of enabling, not of depth.
    for (auto* camera : cameras().enabled) {
        if (camera->node().tag() == "MainCamera") return camera;
    }
    return nullptr;
}

Handle<Camera> Camera::current() { return cameras().current; }

Vector2 Camera::pixelSize() const {
    return targetTexture ? Vector2(targetTexture->width(), targetTexture->height()) : Screen::size();
}

Projection Camera::projection() const {
    const auto size = pixelSize();
    // For perspective this is the half height at distance 1. The scale follows from it: 600 pixels
    // high with an orthographic size of 5 gives 300 / 5 = 60 pixels a unit.
    const float halfHeight = orthographic ? orthographicSize : std::tan(fieldOfView * math::deg2Rad / 2);
    // The view undoes the node's position and rotation but ignores its scale. The position is
    // turned as well because the matrix rotates before it moves.
    const auto unturn = transform().rotation().inverse();
    return {Matrix::trs(unturn * -transform().position(), unturn, Vector3::one),
            size,
            size.y / 2 / halfHeight,
            !orthographic,
            orthographic ? nearClipPlane : std::max(nearClipPlane, 1e-3f),
            farClipPlane};
}

void Camera::render() {
    // The outer camera is put back at the end, so a callback may render another one midway.
    const auto outer = std::exchange(cameras().current, this);
    auto* device = GraphicsDevice::current();
    if (device && clearFlags <= CameraClearFlags::SolidColor) device->clear(targetTexture.get(), backgroundColor);
    Graphics::paint(
        targetTexture, projection(), [this](Painter& painter) { paint(painter); }, this);
    Lifecycle::renderObject(*this);
    Lifecycle::postRender(node());
    cameras().current = outer;
}

void Camera::paint(Painter& painter) {
    // Moved out rather than borrowed: a nested pass then gets lists of its own instead of clearing
    // these.
    auto order = std::move(cameras().spareOrder);
    auto listeners = std::move(cameras().spareListeners);
    // The lists come back still full from the last pass, handed over only to reuse their memory.
    order.clear();
    listeners.clear();
    const auto& toView = painter.projection().worldToView;
    for (auto* renderer : EnabledList<Renderer>::all()) {
        const auto& holder = renderer->node();
        if (!cullingMask.contains(holder.layer()) || renderer->owner_) continue;
        const auto bounds = renderer->bounds();
        if (!renderer->isSeenBy(painter, bounds)) continue;
        renderer->lastSeenFrame_ = Time::frameCount();
        // Sorted by the view depth of the centre of the bounds, not of the node's position.
        order.add(*renderer, toView.multiplyPoint(bounds.center).z, painter);
        // With only its transform and itself on the node there is nobody to tell.
        if (holder.components().size() > 2) listeners.push_back(renderer);
    }
    // Called after the loop, so that a callback which enables or disables renderers doesn't alter
    // the list being walked, and before anything is drawn.
    for (auto* renderer : listeners) Lifecycle::willRenderObject(renderer->node(), *this);
    order.draw(painter);
    cameras().spareOrder = std::move(order);
    cameras().spareListeners = std::move(listeners);
}

} // namespace kestrum
