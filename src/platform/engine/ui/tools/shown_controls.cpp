#include "platform/engine/ui/tools/shown_controls.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/engine/render/components/camera.h"
#include "platform/engine/scene/scene.h"
#include "platform/engine/text/text.h"
#include "platform/engine/ui/controls/selectable.h"
#include "platform/engine/ui/graphics/canvas.h"
#include "platform/engine/ui/graphics/canvas_group.h"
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
    const auto area = Screen::pictureInWindow();
    return rect.width > 0 && rect.height > 0 && area.contains(Vector2(rect.centreX(), rect.centreY()));
}

Vector2 toScreen(const SceneNode& node, Vector3 world) {
    const auto canvas = node.getComponentInParent<Canvas>();
    const auto camera = canvas ? canvas->eventCamera() : Camera::main();
    return (camera ? camera->worldToScreenPoint(world) : world).xy();
}

/// The area the two rectangles share over the area that either covers: 1 for equal ones, 0 for apart.
double overlap(const WindowRect& a, const WindowRect& b) {
    const double width = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    const double height = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    if (width <= 0 || height <= 0) return 0;
    const double shared = width * height;
    return shared / (double(a.width) * a.height + double(b.width) * b.height - shared);
}

/// Where a press is tried, as fractions of the rectangle from its bottom left: the centre first.
constexpr Vector2 pressPoints[] = {
    {0.5f, 0.5f}, {0.125f, 0.875f}, {0.875f, 0.875f}, {0.125f, 0.125f}, {0.875f, 0.125f}};

/// A point of the picture, from its bottom left, in the window's pixels from its top left.
std::pair<int, int> toWindow(Vector2 picture) {
    const auto area = Screen::pictureInWindow();
    const float toWindowX = area.width / static_cast<float>(Screen::width());
    const float toWindowY = area.height / static_cast<float>(Screen::height());
    return {static_cast<int>(std::lround(area.x + picture.x * toWindowX)),
            static_cast<int>(std::lround(area.y + (static_cast<float>(Screen::height()) - picture.y) * toWindowY))};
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

Rect pictureRectOf(const RectTransform& rect) {
    // The canvas once for the four corners: the plates ask every frame.
    const auto canvas = rect.node().getComponentInParent<Canvas>();
    const auto camera = canvas ? canvas->eventCamera() : Camera::main();
    Vector2 low(INFINITY, INFINITY), high(-INFINITY, -INFINITY);
    for (const auto& corner : rect.worldCorners()) {
        const auto point = (camera ? camera->worldToScreenPoint(corner) : corner).xy();
        low = Vector2::min(low, point);
        high = Vector2::max(high, point);
    }
    return Rect::minMax(low, high);
}

std::vector<ShownControl> shownControls(const HighlightTest& isHighlight) {
    struct Candidate {
        ShownControl control;
        /// The highlight that its press reaches from outside, and the one that it lies inside and stands for.
        const SceneNode *over = nullptr, *within = nullptr;
    };
    std::vector<Candidate> candidates;
    // Per highlight, the control outside it that it is laid over: of those whose press it takes, the one that its
    // rectangle matches best.
    std::map<const SceneNode*, std::pair<std::size_t, double>> chosen;
    for (const auto rect : findObjectsOfType<RectTransform>()) {
        const SceneNode& node = rect->node();
        if (!hasPressHandler(node) || !interactable(node, *rect)) continue;
        const WindowRect shown = windowRectOf(*rect);
        if (!insideWindow(shown)) continue;
        const Rect area = rect->rect();
        // Its own handler where a point reaches it, else a highlight that takes its press.
        const SceneNode* reached = nullptr;
        Vector2 pressed;
        for (const Vector2 fraction : pressPoints) {
            const auto point =
                toScreen(node, rect->transform().transformPoint(area.position() + area.size() * fraction));
            const auto [x, y] = toWindow(point);
            if (!insideWindow({x, y, 1, 1})) continue;
            const auto hit = Canvas::raycast(point);
            const SceneNode* handler = hit ? handlerOf(&hit->node()) : nullptr;
            if (handler != &node && (reached || !highlightAround(handler, isHighlight))) continue;
            reached = handler, pressed = point;
            if (handler == &node) break;
        }
        const SceneNode* within = highlightAround(&node, isHighlight);
        const SceneNode* over = highlightAround(reached, isHighlight);
        if (over == within) over = nullptr;
        if (reached != &node && !over) continue;
        if (over) {
            const auto* around = RectTransform::of(*over);
            const double match = around ? overlap(shown, windowRectOf(*around)) : 0;
            const auto [best, inserted] = chosen.try_emplace(over, candidates.size(), match);
            if (!inserted && match > best->second.second) best->second = {candidates.size(), match};
        }
        const auto [pressX, pressY] = toWindow(pressed);
        candidates.push_back(
            {{&node, node.path(), shown, pressX, pressY, labelsInside(node), over || within}, over, within});
    }
    std::vector<ShownControl> controls;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        auto& candidate = candidates[i];
        // Another control's highlight takes this one's press; a highlight's own zone stands for a control beneath.
        if (candidate.over && chosen.at(candidate.over).first != i) continue;
        if (candidate.within && chosen.contains(candidate.within)) continue;
        controls.push_back(std::move(candidate.control));
    }
    return controls;
}

float drawnAlpha(const Graphic& graphic) {
    float alpha = graphic.color().a * graphic.tint().a;
    for (const RectTransform* rect = &graphic.rectTransform(); rect; rect = rect->parentRect())
        if (rect->parts.group) alpha *= rect->parts.group->alpha();
    return alpha;
}

std::vector<ShownText> shownTexts() {
    std::vector<ShownText> texts;
    for (const auto label : findObjectsOfType<Text>()) {
        if (label->text().empty()) continue;
        const WindowRect shown = windowRectOf(label->rectTransform());
        if (insideWindow(shown)) texts.push_back({label->node().path(), shown, label->text(), drawnAlpha(*label)});
    }
    return texts;
}

} // namespace kestrum
