/*
 * Derives a node's scale from the time since the last shake, and rests it at 1 once both fades are
 * over.
 */
#include "game/components/effects/scale_shaker.h"

#include "platform/engine/loop/time.h"

namespace game {

bool ScaleShaker::isShaking() const { return Time::time() < shakeStartedTime_ + length(); }

void ScaleShaker::shake() {
    shakeStartedTime_ = Time::time();
    targetShakeMagnitude_ = {magnitudeX.random(), magnitudeY.random()};
}

void ScaleShaker::update(float now) {
    if (now >= shakeStartedTime_ + length()) return transform().setLocalScale(Vector3::one);
    // With fades of 0.1 s and 0.3 s, 0.25 s after the start gives 1.5 half turns: the sine is -1
    // and the target scale is 1 plus the magnitude.
    const float elapsed = now - shakeStartedTime_;
    // Half turns of the sine: one over the fade-in, one over the fade-out.
    const float halfTurns =
        elapsed < timeFadeIn ? elapsed / timeFadeIn : 1 + math::inverseLerp(timeFadeIn, length(), elapsed);
    // Keeps a magnitude above 1 from turning the scale negative, which would mirror the node.
    const auto target = Vector2::max({}, Vector2::one - targetShakeMagnitude_ * std::sin(math::pi * halfTurns));
    transform().setLocalScale(Vector3::lerp(transform().localScale(), {target.x, target.y, 1}, 0.5f));
}

} // namespace game
