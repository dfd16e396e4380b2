#pragma once

#include "platform/lockstep/physics/transform.h"
#include "sim/values/normalized.h"

// Peers must agree bit for bit, so the order of the operations in these formulas is binding.

namespace detrix {

namespace FPExts {

inline constexpr FP _0_06 = 0.01_fp * 6, _0_07 = 0.01_fp * 7, _0_08 = 0.01_fp * 8, _0_09 = 0.01_fp * 9;
inline constexpr FP _0_70 = 0.01_fp * 70, _0_80 = 0.01_fp * 80, _0_90 = 0.01_fp * 90, _0_95 = 0.01_fp * 95;
inline constexpr FP _0_001 = FP(1) / 1000, _0_0001 = FP(1) / 10000;
inline constexpr FP _255 = 255, ushortMax = 65535;
inline constexpr FP MinusPi = -FP::pi, MinusPiOver2 = MinusPi / 2;

using FPMath::abs;

constexpr FP invert(FP value, bool really) { return really ? -value : value; }
constexpr FP clampAround0(FP value, FP extent) { return FPMath::clamp(value, -extent, extent); }
constexpr FP distance(FP from, FP to) { return abs(to - from); }
constexpr FP square(FP value) { return value * value; }
constexpr bool inRange(FP value, FP from, FP to) { return from <= value && value <= to; }

/// Moves by at most `amount`, and never beyond `target`.
constexpr FP moveTowards(FP value, FP target, FP amount) {
    return distance(value, target) <= amount ? target : value + FPMath::sign(target - value) * amount;
}

/// From the first range to the second, without clamping.
constexpr FP remap(FP value, FP from1, FP to1, FP from2, FP to2) {
    return (value - from1) / (to1 - from1) * (to2 - from2) + from2;
}

constexpr FP remapClamped(FP value, FP from1, FP to1, FP from2, FP to2) {
    return remap(FPMath::clamp(value, from1, to1), from1, to1, from2, to2);
}

/// The direction of an angle.
Normalized<FPVector2> rotationVector(FP rotation);
/// The direction a quarter turn to the left of an angle.
FPVector2 normal(FP rotation);

} // namespace FPExts

struct BoxCorners {
    FPVector2 bottomLeft, bottomRight, topLeft, topRight;
};

namespace FPVector2Exts {

constexpr FPVector2 invertX(FPVector2 v) { return {-v.x, v.y}; }
constexpr FPVector2 rotate90(FPVector2 v) { return {-v.y, v.x}; }
constexpr FPVector2 rotate180(FPVector2 v) { return -v; }
constexpr FPVector2 rotate270(FPVector2 v) { return {v.y, -v.x}; }
constexpr FPVector2 addX(FPVector2 v, FP amount) { return {v.x + amount, v.y}; }
constexpr FPVector2 addY(FPVector2 v, FP amount) { return {v.x, v.y + amount}; }
constexpr FPVector2 mulX(FPVector2 v, FP factor) { return {v.x * factor, v.y}; }
constexpr FPVector2 mulY(FPVector2 v, FP factor) { return {v.x, v.y * factor}; }
constexpr FPVector2 flipX(FPVector2 v, bool flip) { return {FPExts::invert(v.x, flip), v.y}; }
constexpr FPVector2 flipY(FPVector2 v, bool flip) { return {v.x, FPExts::invert(v.y, flip)}; }
constexpr FPVector2 abs(FPVector2 v) { return {FPMath::abs(v.x), FPMath::abs(v.y)}; }
inline FP angle(FPVector2 v) { return FPMath::atan2(v.y, v.x); }

/// The corners of a box with these half extents.
BoxCorners extentsPoints(FPVector2 extents, FP rotation = 0);
BoxCorners extentsPoints(FPVector2 extents, FPVector2 position, FP rotation);
/// Whether the box holds `point`, which is relative to its centre. The edges count as inside.
bool extentsContains(FPVector2 extents, FP rotation, FPVector2 point);
/// False when the squared length overflows. Zero gives zero and true.
bool NormalizeSafe(FPVector2 v, FPVector2& normalized, FP& magnitude);

} // namespace FPVector2Exts

enum class Side : std::uint8_t { Left, OnLine, Right };
QEL_ENUM_NAMES(Side, Left, OnLine, Right)

namespace FPMath2 {

/// As seen from the first point towards the second.
Side onWhichSideOfLineIsPoint(FPVector2 linePoint1, FPVector2 linePoint2, FPVector2 point);
Option<FPVector2> segmentIntersectsSegment(FPVector2 p, FPVector2 p2, FPVector2 q, FPVector2 q2);
FPVector2 closestPointOnSegment(FPVector2 point, FPVector2 segmentA, FPVector2 segmentB);

FPVector2 worldToLocalPos(const Transform2D& transform, FPVector2 point);
FPVector2 localToWorldlPos(const Transform2D& transform, FPVector2 point);
FPVector2 worldToLocalDirection(const Transform2D& transform, FPVector2 direction);

} // namespace FPMath2

namespace Math2 {

/// `min` wins when the bounds cross.
constexpr std::int32_t clamp(std::int32_t i, std::int32_t min, std::int32_t max) {
    const std::int32_t capped = i < max ? i : max;
    return capped > min ? capped : min;
}

} // namespace Math2

} // namespace detrix
