#pragma once

#include "core/data/duration.h"
#include "game/base.h"
#include "platform/engine/ui/layout/rect_transform.h"

namespace game {

/// A stick whose bounds appear under the finger and may follow it. Positions run from -1 to 1 on each axis, or within
/// the unit circle.
class Joystick final : public SceneComponent {
public:
    /// The bounds stay where they were placed.
    bool fixPosition = false;
    bool circular = false;
    /// How far past the edge the finger may go before the bounds follow it.
    float followFingerDistance = 0;
    /// The nearest the bounds come to the left and bottom of `halfScreen`.
    float marginLeft = 0, marginBottom = 0;
    Handle<RectTransform> halfScreen, bounds, stick;
    /// How long the bounds stay after the finger lifts, in the game's scaled time.
    qel::lib::Duration _timeForReset{200};
    QEL_FIELDS(fixPosition, circular, followFingerDistance, marginLeft, marginBottom, required(halfScreen),
               required(bounds), required(stick), _timeForReset)

    /// `touchPoint` as the caller found it: the world point of its area, which is the screen point on a canvas that
    /// lies over the screen. A fixed axis keeps its last position.
    Option<Vector2> getPosition(Option<Vector2> touchPoint, bool fixY = false, bool fixX = false);
    void update(Option<Vector2> touchPoint, bool fixY = false, bool fixX = false);
    Option<Vector2> currentPosition() const { return currentPosition_; }

    void setFixPosition(bool fix) { fixPosition = fix; }
    void setWidth(float width) const;
    void setHeight(float height) const;

private:
    void onEnable() override;
    Option<Vector2> calculatePosition(Option<Vector2> touchPoint, bool fixY, bool fixX);
    void followFinger(Vector2 localPoint, bool fixY, bool fixX) const;

    Option<Vector2> currentPosition_;
    /// Scaled seconds.
    Option<float> disabledAtOpt_;
};

} // namespace game
