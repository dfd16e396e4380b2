#include "core/math/scalar.h"

#include <algorithm>
#include <cstdint>

#include "core/numbers.h"

namespace qel::lib::math {
namespace {

float cornerSlope(int cornerX, int cornerY, float dx, float dy) {
    auto bits = static_cast<uint32_t>(cornerX) * 0x9E3779B1u ^ static_cast<uint32_t>(cornerY) * 0x85EBCA77u;
    bits = (bits ^ bits >> 15) * 0x2C1B3C6Du;
    return (bits >> 30 & 1 ? dx : -dx) + (bits >> 31 ? dy : -dy);
}

} // namespace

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
    return std::abs(b - a) < std::max(relative, 8 * std::numeric_limits<float>::denorm_min());
}

float repeat(float t, float length) { return clamp(t - std::floor(t / length) * length, 0.f, length); }
float pingPong(float t, float length) { return length - std::abs(repeat(t, length * 2) - length); }

float moveTowards(float current, float target, float maxDelta) {
    return std::abs(target - current) <= maxDelta ? target : current + sign(target - current) * maxDelta;
}

float deltaAngle(float from, float to) {
    const float delta = repeat(to - from, 360);
    return delta > 180 ? delta - 360 : delta;
}

float lerpAngle(float a, float b, float t) { return a + deltaAngle(a, b) * clamp01(t); }

float moveTowardsAngle(float current, float target, float maxDelta) {
    const float delta = deltaAngle(current, target);
    return std::abs(delta) < maxDelta ? target : moveTowards(current, current + delta, maxDelta);
}

float smoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed, float deltaTime) {
    if (deltaTime <= 0) return current;
    smoothTime = std::max(smoothTime, 1e-4f);
    const float stiffness = 2 / smoothTime;
    const float decay = std::exp(-stiffness * deltaTime);
    const float offset = clamp(current - target, -maxSpeed * smoothTime, maxSpeed * smoothTime);
    const float drift = (velocity + stiffness * offset) * deltaTime;
    const float next = current - offset + (offset + drift) * decay;
    velocity = (velocity - stiffness * drift) * decay;
    const bool arrives = current < target ? next >= target : next <= target;
    if (!arrives) return next;
    velocity = 0;
    return target;
}

float perlinNoise(float x, float y) {
    const int left = floorToInt(x), bottom = floorToInt(y);
    const int right = wrappingAdd(left, 1), top = wrappingAdd(bottom, 1);
    const float dx = x - std::floor(x), dy = y - std::floor(y);
    const float lower = smoothStep(cornerSlope(left, bottom, dx, dy), cornerSlope(right, bottom, dx - 1, dy), dx);
    const float upper = smoothStep(cornerSlope(left, top, dx, dy - 1), cornerSlope(right, top, dx - 1, dy - 1), dx);
    return 0.5f + 0.5f * smoothStep(lower, upper, dy);
}

} // namespace qel::lib::math
