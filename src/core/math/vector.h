/*
 * Defines small float vectors that are passed by value, with simple arithmetic inline and usable
 * in constant expressions. A Vector2 turns into a Vector3 wherever one is expected, while the way
 * back has to be asked for. Two kinds of equality live side by side: `==` forgives small
 * differences, whereas `Equals` compares components and is the one that agrees with `GetHashCode`.
 */
#pragma once

#include <string>

#include "core/math/scalar.h"

namespace qel::lib {

// Naming these two is enough to declare `readField`, so the header does not include their
// definitions.
class AssetNode;
class FieldContext;

/// Vectors and colours are `==` when their squared distance is below this; `Equals` is exact.
constexpr float vectorTolerance = 9.99999944e-11f;

// Products and quotients of two Vector2 work axis by axis; Vector3 has `scale` for the product
// instead.
struct Vector2 {
    float x = 0, y = 0;

    constexpr Vector2() = default;
    constexpr Vector2(float x, float y) : x(x), y(y) {}
    // The type is still incomplete here, so the constants are only declared and get their values
    // at the end of the header.
    static const Vector2 zero, one, up, down, left, right;

    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2 operator+(Vector2 v) const { return {x + v.x, y + v.y}; }
    constexpr Vector2 operator-(Vector2 v) const { return {x - v.x, y - v.y}; }
    constexpr Vector2 operator*(Vector2 v) const { return {x * v.x, y * v.y}; }
    // A zero component in the divisor gives infinity, or NaN for 0 / 0.
    constexpr Vector2 operator/(Vector2 v) const { return {x / v.x, y / v.y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
    friend constexpr Vector2 operator*(float s, Vector2 v) { return v * s; }
    constexpr Vector2& operator+=(Vector2 v) { return *this = *this + v; }
    constexpr Vector2& operator-=(Vector2 v) { return *this = *this - v; }
    constexpr Vector2& operator*=(float s) { return *this = *this * s; }
    constexpr Vector2& operator/=(float s) { return *this = *this / s; }
    // Vectors less than about 1e-5 apart are equal, so a == b and b == c do not ensure a == c. A
    // NaN or infinite component makes a vector unequal even to itself, because the difference is
    // NaN.
    constexpr bool operator==(const Vector2& v) const { return (*this - v).sqrMagnitude() < vectorTolerance; }
    /// Axis 0 is x, any other y.
    constexpr float& operator[](int axis) { return axis == 0 ? x : y; }
    constexpr float operator[](int axis) const { return axis == 0 ? x : y; }

    // Enough for comparing lengths without a root. Components beyond about 1.8e19 overflow to
    // infinity when squared.
    constexpr float sqrMagnitude() const { return x * x + y * y; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    /// Zero stays zero.
    Vector2 normalized() const;

    static constexpr float dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    static float distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }
    // `t` outside 0..1 runs past the ends: from 0 to 10, 1.5 gives 15.
    static constexpr Vector2 lerpUnclamped(Vector2 a, Vector2 b, float t) { return a + (b - a) * t; }
    static constexpr Vector2 lerp(Vector2 a, Vector2 b, float t) { return lerpUnclamped(a, b, math::clamp01(t)); }
    // Works on each axis alone, so (1, 5) and (3, 2) give (1, 2), which is neither input.
    static constexpr Vector2 min(Vector2 a, Vector2 b) { return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y}; }
    static constexpr Vector2 max(Vector2 a, Vector2 b) { return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y}; }
    /// Degrees in 0..180; 0 when either is zero.
    static float angle(Vector2 from, Vector2 to);
    // Shorter vectors come back unchanged; longer ones keep their direction.
    static Vector2 clampMagnitude(Vector2 v, float maxLength);
    // Lands exactly on the target once it is within `maxDistance`.
    static Vector2 moveTowards(Vector2 current, Vector2 target, float maxDistance);
    // `velocity` is both read and written, so the caller must keep one for each moving value and
    // pass it again at the next step.
    static Vector2 smoothDamp(Vector2 current, Vector2 target, Vector2& velocity, float smoothTime, float maxSpeed,
                              float deltaTime);

    /// A list, or one number for every axis.
    void readField(const AssetNode& node, const FieldContext& context);
    bool Equals(const Vector2& v) const;
    int GetHashCode() const;
    std::string ToString() const;
};

/// A `Vector2` widens by itself, with z = 0; `xy()` goes back.
struct Vector3 {
    float x = 0, y = 0, z = 0;

    constexpr Vector3() = default;
    constexpr Vector3(float x, float y, float z = 0) : x(x), y(y), z(z) {}
    // Deliberately not explicit: the widening lets a Vector2 be passed to the Vector3 functions.
    constexpr Vector3(Vector2 v, float z = 0) : x(v.x), y(v.y), z(z) {}
    static const Vector3 zero, one, up, down, left, right, forward, back;

