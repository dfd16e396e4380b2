#pragma once

#include "core/data/range.h"
#include "game/base.h"
#include "platform/engine/ui/events/pointer_event.h"
#include "platform/engine/ui/graphics/canvas.h"
#include "platform/engine/ui/graphics/image.h"
#include "reactive/values/rx_ref.h"

// The pieces that the on-screen controls are built from. Their fields are data of the controls' templates.

namespace game {

/// A piece of the controls that turns screen points into the world of its canvas.
class GameUI : public UIBehaviour {
public:
    /// The point itself on a canvas without a world camera, which lies over the screen.
    Vector2 screenToWorldPoint(Vector2 screenPoint) const;

protected:
    void onTransformParentChanged() override { maybeCanvas_ = nullptr; }

private:
    mutable Handle<Canvas> maybeCanvas_;
};

/// A ring sector around `tr`, less its exclusion zones.
class RadiusDetectionZone : public GameUI {
public:
    /// World units over the zone's scale.
    FRange detectionRadius{0, 100};
    /// Degrees counter-clockwise from the left, -180..180.
    FRange detectionAngle{-180, 180};
    Handle<Transform> tr;
    std::vector<Handle<RadiusDetectionZone>> exclusionZones;
    QEL_FIELDS(detectionRadius, detectionAngle, required(tr), exclusionZones)

    bool isInBounds(Vector2 worldPoint) const;
};

/// Pressed by a finger that begins on its zone, which it follows until it lifts, or by the left mouse button. Disabled,
/// it lets its touch go: a finger or button still held presses it again only once pressed anew.
class RadiusButton final : public RadiusDetectionZone {
public:
    Handle<Image> image;
    Handle<SceneNode> normal, highlighted;
    bool toggleable = false;
    Color downColor = Color::white, upColor = Color::white;
    Handle<RectTransform> visuals;
    QEL_DERIVED_FIELDS(RadiusDetectionZone, image, normal, highlighted, toggleable, downColor, upColor, visuals)

    bool isDown() const { return isDown_; }
    bool isToggled() const { return isToggled_; }
    bool isOn() const { return isDown_ || isToggled_; }
    /// In the world of the canvas, while touched.
    Option<Vector2> touchPosition() const { return touchPosition_; }

    void untoggle();
    void setVisualsActive(bool active) const { visuals->node().setActive(active); }
    bool visualsActive() const { return visuals->node().activeSelf(); }
    void setHighlightActive(bool active) const;
    void replaceNormalVisuals(Handle<SceneNode> replacement);
    /// Exchanges the places, sizes and zones of the two.
    void swapButtonsPosition(RadiusButton& other);

private:
    void start() override;
    void onDisable() override;
    void update() override;
    void updateColor() const;

    Option<int> lastTouchFingerId_;
    bool mouseIsTouching_ = false;
    Option<Vector2> touchPosition_;
    bool isDown_ = false, isToggled_ = false;
};

/// The area over which a stick may be touched; it keeps the pointers that entered or pressed it.
class JoystickInput final : public GameUI, public PointerPressHandler, public PointerHoverHandler {
public:
    Handle<RectTransform> area;
    QEL_FIELDS(area)

    const RxVal<bool>& hasTouches() const { return hasTouches_; }
    /// Of the first pointer still held, in the world of the canvas; it forgets those let go.
    Option<Vector2> calculateTouchPosition();

    void handlePointerDown(PointerEventData& event) override { add(event); }
    void handlePointerEnter(PointerEventData& event) override { add(event); }

private:
    void add(PointerEventData& event);
    void onDisable() override { pointers_.clear(); }

    std::vector<const PointerEventData*> pointers_;
    RxRef<bool> hasTouches_{false};
};

} // namespace game
