#pragma once

#include "core/data/range.h"
#include "game/base.h"
#include "platform/engine/scene/transform.h"

namespace game {

/// Makes its node shrink and swell once.
class ScaleShaker final : public SceneComponent {
public:
    FRange magnitudeX, magnitudeY;
    /// Seconds.
    float timeFadeIn = 0, timeFadeOut = 0;
    QEL_FIELDS(magnitudeX, magnitudeY, timeFadeIn, timeFadeOut)

    float length() const { return timeFadeIn + timeFadeOut; }
    bool isShaking() const;
    void shake();

private:
    void update() override;

    float shakeStartedTime_ = -math::infinity;
    Vector2 targetShakeMagnitude_;
};

} // namespace game