    constexpr Vector2 xy() const { return {x, y}; }

    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    // As a friend rather than a member it also converts the left operand, so a Vector2 plus a
    // Vector3 compiles and gives a Vector3.
    friend constexpr Vector3 operator+(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend constexpr Vector3 operator-(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    friend constexpr Vector3 operator*(float s, Vector3 v) { return v * s; }
    constexpr Vector3& operator+=(Vector3 v) { return *this = *this + v; }
    constexpr Vector3& operator-=(Vector3 v) { return *this = *this - v; }
    constexpr Vector3& operator*=(float s) { return *this = *this * s; }
    constexpr Vector3& operator/=(float s) { return *this = *this / s; }
    constexpr bool operator==(const Vector3& v) const { return (*this - v).sqrMagnitude() < vectorTolerance; }

    constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    /// Zero stays zero.
    Vector3 normalized() const;

    static constexpr float dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // The order matters, as swapping the inputs flips the sign: `right` by `up` gives `forward`.
    // Parallel inputs give zero.
    static constexpr Vector3 cross(Vector3 a, Vector3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static constexpr Vector3 scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static float distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
    static constexpr Vector3 lerpUnclamped(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
    static constexpr Vector3 lerp(Vector3 a, Vector3 b, float t) { return lerpUnclamped(a, b, math::clamp01(t)); }
    // The x and y axes go through Vector2, and its result is widened again with the smaller z.
    static constexpr Vector3 min(Vector3 a, Vector3 b) { return {Vector2::min(a.xy(), b.xy()), a.z < b.z ? a.z : b.z}; }
    static constexpr Vector3 max(Vector3 a, Vector3 b) { return {Vector2::max(a.xy(), b.xy()), a.z > b.z ? a.z : b.z}; }
    /// Turns along the arc while the length changes linearly.
    static Vector3 slerp(Vector3 a, Vector3 b, float t);
    /// Degrees in 0..180; 0 when either is zero.
    static float angle(Vector3 from, Vector3 to);
    /// Zero when `onto` is zero.
    static Vector3 project(Vector3 v, Vector3 onto);
    static Vector3 clampMagnitude(Vector3 v, float maxLength);
    static Vector3 moveTowards(Vector3 current, Vector3 target, float maxDistance);
    // `maxSpeed` bounds the combined speed, not the speed along each axis.
    static Vector3 smoothDamp(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime, float maxSpeed,
                              float deltaTime);

    /// A list, or one number for every axis.
    void readField(const AssetNode& node, const FieldContext& context);
    bool Equals(const Vector3& v) const;
    int GetHashCode() const;
    std::string ToString() const;
};

// Does not convert to or from the smaller vectors. Its hash also serves them and `Rect`, which
// fill in its four components.
struct Vector4 {
    float x = 0, y = 0, z = 0, w = 0;

    constexpr Vector4() = default;
    constexpr Vector4(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}
    static const Vector4 zero, one;

    constexpr Vector4 operator+(Vector4 v) const { return {x + v.x, y + v.y, z + v.z, w + v.w}; }
    constexpr Vector4 operator-(Vector4 v) const { return {x - v.x, y - v.y, z - v.z, w - v.w}; }
    constexpr Vector4 operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
    constexpr Vector4 operator/(float s) const { return {x / s, y / s, z / s, w / s}; }
    constexpr bool operator==(const Vector4& v) const { return (*this - v).sqrMagnitude() < vectorTolerance; }

    // Uses `dot` with itself, so both share one four-term sum.
    constexpr float sqrMagnitude() const { return dot(*this, *this); }
    static constexpr float dot(Vector4 a, Vector4 b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    // `t` is not clamped, and this type has no clamped form.
    static constexpr Vector4 lerpUnclamped(Vector4 a, Vector4 b, float t) { return a + (b - a) * t; }

    /// A list, or one number for every axis.
    void readField(const AssetNode& node, const FieldContext& context);
    bool Equals(const Vector4& v) const;
    int GetHashCode() const;
    std::string ToString() const;
};

// These are constant-initialized, so initializers of other static objects can use them in any
// order. Being inline, each is one object however many sources include the header.
inline constexpr Vector2 Vector2::zero{0, 0}, Vector2::one{1, 1}, Vector2::up{0, 1}, Vector2::down{0, -1},
    Vector2::left{-1, 0}, Vector2::right{1, 0};
// Here y points up and z points forward.
inline constexpr Vector3 Vector3::zero{0, 0, 0}, Vector3::one{1, 1, 1}, Vector3::up{0, 1, 0}, Vector3::down{0, -1, 0},
    Vector3::left{-1, 0, 0}, Vector3::right{1, 0, 0}, Vector3::forward{0, 0, 1}, Vector3::back{0, 0, -1};
inline constexpr Vector4 Vector4::zero{0, 0, 0, 0}, Vector4::one{1, 1, 1, 1};

} // namespace qel::lib
