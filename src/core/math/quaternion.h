#pragma once

#include "core/math/vector.h"

namespace qel::lib {

/// A rotation. Euler angles are degrees, applied about z, then x, then y; a positive z turns x towards y.
struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}
    static const Quaternion identity;

    static Quaternion euler(Vector3 degrees);
    static Quaternion euler(float x, float y, float z) { return euler({x, y, z}); }
    static Quaternion angleAxis(float degrees, Vector3 axis);
    /// The shortest turn; opposite directions in the xy plane turn about z.
    static Quaternion fromToRotation(Vector3 from, Vector3 to);
    /// Each in 0..360.
    Vector3 eulerAngles() const;

    /// `q` first, then this.
    constexpr Quaternion operator*(Quaternion q) const {
        return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y + y * q.w + z * q.x - x * q.z,
                w * q.z + z * q.w + x * q.y - y * q.x, w * q.w - x * q.x - y * q.y - z * q.z};
    }
    constexpr Vector3 operator*(Vector3 v) const {
        const auto twice = Vector3::cross({x, y, z}, v) * 2;
        return v + twice * w + Vector3::cross({x, y, z}, twice);
    }
    /// Approximate; a quaternion differs from its negation.
    constexpr bool operator==(const Quaternion& q) const { return dot(*this, q) > 0.999998987f; }

    constexpr Quaternion inverse() const { return {-x, -y, -z, w}; }
    Quaternion normalized() const;
    constexpr Vector4 components() const { return {x, y, z, w}; }

    static constexpr float dot(Quaternion a, Quaternion b) { return Vector4::dot(a.components(), b.components()); }
    /// Degrees in 0..180.
    static float angle(Quaternion a, Quaternion b);
    /// Normalised, along the shorter way.
    static Quaternion lerpUnclamped(Quaternion a, Quaternion b, float t);
    static Quaternion lerp(Quaternion a, Quaternion b, float t) { return lerpUnclamped(a, b, math::clamp01(t)); }
    static Quaternion slerp(Quaternion a, Quaternion b, float t);

    /// Degrees about z, or a list of Euler angles.
    void readField(const AssetNode& node, const FieldContext& context);
    bool Equals(const Quaternion& q) const { return components().Equals(q.components()); }
    int GetHashCode() const { return components().GetHashCode(); }
    std::string ToString() const { return components().ToString(); }
};

inline constexpr Quaternion Quaternion::identity{};

} // namespace qel::lib
