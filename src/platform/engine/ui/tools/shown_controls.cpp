#include "platform/engine/ui/tools/shown_controls.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/engine/render/components/camera.h"
#include "platform/engine/scene/scene.h"
#include "platform/engine/text/text.h"
#include "platform/engine/ui/controls/selectable.h"
#include "platform/engine/ui/graphics/canvas.h"
#include "platform/engine/ui/graphics/graphic.h"
#include "platform/engine/window/screen.h"

namespace kestrum {
namespace {

bool hasPressHandler(const SceneNode& node) {
    bool found = false;
    forEachEnabled<PointerClickHandler>(node, [&](PointerClickHandler&) { found = true; });
    if (!found) forEachEnabled<PointerPressHandler>(node, [&](PointerPressHandler&) { found = true; });
    return found;
}

/// The node whose handlers a press on `hit` reaches: the nearest with any, from the graphic upwards.
const SceneNode* handlerOf(const SceneNode* hit) {
    for (; hit; hit = hit->parent().get())
        if (hasPressHandler(*hit)) return hit;
    return nullptr;
}

/// The highlight at or above the node, or null.
const SceneNode* highlightAround(const SceneNode* node, const HighlightTest& isHighlight) {
    if (!isHighlight) return nullptr;
    for (; node; node = node->parent().get())
        if (isHighlight(*node)) return node;
    return nullptr;
}

bool interactable(const SceneNode& node, const RectTransform& rect) {
    bool on = true;
    forEachEnabled<Selectable>(node, [&](Selectable& selectable) { on = on && selectable.interactable(); });
    return on && CanvasGroup::allowsInteraction(rect);
}

bool insideWindow(const WindowRect& rect) {
    return rect.width > 0 && rect.height > 0 && rect.centreX() >= 0 && rect.centreY() >= 0 &&
           rect.centreX() < Screen::windowWidth() && rect.centreY() < Screen::windowHeight();
}

Vector2 toScreen(const SceneNode& node, Vector3 world) {
    const auto canvas = node.getComponentInParent<Canvas>();
    const auto camera = canvas ? canvas->eventCamera() : Camera::main();
    return (camera ? camera->worldToScreenPoint(world) : world).xy();
}

/// Where a press is tried, as fractions of the rectangle from its bottom left: the centre first.
constexpr Vector2 pressPoints[] = {
    {0.5f, 0.5f}, {0.125f, 0.875f}, {0.875f, 0.875f}, {0.125f, 0.125f}, {0.875f, 0.125f}};

/// A point of the picture, from its bottom left, in the window's pixels from its top left.
std::pair<int, int> toWindow(Vector2 picture) {
    const float toWindowX = static_cast<float>(Screen::windowWidth()) / static_cast<float>(Screen::width());
    const float toWindowY = static_cast<float>(Screen::windowHeight()) / static_cast<float>(Screen::height());
    return {static_cast<int>(std::lround(picture.x * toWindowX)),
            static_cast<int>(std::lround((static_cast<float>(Screen::height()) - picture.y) * toWindowY))};
}

std::string labelsInside(const SceneNode& node) {
    std::string text;
    for (const auto& label : node.getComponentsInChildren<Text>()) {
        if (!label->isActiveAndEnabled() || label->text().empty()) continue;
        if (!text.empty()) text += '\n';
        text += label->text();
    }
    return text;
}

} // namespace

Handle<SceneNode> findActiveByPath(std::string_view pathEnd) {
    Handle<SceneNode> found;
    for (const auto transform : findObjectsOfType<Transform>()) {
        const auto& name = transform->name();
        if (!pathEnd.ends_with(name)) continue;
        const auto path = "/" + transform->node().path();
        if (path.ends_with(pathEnd) && path[path.size() - pathEnd.size() - 1] == '/') found = transform->node();
    }
    return found;
}

Vector2 screenPointOf(const SceneNode& node) {
    const auto* rectangle = RectTransform::of(node);
    return toScreen(node, node.transform().transformPoint(rectangle ? rectangle->rect().center() : Vector2::zero));
}

WindowRect windowRectOf(const RectTransform& rect) {
    float left = INFINITY, right = -INFINITY, bottom = INFINITY, top = -INFINITY;
    for (const auto& corner : rect.worldCorners()) {
        const auto point = toScreen(rect.node(), corner);
        left = std::min(left, point.x), right = std::max(right, point.x);
        bottom = std::min(bottom, point.y), top = std::max(top, point.y);
    }
    const auto [x, y] = toWindow({left, top});
    const auto [xEnd, yEnd] = toWindow({right, bottom});
    return {x, y, xEnd - x, yEnd - y};
}

std::vector<ShownControl> shownControls(const HighlightTest& isHighlight) {
    struct Candidate {
        ShownControl control;
        /// The highlight that it lies inside, which it stands for.
        const SceneNode* within = nullptr;
    };
    std::vector<Candidate> candidates;
    // Per highlight, whether a control outside it is under it.
    std::map<const SceneNode*, bool> covers;
    for (const auto rect : findObjectsOfType<RectTransform>()) {
        const SceneNode& node = rect->node();
        if (!hasPressHandler(node) || !interactable(node, *rect)) continue;
        const WindowRect shown = windowRectOf(*rect);
        if (!insideWindow(shown)) continue;
        const Rect area = rect->rect();
        const SceneNode* reached = nullptr;
        Vector2 pressed;
        for (const Vector2 fraction : pressPoints) {
            pressed = toScreen(node, rect->transform().transformPoint(area.position() + area.size() * fraction));
            const auto [x, y] = toWindow(pressed);
            if (!insideWindow({x, y, 1, 1})) continue;
            const auto hit = Canvas::raycast(pressed);
            reached = hit ? handlerOf(&hit->node()) : nullptr;
            if (reached == &node || highlightAround(reached, isHighlight)) break;
        }
        const SceneNode* over = highlightAround(reached, isHighlight);
        const SceneNode* within = highlightAround(&node, isHighlight);
        if (reached != &node && !over) continue;
        const bool highlighted = over && over != within;
        if (highlighted) covers[over] = true;
        if (within) covers.try_emplace(within, false);
        const auto [pressX, pressY] = toWindow(pressed);
        candidates.push_back(
            {{&node, node.path(), shown, pressX, pressY, labelsInside(node), highlighted || within}, within});
    }
    std::vector<ShownControl> controls;
    for (auto& candidate : candidates)
        if (!candidate.within || !covers[candidate.within]) controls.push_back(std::move(candidate.control));
    return controls;
}

std::vector<ShownText> shownTexts() {
    std::vector<ShownText> texts;
    for (const auto label : findObjectsOfType<Text>()) {
        if (label->text().empty()) continue;
        const WindowRect shown = windowRectOf(label->rectTransform());
        if (insideWindow(shown)) texts.push_back({label->node().path(), shown, label->text()});
    }
    return texts;
}

} // namespace kestrum
