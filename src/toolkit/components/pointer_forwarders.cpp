/*
 * Turns pointer callbacks into streams. PointerDownUp updates its list of pressed pointers before
 * it calls a subclass's hook, so the hook sees the new state.
 */
#include "toolkit/components/pointer_forwarders.h"

#include <algorithm>

namespace vrk {
namespace {

bool isPrimary(const PointerEventData& event) { return event.button == PointerButton::Primary; }

} // namespace

void PointerDownUp::handlePointerDown(PointerEventData& event) {
    // A pointer is known by the address of its event data. A second press of one already listed is
    // dropped, hook included.
    if (std::ranges::find(pointerData, &event) != pointerData.end()) return;
    pointerData.push_back(&event);
    onPointerDown(event);
}

void PointerDownUp::handlePointerUp(PointerEventData& event) {
    std::erase(pointerData, &event);
    onPointerUp(event);
}

void UIClickForwarder::handlePointerClick(PointerEventData& event) {
    if (isPrimary(event) && isActiveAndEnabled()) onClick_.push();
}

void UIDownUpForwarder::onPointerDown(PointerEventData& event) {
    if (!isPrimary(event) || !isActiveAndEnabled()) return;
    onDown_.push();
    isDown = true;
}

void UIDownUpForwarder::onPointerUp(PointerEventData& event) {
    if (isPrimary(event) && isActiveAndEnabled()) up();
}

void UIDownUpForwarder::onDisable() {
    PointerDownUp::onDisable();
    // Once disabled, the component ignores the real release, so listeners get theirs here.
    if (isDown) up();
}

void UIDownUpForwarder::up() {
    onUp_.push();
    isDown = false;
}

void UIHoldForwarder::onPointerUp(PointerEventData&) {
    // With two pointers down, lifting one leaves the value as it was.
    if (pointerData.empty()) isHeldDown_.setValue(None);
}

void UIHoldForwarder::onDisable() {
    PointerDownUp::onDisable();
    isHeldDown_.setValue(None);
}

void UIHoldForwarder::update() {
    if (!pointerData.empty()) onHoldEveryFrame_.push(pointerData.back()->position);
}

void UIPointerEnterExitForwarder::handlePointerEnter(PointerEventData& event) {
    if (!isPrimary(event) || !isActiveAndEnabled()) return;
    onEnter_.push();
    isEntered = true;
}

void UIPointerEnterExitForwarder::handlePointerExit(PointerEventData& event) {
    if (!isPrimary(event) || !isActiveAndEnabled()) return;
    onExit_.push();
    isEntered = false;
}

void SlideTickerForwarder::handleBeginDrag(PointerEventData& event) {
    if (isPrimary(event)) dragBeginPos_ = event.position;
}

void SlideTickerForwarder::handleDrag(PointerEventData& event) {
    // Written as a negation, the test turns away NaN as well as zero, which would divide by zero
    // below.
    if (!isPrimary(event) || !(tickDistance > 0)) return;
    const Vector2 steps = (event.position - dragBeginPos_) / tickDistance;
    const Point2D ticks(saturatingCast<int>(steps.x), saturatingCast<int>(steps.y));
    if (ticks == Point2D()) return;
    const Vector2 whole = ticks;
    // With a tickDistance of 20, a drag of 50 pixels sends 2 ticks and moves the start by 40; the
    // other 10 count towards the next tick.
    dragBeginPos_ += whole * tickDistance;
    onSlideTick_.push(ticks);
}

} // namespace vrk
