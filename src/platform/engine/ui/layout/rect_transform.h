#pragma once

#include <array>

#include "core/math/rect.h"
#include "platform/engine/scene/node.h"

namespace kestrum {

class Canvas;
class CanvasGroup;
class EmbeddedRenderers;
class Graphic;
class ImageMask;
class RectClip;

enum class Axis { Horizontal, Vertical };
QEL_ENUM_NAMES(Axis, Horizontal, Vertical)
constexpr int indexOf(Axis axis) { return static_cast<int>(axis); }
constexpr std::array<Axis, 2> bothAxes{Axis::Horizontal, Axis::Vertical};

enum class Edge { Left, Right, Top, Bottom };
QEL_ENUM_NAMES(Edge, Left, Right, Top, Bottom)

enum class Alignment { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };
QEL_ENUM_NAMES(Alignment, TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight)
/// (0, 0) for the bottom left, (1, 1) for the top right.
constexpr Vector2 fractionOf(Alignment alignment) {
    const int index = static_cast<int>(alignment);
    return {static_cast<float>(index % 3) / 2, 1 - static_cast<float>(index / 3) / 2};
}

/// Distances inwards from the four edges of a rectangle.
struct Insets {
    float left = 0, bottom = 0, right = 0, top = 0;

    constexpr Vector2 low() const { return {left, bottom}; }
    constexpr Vector2 high() const { return {right, top}; }
    constexpr Vector2 total() const { return low() + high(); }
    constexpr Rect shrink(Rect rect) const { return {rect.min() + low(), rect.size() - total()}; }

    /// One number, [horizontal, vertical] or [left, bottom, right, top].
    void readField(const AssetNode& node, const FieldContext& context);
    bool operator==(const Insets&) const = default;
};

/// The transform of a UI node: a rectangle, y up, placed against the rectangle of its parent. Every setter takes
/// effect at once, on the descendants too.
class RectTransform final : public Transform {
public:
    /// Null when the node has a plain transform.
    static RectTransform* of(const SceneNode& node);
    /// Turns a plain transform into a rectangle.
    static RectTransform& ensureOn(SceneNode& node);
    RectTransform* parentRect() const;

    /// In local space, whose origin is the pivot.
    Rect rect() const { return rect_; }

    /// Anchors are fractions of the parent's rectangle.
    Vector2 anchorMin() const { return anchorMin_; }
    Vector2 anchorMax() const { return anchorMax_; }
    void setAnchorMin(Vector2 anchor) { setAnchors(anchor, anchorMax_); }
    void setAnchorMax(Vector2 anchor) { setAnchors(anchorMin_, anchor); }
    void setAnchors(Vector2 min, Vector2 max);
    /// A fraction of its own rectangle.
    Vector2 pivot() const { return pivot_; }
    void setPivot(Vector2 pivot);
    /// From the matching point between the anchors to the pivot.
    Vector2 anchoredPosition() const { return anchoredPosition_; }
    void setAnchoredPosition(Vector2 position);
    /// How much larger it is than the space between its anchors.
    Vector2 sizeDelta() const { return sizeDelta_; }
    void setSizeDelta(Vector2 size);

    /// From the lower left anchor to the lower left corner.
    Vector2 offsetMin() const { return anchoredPosition_ - sizeDelta_ * pivot_; }
    /// From the upper right anchor to the upper right corner.
    Vector2 offsetMax() const { return offsetMin() + sizeDelta_; }
    void setOffsetMin(Vector2 offset) { setOffsets(offset, offsetMax()); }
    void setOffsetMax(Vector2 offset) { setOffsets(offsetMin(), offset); }
    void setOffsets(Vector2 min, Vector2 max);

    void setSizeWithCurrentAnchors(Axis axis, float size);
    /// Moves both anchors of that axis to the edge.
    void setInsetAndSizeFromParentEdge(Edge edge, float inset, float size);
    void setLocalPosition(Vector3 position) override;

    /// Clockwise from the lower left.
    std::array<Vector3, 4> worldCorners() const;

    /// The components of the node that take part in drawing. Each enters itself, so that a walk over a
    /// canvas needs no searches.
    struct Parts {
        Canvas* canvas = nullptr;
        CanvasGroup* group = nullptr;
        Graphic* graphic = nullptr;
        RectClip* clip = nullptr;
        ImageMask* mask = nullptr;
        EmbeddedRenderers* renderers = nullptr;
    };
    Parts parts;

    void onLoaded() override { place(); }

protected:
    void awake() override { place(); }
    void onEnable() override { markLayout(); }
    void onDisable() override { markLayout(); }
    void onTransformParentChanged() override { place(); }
    void onRectTransformDimensionsChange() override { markLayout(); }

private:
    Rect parentArea() const;
    Vector2 anchorPoint(Rect parent) const;
    void place();
    void markLayout();

    Vector2 anchorMin_{0.5f, 0.5f}, anchorMax_{0.5f, 0.5f}, pivot_{0.5f, 0.5f};
    Vector2 anchoredPosition_;
    Vector2 sizeDelta_{100, 100};
    Rect rect_;

public:
    QEL_FIELDS(anchorMin_, anchorMax_, pivot_, anchoredPosition_, sizeDelta_)
};

/// A component that needs its node to be a rectangle.
class UIBehaviour : public SceneComponent {
public:
    RectTransform& rectTransform() const { return RectTransform::ensureOn(node()); }
};

/// Calls `call` with each enabled `T` on the node; it may add components.
template <class T, class Call>
void forEachEnabled(const SceneNode& node, Call call) {
    for (size_t i = 1; i < node.components().size(); ++i) {
        auto* component = node.components()[i];
        if (!component->isActiveAndEnabled()) continue;
        if (auto* match = dynamic_cast<T*>(component)) call(*match);
    }
}

} // namespace kestrum
