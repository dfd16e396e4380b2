#pragma once

#include "platform/lockstep/math/fp.h"

/// Functions of fixed-point numbers, computed with integers only. Angles are radians.
namespace lockstep::FPMath {

constexpr FP abs(FP value) { return value.raw < 0 ? -value : value; }
/// -1, 0 or 1.
constexpr FP sign(FP value) { return (value.raw > 0) - (value.raw < 0); }
constexpr FP min(FP a, FP b) { return b.raw < a.raw ? b : a; }
constexpr FP max(FP a, FP b) { return a.raw < b.raw ? b : a; }
constexpr FP clamp(FP value, FP low, FP high) { return value.raw < low.raw ? low : min(value, high); }
constexpr FP clamp01(FP value) { return clamp(value, 0, 1); }

constexpr FP floor(FP value) { return FP::fromRaw(value.raw & -FP::rawOne); }
constexpr FP ceiling(FP value) { return floor(value + FP::fromRaw(FP::rawOne - 1)); }
/// Halves round up: -1.5 gives -1.
constexpr FP round(FP value) { return floor(value + 0.5_fp); }
constexpr int32_t floorToInt(FP value) { return value.asInt(); }
constexpr int32_t ceilToInt(FP value) { return ceiling(value).asInt(); }
constexpr int32_t roundToInt(FP value) { return round(value).asInt(); }

constexpr FP lerpUnclamped(FP from, FP to, FP t) { return from + (to - from) * t; }
/// With `t` clamped to 0..1.
constexpr FP lerp(FP from, FP to, FP t) { return lerpUnclamped(from, to, clamp01(t)); }
/// As `lerp`, starting and ending at rest.
constexpr FP smoothStep(FP from, FP to, FP t) {
    t = clamp01(t);
    return lerpUnclamped(from, to, t * t * (3 - 2 * t));
}

/// The square root of a whole number, rounded down.
uint64_t integerSqrt(uint64_t value);
/// Rounded down; zero for a negative value.
FP sqrt(FP value);

struct SinCos {
    FP sin;
    FP cos = 1;
};

/// Exactly 0 and ±1 at the multiples of `FP::piOver2` within one turn.
SinCos sinCos(FP angle);
FP sin(FP angle);
FP cos(FP angle);
/// The angle of (x, y), from -π to π: exactly the constants of `FP` on the axes, and 0 for (0, 0).
FP atan2(FP y, FP x);

} // namespace lockstep::FPMath
