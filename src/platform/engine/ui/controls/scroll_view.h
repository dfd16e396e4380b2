#pragma once

#include "platform/engine/loop/signal.h"
#include "platform/engine/ui/events/pointer_event.h"
#include "platform/engine/ui/layout/rect_transform.h"

namespace kestrum {

/// Moves `content` within a viewport by drag, wheel and inertia, on the unscaled clock. A `RectClip` hides the rest.
class ScrollView final : public UIBehaviour, public DragHandler, public ScrollHandler {
public:
    Handle<RectTransform> content;
    /// Without one, its own rectangle.
    Handle<RectTransform> viewport;
    bool horizontal = false, vertical = true;
    /// The content may be pulled past its ends and springs back.
    bool elastic = true;
    bool inertia = true;
    /// The share of the speed that is left after a second.
    float decelerationRate = 0.135f;
    /// Units a notch.
    float wheelStep = 80;
    /// Its anchors show the visible part of the content along the scrolling axis; it may be left out.
    Handle<RectTransform> indicator;
    QEL_FIELDS(required(content), viewport, horizontal, vertical, elastic, inertia, decelerationRate, wheelStep,
               indicator)
    /// With the normalised position, late in each frame in which anyone moved or resized the content or the viewport.
    Signal<Vector2> onValueChanged;

    /// x is 0 at the left end; y is 1 at the top.
    Vector2 normalizedPosition() const { return {normalized(Axis::Horizontal), normalized(Axis::Vertical)}; }
    float horizontalNormalizedPosition() const { return normalized(Axis::Horizontal); }
    float verticalNormalizedPosition() const { return normalized(Axis::Vertical); }
    void setNormalizedPosition(Vector2 position);
    void setHorizontalNormalizedPosition(float position) { setNormalized(Axis::Horizontal, position); }
    void setVerticalNormalizedPosition(float position) { setNormalized(Axis::Vertical, position); }

    /// Units a second.
    Vector2 velocity() const { return velocity_; }
    void setVelocity(Vector2 velocity) { velocity_ = velocity; }
    void stopMovement() { velocity_ = {}; }
    bool isDragging() const { return dragger_ != nullptr; }
    RectTransform& viewRect() const { return viewport ? *viewport : rectTransform(); }

    bool acceptsDrag(const PointerEventData& event) const override;
    void handleBeginDrag(PointerEventData& event) override;
    void handleDrag(PointerEventData& event) override;
    void handleEndDrag(PointerEventData& event) override;
    void handleScroll(PointerEventData& event) override;

protected:
    void onDisable() override;

private:
    void lateUpdate() override;

    bool scrolls(int axis) const { return axis == 0 ? horizontal : vertical; }
    /// In the viewport's space, grown to be at least as large as the viewport.
    Rect contentBounds() const;
    /// What would bring the content back within its ends after moving it by `shift`.
    Vector2 overshoot(Vector2 shift = {}) const;
    float normalized(Axis axis) const;
    void setNormalized(Axis axis, float position);
    void moveBy(Vector2 shift);
    void coast(float seconds);
    void reportChange();

    const PointerEventData* dragger_ = nullptr;
    Vector2 dragStart_, contentAtDragStart_;
    Vector2 velocity_, lastPosition_;
    Rect lastBounds_, lastView_;
};

} // namespace kestrum
