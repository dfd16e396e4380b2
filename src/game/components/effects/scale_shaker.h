#pragma once

#include "core/data/range.h"
#include "game/base.h"
#include "platform/engine/scene/transform.h"
#include "toolkit/references/kestrum_option.h"

namespace game {

/// Makes its node shrink and swell once: one full sine period over the fade-in and the fade-out. The views that own
/// it call `update` at each of their updates; the engine does not.
class ScaleShaker final : public SceneComponent {
public:
    FRange magnitudeX, magnitudeY;
    /// Seconds.
    float timeFadeIn = 0, timeFadeOut = 0;
    QEL_FIELDS(magnitudeX, magnitudeY, timeFadeIn, timeFadeOut)

    float length() const { return timeFadeIn + timeFadeOut; }
    bool isShaking() const;
    /// Starts again, with new magnitudes from the two ranges.
    void shake();
    /// For trying it out from the inspector or the console.
    void testShake() { shake(); }
    /// Moves the scale halfway to where the shake stands at `now` (engine seconds), or rests it at 1 after the shake.
    void update(float now);

private:
    float shakeStartedTime_ = -math::infinity;
    Vector2 targetShakeMagnitude_;
};

/// A shaker that may be missing.
using ScaleShakeOption = vrk::KestrumOption<Handle<ScaleShaker>>;

} // namespace game
