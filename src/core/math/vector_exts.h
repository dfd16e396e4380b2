#pragma once

#include "core/math/quaternion.h"
#include "core/values/option.h"

namespace qel::lib {

namespace VectorExts {

constexpr Vector2 withX(Vector2 v, float x) { return {x, v.y}; }
constexpr Vector2 withY(Vector2 v, float y) { return {v.x, y}; }
constexpr Vector3 withX(Vector3 v, float x) { return {x, v.y, v.z}; }
constexpr Vector3 withY(Vector3 v, float y) { return {v.x, y, v.z}; }
constexpr Vector3 withZ(Vector3 v, float z) { return {v.x, v.y, z}; }
constexpr Vector2 addX(Vector2 v, float x) { return withX(v, v.x + x); }
constexpr Vector2 addY(Vector2 v, float y) { return withY(v, v.y + y); }
constexpr Vector3 addX(Vector3 v, float x) { return withX(v, v.x + x); }
constexpr Vector3 addY(Vector3 v, float y) { return withY(v, v.y + y); }
constexpr Vector3 addZ(Vector3 v, float z) { return withZ(v, v.z + z); }
Vector2 with2(Vector2 v, Option<float> x = None, Option<float> y = None);
Vector3 with3(Vector3 v, Option<float> x = None, Option<float> y = None, Option<float> z = None);

constexpr Vector2 multiply(Vector2 a, Vector2 b) { return a * b; }
constexpr Vector3 multiply(Vector3 a, Vector3 b) { return Vector3::scale(a, b); }
/// A zero divisor gives the largest finite float, with the dividend's sign.
Vector2 divide(Vector2 a, Vector2 b);
inline Vector3 divide(Vector3 a, Vector3 b) { return {a.x / b.x, a.y / b.y, a.z / b.z}; }

/// Rotations are counter-clockwise.
constexpr Vector2 rotate90(Vector2 v) { return {-v.y, v.x}; }
constexpr Vector2 rotate180(Vector2 v) { return -v; }
constexpr Vector2 rotate270(Vector2 v) { return {v.y, -v.x}; }
Vector2 rotate(Vector2 v, float degrees);

constexpr float cross(Vector2 a, Vector2 b) { return a.x * b.y - a.y * b.x; }
constexpr float distanceSquared(Vector2 a, Vector2 b) { return (a - b).sqrMagnitude(); }
/// The direction from one point to the other in the xy plane, in radians.
inline float segmentAngle(Vector3 from, Vector3 to) { return std::atan2(to.y - from.y, to.x - from.x); }
/// Degrees in -180..180.
float signedAngle(Vector2 from, Vector2 to);

/// Columns of ten characters with three decimals.
std::string logFormat(float value);
std::string logFormat(Vector2 v);
std::string logFormat(Vector3 v);

} // namespace VectorExts

namespace QuaternionExts {

/// The turn about z, in radians.
inline float toRotation2D(Quaternion rotation) { return rotation.eulerAngles().z * math::deg2Rad; }

} // namespace QuaternionExts

} // namespace qel::lib
