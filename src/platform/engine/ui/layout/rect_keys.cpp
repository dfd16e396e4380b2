/*
 * Turns the placement keys of a node's description into a `RectTransform`. Nodes that already have
 * one, or that nothing calls for, stay as they are. Defaults for absent keys depend on which
 * others are present, and margins are folded into size and offset at the end. The node's local
 * position becomes the offset from the anchors, so it must be set beforehand, as must the
 * components that call for a rectangle.
 */
#include "platform/engine/ui/layout/rect_keys.h"

#include <algorithm>

#include "core/fields/codecs.h"
#include "platform/engine/ui/graphics/canvas.h"

namespace kestrum {
namespace {

struct Stretch {
    std::string_view name;
    Rect anchors;
};

// Position and size in fractions of the parent: a size of 0 on an axis means both anchors coincide
// there. `TopEdge` is the line at y = 1 over the full width.
constexpr Stretch stretches[] = {
    {"Fill", {0, 0, 1, 1}},
    {"TopEdge", {0, 1, 1, 0}},
    {"BottomEdge", {0, 0, 1, 0}},
    {"LeftEdge", {0, 0, 0, 1}},
    {"RightEdge", {1, 0, 0, 1}},
    {"MiddleRow", {0, 0.5f, 1, 0}},
    {"MiddleColumn", {0.5f, 0, 0, 1}},
};

Vector2 readPoint(const AssetNode& value) {
    const auto named = value.isScalar() ? parseEnum<Alignment>(value.scalar()) : None;
    return named ? fractionOf(named.get()) : readAsset<Vector2>(value);
}

Rect readAnchors(const AssetNode& value) {
    // Four numbers are the min corner and the max corner; a list of another length is read as a
    // single point.
    if (value.isList() && value.items().size() == 4) {
        const auto corners = readAsset<Vector4>(value);
        return Rect::minMax({corners.x, corners.y}, {corners.z, corners.w});
    }
    if (value.isList()) return {readAsset<Vector2>(value), {}};
    const auto* stretch = std::ranges::find(stretches, value.scalar(), &Stretch::name);
    if (stretch != std::end(stretches)) return stretch->anchors;
    // Checked here because `readPoint` would try to read an unknown name as a vector.
    if (!parseEnum<Alignment>(value.scalar())) value.failExpected("an anchor such as TopLeft, TopEdge or Fill");
    return {readPoint(value), {}};
}

bool wantsRectangle(const SceneNode& node, const AssetNode& description) {
    return (node.parent() && RectTransform::of(*node.parent())) || node.getComponent<UIBehaviour>() ||
           node.getComponent<Canvas>() ||
           std::ranges::any_of(description.entries(), [](const auto& entry) { return RectKeys::isKey(entry.name()); });
}

} // namespace

bool RectKeys::isKey(std::string_view key) {
    return key == "anchor" || key == "pivot" || key == "size" || key == "margin";
}

void RectKeys::apply(SceneNode& node, const AssetNode& description) {
    if (RectTransform::of(node) || !wantsRectangle(node, description)) return;
    const auto* anchor = description.find("anchor");
    const auto* pivot = description.find("pivot");
    const auto* size = description.find("size");
    const auto* margin = description.find("margin");
    // Without an anchor, a margin or the lack of both size and position means filling the parent;
    // otherwise the node hangs on the parent's centre.
    const bool fills = !size && (margin || !description.find("position"));
    const auto anchors = anchor ? readAnchors(*anchor) : fills ? Rect(0, 0, 1, 1) : Rect(0.5f, 0.5f, 0, 0);
    // Read before the new component takes the place of the plain transform.
    const auto position = node.transform().localPosition().xy();

    auto& rect = *node.addComponent<RectTransform>();
    rect.setAnchors(anchors.min(), anchors.max());
    const bool isPreset = anchor && anchor->isScalar();
    // A named anchor also sets the pivot, so the rectangle lies inside the edge it hangs on:
    // `TopRight` gives (1, 1), `TopEdge` gives (0.5, 1).
    rect.setPivot(pivot ? readPoint(*pivot) : isPreset ? anchors.center() : Vector2(0.5f, 0.5f));
    auto sizeDelta = size ? readAsset<Vector2>(*size) : Vector2();
    auto offset = position;
    const auto insets = margin ? readAsset<Insets>(*margin) : Insets();
    for (const int i : {0, 1}) {
        // A margin shrinks a stretched axis, and on another keeps the rectangle off the edge it hangs on.
        if (anchors.size()[i] != 0) sizeDelta[i] -= insets.total()[i];
        // With 10 on both sides, a pivot of 0 moves by 10, a pivot of 1 by 10 - 20 = -10, and a
        // centred one not at all.
        offset[i] += insets.low()[i] - insets.total()[i] * rect.pivot()[i];
    }
    rect.setSizeDelta(sizeDelta);
    rect.setAnchoredPosition(offset);
}

} // namespace kestrum
