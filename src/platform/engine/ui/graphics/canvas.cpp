/*
 * Fits canvases to the screen or their camera, orders them for painting and hit tests, and hands
 * renderers below an embedder over to it. A nested canvas takes its mode, camera and scale from
 * the outermost canvas above it. `sorted` lists canvases from back to front; `paintOverlays` walks
 * it forwards and `raycast` backwards, so what is painted last is hit first. `updateAll` fits the
 * enabled canvases and then flushes the layout, which has to happen before positions on them are
 * relied on.
 */
#include "platform/engine/ui/graphics/canvas.h"

#include <algorithm>

#include "platform/engine/render/components/camera.h"
#include "platform/engine/render/painter.h"
#include "platform/engine/ui/graphics/canvas_walk.h"
#include "platform/engine/ui/graphics/graphic.h"
#include "platform/engine/window/screen.h"

namespace kestrum {
namespace {

struct Lists {
    std::vector<Canvas*> enabled, sorted;
    std::vector<EmbeddedRenderers*> embedders;
};

Lists& lists() {
    static auto& instance = *new Lists;
    return instance;
}

} // namespace

void Canvas::awake() {
    // Lets `around` and `outer` find the canvas from its rectangle; `onDestroy` clears it again.
    rectTransform().parts.canvas = this;
    fitToScreen();
}

void Canvas::onEnable() {
    Renderer::onEnable();
    lists().enabled.push_back(this);
    // `updateAll` passes over disabled canvases, so the screen may have changed since the last
    // fit.
    fitToScreen();
}

void Canvas::onDisable() {
    Renderer::onDisable();
    std::erase(lists().enabled, this);
}

void Canvas::onDestroy() { rectTransform().parts.canvas = nullptr; }

Handle<Canvas> Canvas::around(const SceneNode& node) {
    for (const auto* at = &node; at; at = at->parent().get()) {
        const auto* rect = RectTransform::of(*at);
        if (rect && rect->parts.canvas && rect->parts.canvas->enabled()) return rect->parts.canvas;
    }
    return nullptr;
}

// Unlike `around`, this also counts a disabled canvas, so switching the outer one off does not
// turn a nested canvas into a root.
const Canvas* Canvas::outer() const {
    for (const auto* at = node().parent().get(); at; at = at->parent().get()) {
        const auto* rect = RectTransform::of(*at);
        if (rect && rect->parts.canvas) return rect->parts.canvas;
    }
    return nullptr;
}

const Canvas& Canvas::outermost() const {
    const auto* above = outer();
    return above ? above->outermost() : *this;
}

Canvas& Canvas::rootCanvas() { return const_cast<Canvas&>(outermost()); }

bool Canvas::isOverlay() const {
    const auto& root = outermost();
    // A camera canvas without a camera is treated as an overlay, so code past this test can use
    // `worldCamera` in camera mode.
    return root.mode == Mode::Overlay || (root.mode == Mode::Camera && !root.worldCamera);
}

// A nested canvas gets its own place in the order only if it overrides the sorting, and then only
// while the outermost one is enabled.
bool Canvas::drawsItself() const { return !outer() || (overrideSorting && outermost().enabled()); }

Handle<Camera> Canvas::eventCamera() {
    if (isOverlay()) return nullptr;
    // A world canvas may have no camera of its own; the main one then stands in.
    const auto own = outermost().worldCamera;
    return own ? own : Camera::main();
}

Vector2 Canvas::pixelSize() const { return isOverlay() ? Screen::size() : outermost().worldCamera->pixelSize(); }

float Canvas::scaleFactor() {
    const auto& root = outermost();
    const auto scaler = root.getComponent<CanvasScaler>();
    // The mode is tested first, so `pixelSize` is not asked for a world canvas, which may lack a
    // camera.
    return root.mode != Mode::World && scaler && scaler->enabled() ? scaler->scaleFor(pixelSize()) : 1;
}

// Sizes a root canvas in its own units and scales it to cover the picture. An overlay at 1920x1080
// with a factor of 1.5 becomes 1280x720 units, scaled by 1.5 and centred on (960, 540). World and
// nested canvases keep the rectangle they have.
void Canvas::fitToScreen() {
    if (mode == Mode::World || outer()) return;
    const auto pixels = pixelSize();
    const float factor = scaleFactor();
    Vector3 centre = pixels / 2;
    Quaternion facing;
    float scale = factor;
    if (!isOverlay()) {
        const auto& eye = worldCamera->transform();
        facing = eye.rotation();
        centre = eye.position() + eye.forward() * planeDistance;
        // From pixels to world units at the plane's distance: at 100 pixels per unit, a factor of
        // 1.5 becomes a scale of 0.015.
        scale /= worldCamera->projection().pixelsPerUnit(planeDistance);
    }
    auto& rect = rectTransform();
    const Vector2 middle(0.5f, 0.5f);
    rect.setAnchors(middle, middle);
    rect.setPivot(middle);
    rect.setSizeDelta(pixels / factor);
    rect.setPosition(centre);
    // These two would make the whole tree work out its matrices again.
    if (rect.rotation() != facing) rect.setRotation(facing);
    // Divides out the parent's scale: a scale of 1.5 below a parent scaled by 2 needs a local
    // 0.75. A parent scaled to zero cannot be divided out, so the scale is then set as it is.
    const float inherited = rect.parent() ? rect.parent()->lossyScale().x : 1;
    const auto localScale = Vector3::one * (inherited != 0 ? scale / inherited : scale);
    if (!rect.localScale().Equals(localScale)) rect.setLocalScale(localScale);
}

void Canvas::updateAll() {
    // By index, since a resize runs callbacks.
    for (size_t i = 0; i < lists().enabled.size(); ++i) lists().enabled[i]->fitToScreen();
    Layout::flush();
}

const std::vector<Canvas*>& Canvas::sorted() {
    const auto rank = [](Canvas* canvas) {
        const auto camera = canvas->eventCamera();
        // Without an event camera the rank is infinite, which puts overlays in front of every
        // camera's canvases. Layer and then order decide between equal depths.
        return std::tuple(camera ? camera->depth : math::infinity, canvas->sortingLayer, canvas->sortingOrder);
    };
    // One shared list, refilled by each call, so the reference holds good only until the next one.
    auto& result = lists().sorted;
    result.clear();
    for (auto* canvas : lists().enabled) {
        // Inserting behind equal ranks keeps the order of enabling, so of two equals the one
        // enabled later is in front.
        if (canvas->drawsItself()) result.insert(std::ranges::upper_bound(result, rank(canvas), {}, rank), canvas);
    }
    return result;
}

Handle<Graphic> Canvas::raycast(Vector2 screenPoint) {
    const auto& canvases = sorted();
    for (size_t i = canvases.size(); i-- > 0;) {
        auto& canvas = *canvases[i];
        const auto camera = canvas.eventCamera();
        // A canvas whose camera is missing or inactive takes no hits, unless it is an overlay.
        const bool isShown = canvas.isOverlay() || (camera && camera->isActiveAndEnabled());
        if (!isShown || !canvas.receivesInput) continue;
        if (auto* hit = CanvasWalk::topmostAt(canvas.rectTransform(), screenPoint, camera)) return hit;
    }
    return nullptr;
}

void Canvas::paintOverlays(Painter& painter) {
    const auto& canvases = sorted();
    for (size_t i = 0; i < canvases.size(); ++i) {
        if (canvases[i]->isOverlay()) canvases[i]->draw(painter);
    }
}

void Canvas::preparePictures() {
    auto& holder = node();
    const bool active = holder.activeSelf();
    // A canvas that is switched off is on for this pass alone; its own former setting is put back
    // at the end.
    holder.setActive(true);
    if (enabled() && isOverlay() && drawsItself()) {
        fitToScreen();
        Layout::flush();
        // The painter makes each picture's size as it takes it; the list is never drawn.
        DrawList unsent;
        Painter painter(&unsent, Projection::pixels(Screen::size()));
        draw(painter);
    }
    holder.setActive(active);
}

// A bare point is enough here, since `isSeenBy` ignores the bounds.
Bounds Canvas::bounds() { return {transform().position(), {}}; }

bool Canvas::isSeenBy(const Painter& painter, const Bounds&) const {
    // Overlays are left to `paintOverlays`. Of the rest, a world canvas is seen by any camera, the
    // others by their own alone.
    if (isOverlay() || !drawsItself()) return false;
    const auto& root = outermost();
    return root.mode == Mode::World || root.worldCamera.get() == painter.camera();
}

void Canvas::draw(Painter& painter) { CanvasWalk::paint(rectTransform(), painter); }

float CanvasScaler::scaleFor(Vector2 screenSize) const {
    const auto ratio = screenSize / referenceResolution;
    // With a reference of 800x600 and a screen of 1600x900 the ratios are 2 and 1.5. Without
    // `match` the smaller, 1.5, is taken; a match of 0 gives 2, of 1 gives 1.5, and of 0.5 about
    // 1.73.
    const float scale =
        match ? std::pow(ratio.x, 1 - match.get()) * std::pow(ratio.y, match.get()) : std::min(ratio.x, ratio.y);
    // A screen or reference with a zero side can give zero, infinity or no number, and callers
    // divide by the result.
    return std::isfinite(scale) && scale > 0 ? scale : 1;
}

void EmbeddedRenderers::onEnable() {
    RectPart::onEnable();
    lists().embedders.push_back(this);
}

void EmbeddedRenderers::onDisable() {
    RectPart::onDisable();
    std::erase(lists().embedders, this);
    release();
}

void EmbeddedRenderers::release() {
    for (const auto renderer : claimed_) {
        // A renderer may have gone since it was claimed.
        if (renderer) renderer->setDrawnBy(nullptr);
    }
    claimed_.clear();
}

void EmbeddedRenderers::claim(const SceneNode& holder) {
    forEachEnabled<Renderer>(holder, [this](Renderer& renderer) {
        // Canvases are not claimed, since they have their own place in the drawing order.
        if (isInstance<Canvas>(renderer)) return;
        renderer.setDrawnBy(this);
        claimed_.emplace_back(renderer);
    });
    for (const auto* child : holder.childPointers()) {
        const auto* rect = RectTransform::of(*child);
        // Passes over inactive children, and those with `parts.renderers` set, together with all
        // that is below them.
        if (child->activeSelf() && !(rect && rect->parts.renderers)) claim(*child);
    }
}

void EmbeddedRenderers::claimAll() {
    // All release before any claims. In a single pass, an embedder releasing late would clear the
    // mark on a renderer that has moved and that another had just claimed.
    for (auto* embedder : lists().embedders) embedder->release();
    for (auto* embedder : lists().embedders) embedder->claim(embedder->node());
}

void EmbeddedRenderers::paint(Painter& painter) {
    order_.clear();
    for (const auto renderer : claimed_) {
        if (!renderer) continue;
        // Ordered by the depth of the bounds' centre as the painter's view sees it, worked out
        // anew for each painting.
        order_.add(*renderer, painter.projection().worldToView.multiplyPoint(renderer->bounds().center).z, painter);
    }
    order_.draw(painter);
}

} // namespace kestrum
