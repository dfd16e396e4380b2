/*
 * Rounds, compares, wraps and eases single floats. The angle functions rest on `repeat`, which
 * brings a difference into one full turn before the shorter way is chosen. Nothing is stored here:
 * the velocity of `smoothDamp` belongs to the caller, who passes it back at the next step.
 */
#include "core/math/scalar.h"

#include <algorithm>

#include "core/numbers.h"

namespace qel::lib::math {

float smoothStep(float from, float to, float t) {
    t = clamp01(t);
    return lerpUnclamped(from, to, t * t * (3 - 2 * t));
}

float round(float value) { return static_cast<float>(roundHalfEven(value)); }
int roundToInt(float value) { return saturatingCast<int>(round(value)); }
int floorToInt(float value) { return saturatingCast<int>(std::floor(value)); }
int ceilToInt(float value) { return saturatingCast<int>(std::ceil(value)); }

bool approximately(float a, float b) {
    const float relative = 1e-6f * std::max(std::abs(a), std::abs(b));
    // The comparison is strict, so without the tiny floor 0 would not be close to 0.
    return std::abs(b - a) < std::max(relative, 8 * std::numeric_limits<float>::denorm_min());
}

// Flooring wraps negatives upwards, so -30 over 360 gives 330; the clamp catches rounding past
// either end.
float repeat(float t, float length) { return clamp(t - std::floor(t / length) * length, 0.f, length); }
float pingPong(float t, float length) { return length - std::abs(repeat(t, length * 2) - length); }

float moveTowards(float current, float target, float maxDelta) {
    return std::abs(target - current) <= maxDelta ? target : current + sign(target - current) * maxDelta;
}

float deltaAngle(float from, float to) {
    // From 350 to 10 the difference -340 wraps to 20; from 10 to 350 it is 340, which becomes -20.
    const float delta = repeat(to - from, 360);
    return delta > 180 ? delta - 360 : delta;
}

float lerpAngle(float a, float b, float t) { return a + deltaAngle(a, b) * clamp01(t); }

float smoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed, float deltaTime) {
    if (deltaTime <= 0) return current;
    smoothTime = std::max(smoothTime, 1e-4f);
    const float stiffness = 2 / smoothTime;
    const float decay = std::exp(-stiffness * deltaTime);
    // Limits the speed by treating a distant target as nearer.
    const float offset = clamp(current - target, -maxSpeed * smoothTime, maxSpeed * smoothTime);
    const float drift = (velocity + stiffness * offset) * deltaTime;
    const float next = current - offset + (offset + drift) * decay;
    velocity = (velocity - stiffness * drift) * decay;
    // Reaching or passing the target ends the motion there, with no velocity left to carry it on.
    const bool arrives = current < target ? next >= target : next <= target;
    if (!arrives) return next;
    velocity = 0;
    return target;
}

} // namespace qel::lib::math
