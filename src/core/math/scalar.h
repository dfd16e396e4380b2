#pragma once

#include <cmath>
#include <limits>

/// Single-precision maths for presentation. Angles are in degrees.
namespace qel::lib::math {

constexpr float pi = 3.14159274f;
constexpr float deg2Rad = 0.0174532924f;
constexpr float rad2Deg = 57.29578f;
constexpr float infinity = std::numeric_limits<float>::infinity();

/// NaN passes through.
template <class N>
constexpr N clamp(N value, N min, N max) {
    return value < min ? min : value > max ? max : value;
}
constexpr float clamp01(float value) { return clamp(value, 0.f, 1.f); }
/// The sign of 0 is +1.
constexpr float sign(float value) { return value >= 0 ? 1.f : -1.f; }

constexpr float lerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
constexpr float lerp(float a, float b, float t) { return lerpUnclamped(a, b, clamp01(t)); }
/// Where `value` lies between the bounds, in 0..1; 0 for equal bounds.
constexpr float inverseLerp(float a, float b, float value) { return a == b ? 0 : clamp01((value - a) / (b - a)); }
float smoothStep(float from, float to, float t);

/// Halves go to the even neighbour. The integer forms saturate.
float round(float value);
int roundToInt(float value);
int floorToInt(float value);
int ceilToInt(float value);
bool approximately(float a, float b);

/// `t` wrapped into 0..length.
float repeat(float t, float length);
/// `t` folded back and forth over 0..length.
float pingPong(float t, float length);
float moveTowards(float current, float target, float maxDelta);

/// The shortest turn from one angle to the other, in -180..180.
float deltaAngle(float from, float to);
float lerpAngle(float a, float b, float t);

/// One step of a critically damped spring that takes about `smoothTime` seconds and never overshoots.
float smoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed, float deltaTime);

} // namespace qel::lib::math
