#pragma once

#include "core/math/color.h"
#include "platform/engine/loop/signal.h"
#include "platform/engine/ui/events/pointer_event.h"
#include "platform/engine/ui/layout/rect_transform.h"

namespace kestrum {

/// The base of the controls: tints a graphic while it is hovered, pressed or out of use.
class Selectable : public UIBehaviour, public PointerPressHandler, public PointerHoverHandler {
    bool interactable_ = true;

public:
    /// Without one, the graphic of its own node.
    Handle<Graphic> target;
    Color hoverTint{0.94f, 0.94f, 0.94f}, pressedTint{0.78f, 0.78f, 0.78f}, disabledTint{0.78f, 0.78f, 0.78f, 0.5f};
    QEL_FIELDS(interactable_, target, hoverTint, pressedTint, disabledTint)

    bool interactable() const { return interactable_; }
    void setInteractable(bool interactable);

    void handlePointerDown(PointerEventData& event) override;
    void handlePointerUp(PointerEventData& event) override;
    void handlePointerEnter(PointerEventData& event) override;
    void handlePointerExit(PointerEventData& event) override;

protected:
    void onEnable() override { refreshTint(); }
    void onDisable() override;
    /// Whether the control may act on the event: it is the primary button's, and no group forbids it.
    bool accepts(const PointerEventData& event) const;

private:
    void refreshTint();

    bool hovered_ = false, pressed_ = false;
};

class Button final : public Selectable, public PointerClickHandler {
public:
    Signal<> onClick;

    void handlePointerClick(PointerEventData& event) override;
};

class Toggle final : public Selectable, public PointerClickHandler {
    bool isOn_ = false;

public:
    /// Active while it is on, and while it is off; either may be left out.
    Handle<SceneNode> whenOn, whenOff;
    QEL_DERIVED_FIELDS(Selectable, isOn_, whenOn, whenOff)
    /// Only on a real change.
    Signal<bool> onValueChanged;

    bool isOn() const { return isOn_; }
    void setIsOn(bool isOn);
    void setIsOnWithoutNotify(bool isOn);

    void handlePointerClick(PointerEventData& event) override;

protected:
    void awake() override { setIsOnWithoutNotify(isOn_); }
};

} // namespace kestrum
