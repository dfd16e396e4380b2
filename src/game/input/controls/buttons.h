#pragma once

#include "game/base.h"
#include "platform/engine/ui/graphics/image.h"
#include "reactive/trackers/disposable_tracker.h"
#include "reactive/values/rx_ref.h"
#include "sim/state/fwd.h"
#include "toolkit/components/pointer_forwarders.h"
#include "toolkit/tweens/serialization/fun_tween_manager.h"

namespace game {

/// Down while a pointer presses it; a toggleable one flips on each press.
class DownUpButton final : public PointerDownUp {
public:
    Handle<Image> image;
    bool toggleable = false;
    /// Being disabled also ends the toggle.
    bool onDisableUntoggles = true;
    Color downColor = Color::white, upColor = Color::white;
    Handle<SceneNode> normal, highlighted;
    QEL_FIELDS(image, toggleable, onDisableUntoggles, downColor, upColor, normal, highlighted)

    bool isDown() const { return isDown_; }
    const RxVal<bool>& isToggledRx() const { return isToggledRx_; }
    bool isToggled() const { return isToggledRx_.value(); }
    bool isOn() const { return isDown_ || isToggled(); }
    void setHighlight(bool active) const;
    void untoggle() { isToggledRx_.setValue(false); }

private:
    void onPointerDown(PointerEventData& event) override;
    void onPointerUp(PointerEventData& event) override;
    void start() override;
    void onDisable() override;
    void updateColor() const;

    bool isDown_ = false;
    RxRef<bool> isToggledRx_{false};
};

/// Down while a pointer that entered it may still click.
class TouchButton final : public UIBehaviour, public PointerHoverHandler {
public:
    Handle<Image> image;
    Color downColor = Color::white, upColor = Color::white;
    QEL_FIELDS(image, downColor, upColor)

    bool isDown();

    void handlePointerEnter(PointerEventData& event) override;
    void handlePointerExit(PointerEventData& event) override;

private:
    void onDisable() override { pointers_.clear(); }

    std::vector<const PointerEventData*> pointers_;
};

/// The ability's icon with its cooldown fill.
class AbilityButton final : public SceneComponent {
public:
    Handle<Image> _fill, _icon, _iconBackground;
    Color _activeColor = Color::white, _inactiveColor = Color::gray, _activeColorBackground = Color::white,
          _inactiveColorBackground = Color::gray;
    /// Played from its start each time the ability becomes ready.
    Handle<FunTweenManager> _onBecameActive;
    QEL_FIELDS(_fill, _icon, _iconBackground, _activeColor, _inactiveColor, _activeColorBackground,
               _inactiveColorBackground, _onBecameActive)

    /// Once a view update.
    void updateState(const Frame& f, const Character& c);
    void setActive(bool active) const;

    const RxVal<std::string>& abilityGuid() const { return abilityGuid_; }
    const RxVal<bool>& active() const { return active_; }

private:
    void awake() override;

    RxRef<std::string> abilityGuid_{std::string()};
    RxRef<bool> active_{true};
    DisposableTracker tracker_;
};

/// A fill that takes another colour when full.
class ProgressVisual final : public SceneComponent {
public:
    Handle<Image> _image;
    Color _full = Color::white, _filling = Color::white;
    QEL_FIELDS(required(_image), _full, _filling)

    /// Clamped to 0..1.
    void setFill(float amount) const;
};

} // namespace game
