/*
 * Tests points against ring sectors and turns raw touches and the mouse into button presses and a
 * joystick position. `RadiusButton` polls the input in `update`: a screen point becomes a world
 * point, the zone accepts or rejects it, and the result drives the down state, the toggle, the
 * touch position and the colour. It follows one finger at a time and looks at the mouse only when
 * no touch holds it. The joystick instead reads pointer events collected earlier.
 */
#include "game/input/controls/game_ui.h"

#include "platform/engine/input/input.h"
#include "platform/engine/render/components/camera.h"

namespace game {

Vector2 GameUI::screenToWorldPoint(Vector2 screenPoint) const {
    // The first active canvas among the parents is kept for later calls; until one is found, each
    // call searches again.
    if (!maybeCanvas_) {
        for (const auto& canvas : getComponentsInParent<Canvas>()) {
            if (canvas->isActiveAndEnabled()) {
                maybeCanvas_ = canvas;
                break;
            }
        }
    }
    // Without a canvas or its world camera, screen coordinates serve as world coordinates
    // unchanged.
    if (!maybeCanvas_ || !maybeCanvas_->worldCamera) return screenPoint;
    const Camera& camera = *maybeCanvas_->worldCamera;
    // The distance along z from the camera to this control, so that, for a camera looking along z,
    // the point lands on the control's plane.
    const float depth = transform().position().z - camera.transform().position().z;
    return camera.screenToWorldPoint({screenPoint, depth}).xy();
}

bool RadiusDetectionZone::isInBounds(Vector2 worldPoint) const {
    const Vector2 centre = tr->position().xy();
    const Vector2 offset = worldPoint - centre;
    // The radius range is in the zone's unscaled units: a press 3 world units away at a scale of
    // 1.5 is tested as 2. Only the x scale counts.
    const float scale = tr->lossyScale().x;
    if (!detectionRadius.contains(offset.magnitude() / scale)) return false;
    // Counter-clockwise from the offset to the left.
    const float angle = std::atan2(offset.y, -offset.x) * math::rad2Deg;
    if (!detectionAngle.contains(angle)) return false;
    for (const auto& zone : exclusionZones) {
        if (zone->isInBounds(worldPoint)) return false;
    }
    return true;
}

void RadiusButton::untoggle() {
    isToggled_ = false;
    updateColor();
}

void RadiusButton::setHighlightActive(bool active) const {
    if (highlighted) highlighted->setActive(active);
    if (normal) normal->setActive(!active);
}

void RadiusButton::replaceNormalVisuals(Handle<SceneNode> replacement) {
    // The replacement takes over whether the old node was shown, so a swap during a highlight
    // stays hidden. This must be read before the old node is switched off.
    replacement->setActive(!normal || normal->activeSelf());
    if (normal) normal->setActive(false);
    normal = replacement;
}

void RadiusButton::swapButtonsPosition(RadiusButton& other) {
    const Vector2 position = visuals->anchoredPosition(), size = visuals->sizeDelta();
    visuals->setAnchoredPosition(other.visuals->anchoredPosition());
    visuals->setSizeDelta(other.visuals->sizeDelta());
    other.visuals->setAnchoredPosition(position);
    other.visuals->setSizeDelta(size);
    // The zone's shape moves with the visuals, so that each button is pressed where it is now
    // drawn. The exclusion zones are not exchanged.
    std::swap(detectionRadius, other.detectionRadius);
    std::swap(detectionAngle, other.detectionAngle);
}

void RadiusButton::start() {
    updateColor();
    setHighlightActive(false);
}

void RadiusButton::onDisable() {
    isDown_ = isToggled_ = false;
    // A hidden control lets its touch go, so that what reads it sees no press until a new one begins on it.
    lastTouchFingerId_ = None;
    mouseIsTouching_ = false;
    touchPosition_ = None;
    updateColor();
}

void RadiusButton::update() {
    bool touched = false;
    if (lastTouchFingerId_) {
        const int finger = lastTouchFingerId_.unsafeGet();
        // Forgotten first and set again only if the finger is found moving or resting, so a touch
        // that ended, was cancelled or is gone lets the button go.
        lastTouchFingerId_ = None;
        for (const Touch& touch : kestrum::Input::touches()) {
            if (touch.fingerId != finger || (touch.phase != TouchPhase::Moved && touch.phase != TouchPhase::Stationary))
                continue;
            lastTouchFingerId_ = some(finger);
            // The zone is not tested again for a held finger, so it may slide off the button
            // without ending the press.
            touchPosition_ = some(screenToWorldPoint(touch.position));
            touched = true;
            break;
        }
    }
    // Another finger that begins inside the zone in the same frame as the held one lifts takes
    // over at once. `isDown_` then stays true, and the toggle does not flip.
    if (!lastTouchFingerId_) {
        for (const Touch& touch : kestrum::Input::touches()) {
            if (touch.phase != TouchPhase::Began) continue;
            const Vector2 point = screenToWorldPoint(touch.position);
            if (!isInBounds(point)) continue;
            lastTouchFingerId_ = some(touch.fingerId);
            touchPosition_ = some(point);
            touched = true;
            break;
        }
    }
    if (!touched) {
        const Vector2 mouse = screenToWorldPoint(kestrum::Input::mousePosition());
        // A mouse press has to start inside the zone; after that, holding the button is enough,
        // wherever the pointer goes.
        if ((kestrum::Input::getMouseButtonDown(0) && isInBounds(mouse)) ||
            (mouseIsTouching_ && kestrum::Input::getMouseButton(0))) {
            mouseIsTouching_ = true;
            touchPosition_ = some(mouse);
            touched = true;
        } else {
            mouseIsTouching_ = false;
            touchPosition_ = None;
            if (isDown_) {
                isDown_ = false;
                updateColor();
            }
            return;
        }
    }
    // Lets only the first frame of a press through; otherwise a held toggleable button would flip
    // on every update.
    if (isDown_) return;
    isToggled_ = toggleable && !isToggled_;
    isDown_ = true;
    updateColor();
}

void RadiusButton::updateColor() const {
    if (image) image->setColor(isOn() ? downColor : upColor);
}

Option<Vector2> JoystickInput::calculateTouchPosition() {
    // Clean-up happens in this call, so `hasTouches_` is brought up to date only when the position
    // is asked for. Once the front pointer is dropped, the next in order of arrival steers.
    std::erase_if(pointers_, [](const PointerEventData* pointer) { return !pointer->eligibleForClick; });
    hasTouches_.setValue(!pointers_.empty());
    if (pointers_.empty()) return None;
    return some(screenToWorldPoint(pointers_.front()->position));
}

void JoystickInput::add(PointerEventData& event) {
    // An event already listed keeps its place, so adding it again does not change which pointer
    // steers.
    if (std::find(pointers_.begin(), pointers_.end(), &event) == pointers_.end()) pointers_.push_back(&event);
}

} // namespace game
