/*
 * Keeps the hover and press state of a control and turns it into one tint for its graphic, worked
 * out anew whenever that state may have changed. Buttons and toggles act on the click, and only if
 * `accepts` allows it at that moment. A toggle's two nodes follow its state through
 * `setIsOnWithoutNotify`, which `setIsOn` calls before it tells the listeners.
 */
#include "platform/engine/ui/controls/selectable.h"

#include "platform/engine/ui/graphics/canvas_group.h"
#include "platform/engine/ui/graphics/graphic.h"

namespace kestrum {

void Selectable::setInteractable(bool interactable) {
    interactable_ = interactable;
    refreshTint();
}

bool Selectable::accepts(const PointerEventData& event) const {
    return event.button == PointerButton::Primary && interactable_ && CanvasGroup::allowsInteraction(rectTransform());
}

void Selectable::handlePointerDown(PointerEventData& event) {
    pressed_ |= accepts(event);
    refreshTint();
}

void Selectable::handlePointerUp(PointerEventData& event) {
    // The release is not put to `accepts`, so a control taken out of use while held does not stay
    // pressed.
    pressed_ &= event.button != PointerButton::Primary;
    refreshTint();
}

void Selectable::handlePointerEnter(PointerEventData&) {
    hovered_ = true;
    refreshTint();
}

void Selectable::handlePointerExit(PointerEventData&) {
    hovered_ = false;
    refreshTint();
}

void Selectable::onDisable() {
    hovered_ = pressed_ = false;
    refreshTint();
}

void Selectable::refreshTint() {
    const auto graphic = target.isNull() ? getComponent<Graphic>() : target;
    if (!graphic) return;
    // The first state that holds wins: out of use, then pressed, then hovered.
    graphic->setTint(!interactable_ ? disabledTint : pressed_ ? pressedTint : hovered_ ? hoverTint : Color::white);
}

void Button::handlePointerClick(PointerEventData& event) {
    if (accepts(event)) onClick.emit();
}

void Toggle::setIsOn(bool isOn) {
    if (isOn == isOn_) return;
    setIsOnWithoutNotify(isOn);
    onValueChanged.emit(isOn);
}

void Toggle::setIsOnWithoutNotify(bool isOn) {
    isOn_ = isOn;
    if (whenOn) whenOn->setActive(isOn);
    if (whenOff) whenOff->setActive(!isOn);
}

void Toggle::handlePointerClick(PointerEventData& event) {
    if (accepts(event)) setIsOn(!isOn_);
}

} // namespace kestrum
