#pragma once

#include "core/data/point2d.h"
#include "platform/engine/ui/events/pointer_event.h"
#include "platform/engine/ui/graphics/graphic.h"
#include "reactive/streams/subject.h"
#include "reactive/values/rx_ref.h"
#include "toolkit/references/tag_template.h"

// The pointer events of a rectangle, as streams. A finger counts as the primary button.
namespace vrk {

/// Keeps the pointers that are pressed on the node.
class PointerDownUp : public UIBehaviour, public PointerPressHandler {
public:
    void handlePointerDown(PointerEventData& event) final;
    void handlePointerUp(PointerEventData& event) final;

protected:
    virtual void onPointerDown(PointerEventData& event) = 0;
    virtual void onPointerUp(PointerEventData& event) = 0;
    /// A disabled component hears of no release, so it forgets its pointers. An override calls it too.
    void onDisable() override { pointerData.clear(); }

    /// In the order pressed.
    std::vector<const PointerEventData*> pointerData;
};

/// Clicks of the primary button.
class UIClickForwarder final : public UIBehaviour, public PointerClickHandler {
public:
    Observable<Unit> onClick() const { return onClick_; }
    /// Drops every subscriber.
    void reset() { onClick_ = {}; }

    void handlePointerClick(PointerEventData& event) override;

private:
    Subject<Unit> onClick_;
};

using UIClickForwarderTemplate = TagTemplate<UIClickForwarder>;

/// Presses and releases of the primary button. Being disabled while held counts as a release.
class UIDownUpForwarder final : public PointerDownUp {
public:
    Observable<Unit> onDown() const { return onDown_; }
    Observable<Unit> onUp() const { return onUp_; }

    bool isDown = false;

private:
    void onPointerDown(PointerEventData& event) override;
    void onPointerUp(PointerEventData& event) override;
    void onDisable() override;
    void up();

    Subject<Unit> onDown_, onUp_;
};

/// Any button. Positions are screen pixels.
class UIHoldForwarder final : public PointerDownUp {
public:
    /// Where the last press was, until every pointer is released.
    RxVal<Option<Vector2>> isHeldDown() const { return isHeldDown_; }
    /// Where the pointer that was pressed last is now.
    Observable<Vector2> onHoldEveryFrame() const { return onHoldEveryFrame_; }

private:
    void onPointerDown(PointerEventData& event) override { isHeldDown_.setValue(some(event.position)); }
    void onPointerUp(PointerEventData& event) override;
    void onDisable() override;
    void update() override;

    RxRef<Option<Vector2>> isHeldDown_;
    Subject<Vector2> onHoldEveryFrame_;
};

class UIPointerEnterExitForwarder final : public UIBehaviour, public PointerHoverHandler {
public:
    Observable<Unit> onEnter() const { return onEnter_; }
    Observable<Unit> onExit() const { return onExit_; }

    void handlePointerEnter(PointerEventData& event) override;
    void handlePointerExit(PointerEventData& event) override;

    bool isEntered = false;

private:
    Subject<Unit> onEnter_, onExit_;
};

/// Counts a drag in whole steps along each axis; the remainder goes towards the next step.
class SlideTickerForwarder final : public SceneComponent, public DragHandler {
public:
    /// Screen pixels; nothing ticks unless it is positive.
    float tickDistance = 0;
    QEL_FIELDS(tickDistance)

    Observable<Point2D> onSlideTick() const { return onSlideTick_; }

    void handleBeginDrag(PointerEventData& event) override;
    void handleDrag(PointerEventData& event) override;

private:
    Subject<Point2D> onSlideTick_;
    Vector2 dragBeginPos_;
};

/// Lets an empty rectangle catch pointer events.
class InvisibleUIClickEventsReceiver final : public HitArea {};

} // namespace vrk
