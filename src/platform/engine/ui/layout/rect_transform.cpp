/*
 * Derives a node's local position and its cached rectangle from anchors, pivot, anchored position
 * and size delta. Most setters store their values and call `place`, which computes both from the
 * parent's cached rectangle and goes on to the children if its own has changed. `setLocalPosition`
 * works the other way and derives the anchored position. A changed rectangle is also reported to
 * the node if it is active, and through `markLayout` leads to a new layout.
 */
#include "platform/engine/ui/layout/rect_transform.h"

#include "core/fields/codecs.h"
#include "platform/engine/scene/lifecycle.h"
#include "platform/engine/ui/layout/layout.h"

namespace kestrum {

void Insets::readField(const AssetNode& node, const FieldContext&) {
    if (node.isList() && node.items().size() == 4) {
        const auto sides = readAsset<Vector4>(node);
        *this = {sides.x, sides.y, sides.z, sides.w};
        return;
    }
    const auto axes = readAsset<Vector2>(node);
    *this = {axes.x, axes.y, axes.x, axes.y};
}

RectTransform* RectTransform::of(const SceneNode& node) {
    auto& transform = node.transform();
    // The class is final, so comparing the exact type is enough.
    return typeid(transform) == typeid(RectTransform) ? static_cast<RectTransform*>(&transform) : nullptr;
}

RectTransform* RectTransform::parentRect() const {
    const auto* above = node().parent().get();
    return above ? of(*above) : nullptr;
}

void RectTransform::setAnchors(Vector2 min, Vector2 max) {
    anchorMin_ = min;
    anchorMax_ = max;
    place();
}

void RectTransform::setPivot(Vector2 pivot) {
    pivot_ = pivot;
    place();
}

void RectTransform::setAnchoredPosition(Vector2 position) {
    anchoredPosition_ = position;
    place();
}

void RectTransform::setSizeDelta(Vector2 size) {
    sizeDelta_ = size;
    place();
}

void RectTransform::setOffsets(Vector2 min, Vector2 max) {
    sizeDelta_ = max - min;
    // Undoes what `offsetMin` computes. Offsets of 10 and -10 give a size delta of -20 and, with a
    // centred pivot, a position of 10 - 10 = 0.
    anchoredPosition_ = min + sizeDelta_ * pivot_;
    place();
}

void RectTransform::setSizeWithCurrentAnchors(Axis axis, float size) {
    const int i = indexOf(axis);
    // In a parent 400 wide with anchors at 0 and 1, a size of 300 stores -100. The size isn't
    // pinned: if the parent grows to 500, the rectangle grows to 400.
    sizeDelta_[i] = size - parentArea().size()[i] * (anchorMax_[i] - anchorMin_[i]);
    place();
}

void RectTransform::setInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
    const int i = edge == Edge::Top || edge == Edge::Bottom;
    const bool fromHighEnd = edge == Edge::Top || edge == Edge::Right;
    anchorMin_[i] = anchorMax_[i] = fromHighEnd ? 1 : 0;
    sizeDelta_[i] = size;
    // 50 wide, 10 from the right edge and with a centred pivot, it gets -10 - 50 + 25 = -35.
    anchoredPosition_[i] = (fromHighEnd ? -inset - size : inset) + size * pivot_[i];
    place();
}

void RectTransform::setLocalPosition(Vector3 position) {
    // Without this the next `place` would move the node back. The rectangle is relative to the
    // pivot and doesn't change.
    anchoredPosition_ = position.xy() - anchorPoint(parentArea());
    storeLocalPosition(position);
}

std::array<Vector3, 4> RectTransform::worldCorners() const {
    return {transformPoint(rect_.min()), transformPoint({rect_.xMin(), rect_.yMax()}), transformPoint(rect_.max()),
            transformPoint({rect_.xMax(), rect_.yMin()})};
}

Rect RectTransform::parentArea() const {
    const auto* above = parentRect();
    // With an empty area the anchors add nothing, and the size is the size delta alone.
    return above ? above->rect_ : Rect();
}

Vector2 RectTransform::anchorPoint(Rect parent) const {
    return parent.pointAt(anchorMin_ + (anchorMax_ - anchorMin_) * pivot_);
}

void RectTransform::place() {
    const auto parent = parentArea();
    storeLocalPosition({anchorPoint(parent) + anchoredPosition_, localPosition().z});

    const auto size = parent.size() * (anchorMax_ - anchorMin_) + sizeDelta_;
    const Rect placed(-size * pivot_, size);
    // Children depend on this rectangle and not on where it lies, so a mere move ends here.
    if (placed == rect_) return;
    rect_ = placed;
    // By index, since a child's callback may change the children.
    for (int i = 0; i < node().childCount(); ++i) {
        if (auto* child = of(node().child(i))) child->place();
    }
    if (node().activeInHierarchy()) Lifecycle::rectDimensionsChanged(node());
}

void RectTransform::markLayout() { Layout::markForRebuild(*this); }

RectTransform& RectTransform::ensureOn(SceneNode& node) {
    if (auto* rect = of(node)) return *rect;
    const auto position = node.transform().localPosition();
    auto& rect = *node.addComponent<RectTransform>();
    // Computes the rectangle with default settings first; the old position is then restored
    // relative to the anchors.
    rect.onLoaded();
    rect.setLocalPosition(position);
    return rect;
}

} // namespace kestrum
