/*
 * Turns a touch point into a stick position and moves the drawn bounds and stick to match. Both
 * public ways in run calculatePosition, which shows, places or hides the bounds and lets
 * followFinger drag them, and then show the result through the stick's pivot. Calls without a
 * touch matter too, as they time the hiding.
 */
#include "game/input/controls/joystick.h"

#include "platform/engine/loop/time.h"
#include "platform/engine/ui/layout/rect_utility.h"
#include "progression/metagame/game_settings.h"

namespace game {
namespace {

Vector2 localPoint(const RectTransform& rect, Vector2 screenPoint) {
    return RectUtility::screenToLocal(rect, screenPoint).getOrElse(Vector2::zero);
}

} // namespace

Option<Vector2> Joystick::getPosition(Option<Vector2> touchPoint, bool fixY, bool fixX) {
    update(touchPoint, fixY, fixX);
    return currentPosition_;
}

void Joystick::update(Option<Vector2> touchPoint, bool fixY, bool fixX) {
    currentPosition_ = calculatePosition(touchPoint, fixY, fixX);
    // The stick moves by its pivot: position 1 gives pivot 0, which draws it half its width to the
    // right, and position 0 gives the centre, 0.5.
    stick->setPivot((Vector2::one - currentPosition_.getOrElse(Vector2::zero)) * 0.5f);
}

void Joystick::setWidth(float width) const {
    bounds->setSizeDelta({width, bounds->sizeDelta().y});
    stick->setSizeDelta({width, stick->sizeDelta().y});
}

void Joystick::setHeight(float height) const {
    bounds->setSizeDelta({bounds->sizeDelta().x, height});
    stick->setSizeDelta({stick->sizeDelta().x, height});
}

void Joystick::onEnable() { stick->setSizeDelta(bounds->rect().size()); }

Option<Vector2> Joystick::calculatePosition(Option<Vector2> touchPoint, bool fixY, bool fixX) {
    if (!touchPoint) {
        if (!fixPosition && bounds->node().activeSelf()) {
            const float now = Time::time();
            if (_timeForReset.millis() == 0) {
                bounds->node().setActive(false);
            } else if (!disabledAtOpt_) {
                // The first call without a touch only starts the clock; later ones hide the bounds
                // once the delay has passed, and a new touch clears it.
                disabledAtOpt_ = some(now);
            } else if (now > disabledAtOpt_.unsafeGet() + _timeForReset.seconds()) {
                bounds->node().setActive(false);
                disabledAtOpt_ = None;
            }
        }
        return None;
    }
    const Vector2 touch = touchPoint.unsafeGet();
    disabledAtOpt_ = None;
    if (!bounds->node().activeSelf()) {
        bounds->node().setActive(true);
        bounds->setAnchoredPosition(localPoint(*halfScreen, touch) + halfScreen->rect().size() / 2);
    }
    // Measured before the bounds move, so this call's position refers to their old place: 50 to
    // the right in bounds 200 wide gives 0.5.
    const Vector2 local = localPoint(*bounds, touch);
    if (!fixPosition) followFinger(local, fixY, fixX);
    Vector2 position = local / bounds->rect().size() * 2;
    // Still the result of the previous call, since update stores the new one only afterwards. A
    // touch that has just begun has none, so nothing is fixed yet.
    if (currentPosition_) {
        if (fixX) position.x = currentPosition_.unsafeGet().x;
        if (fixY) position.y = currentPosition_.unsafeGet().y;
    }
    if (circular) return some(Vector2::clampMagnitude(position, 1));
    return some(Vector2(math::clamp(position.x, -1.f, 1.f), math::clamp(position.y, -1.f, 1.f)));
}

void Joystick::followFinger(Vector2 local, bool fixY, bool fixX) const {
    const Vector2 half = bounds->rect().size() / 2;
    Vector2 anchored = bounds->anchoredPosition();
    const Vector2 old = anchored;
    if (GameSettings::instance().joystickFollowsThumb.value()) {
        // With a half width of 100 and a follow distance of 20, a finger at 150 moves the bounds
        // by 30.
        const float limitX = half.x + followFingerDistance;
        if (circular) {
            const float distance = local.magnitude();
            if (distance > limitX) anchored += local.normalized() * (distance - limitX);
        } else {
            const float limitY = half.y + followFingerDistance;
            if (local.x > limitX) anchored.x += local.x - limitX;
            if (local.x < -limitX) anchored.x += local.x + limitX;
            if (local.y > limitY) anchored.y += local.y - limitY;
            if (local.y < -limitY) anchored.y += local.y + limitY;
        }
    }
    anchored.x = std::max(anchored.x, half.x + marginLeft);
    anchored.y = std::max(anchored.y, half.y + marginBottom);
    // Restored last, so a fixed axis overrides both the following and the margins.
    if (fixX) anchored.x = old.x;
    if (fixY) anchored.y = old.y;
    bounds->setAnchoredPosition(anchored);
}

} // namespace game
