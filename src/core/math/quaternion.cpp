/*
 * Builds, converts and blends rotations held as unit quaternions. Euler angles are composed from
 * `angleAxis` turns, and both interpolations end in `blend`, which normalises. Since q and -q are
 * the same rotation, the blending and angle code ignores the sign of the dot product.
 */
#include "core/math/quaternion.h"

namespace qel::lib {
namespace {

Quaternion blend(Quaternion a, float weightA, Quaternion b, float weightB) {
    // Flipping b when the dot product is negative takes the shorter way round.
    const auto sum = a.components() * weightA + b.components() * (Quaternion::dot(a, b) < 0 ? -weightB : weightB);
    return Quaternion(sum.x, sum.y, sum.z, sum.w).normalized();
}

float positiveDegrees(float radians) {
    // Rounding noise just below 0 must not read as a whole turn.
    const float degrees = radians * math::rad2Deg;
    // -90 becomes 270, while -0.00001 becomes 0.
    return degrees < -1e-4f ? degrees + 360 : std::fmax(degrees, 0.f);
}

} // namespace

Quaternion Quaternion::euler(Vector3 degrees) {
    const auto roll = angleAxis(degrees.z, Vector3::forward);
    if (degrees.x == 0 && degrees.y == 0) return roll;
    return angleAxis(degrees.y, Vector3::up) * angleAxis(degrees.x, Vector3::right) * roll;
}

Quaternion Quaternion::angleAxis(float degrees, Vector3 axis) {
    axis = axis.normalized();
    if (axis == Vector3::zero) return identity;
    // A quaternion stores half the angle: 90 degrees about z gives z and w of about 0.707 each.
    const float half = degrees * math::deg2Rad / 2;
    axis *= std::sin(half);
    return {axis.x, axis.y, axis.z, std::cos(half)};
}

Quaternion Quaternion::fromToRotation(Vector3 from, Vector3 to) {
    from = from.normalized();
    to = to.normalized();
    const float cosine = Vector3::dot(from, to);
    // Near opposite directions the cross product and 1 + cosine both vanish, so a half turn about
    // a perpendicular axis is built instead. When `from` lies along z, the projection leaves
    // nothing and up serves.
    if (cosine < -0.999999f) {
        const auto axis = Vector3::forward - Vector3::project(Vector3::forward, from);
        return angleAxis(180, axis.sqrMagnitude() > 1e-6f ? axis : Vector3::up);
    }
    const auto axis = Vector3::cross(from, to);
    // Turning x to y gives (0, 0, 1, 1), normalised to 90 degrees about z.
    return Quaternion(axis.x, axis.y, axis.z, 1 + cosine).normalized();
}

Vector3 Quaternion::eulerAngles() const {
    const float sinPitch = 2 * (w * x - y * z);
    // Looking straight up or down, yaw and roll turn about the same axis, so yaw takes the whole
    // turn and roll is 0. The branch also keeps `asin` within its domain when rounding passes 1.
    if (std::abs(sinPitch) > 0.999999f) {
        const float yaw = std::atan2(2 * (w * y - x * z), 1 - 2 * (y * y + z * z));
        return {sinPitch > 0 ? 90.f : 270.f, positiveDegrees(yaw), 0};
    }
    return {positiveDegrees(std::asin(sinPitch)),
            positiveDegrees(std::atan2(2 * (w * y + x * z), 1 - 2 * (x * x + y * y))),
            positiveDegrees(std::atan2(2 * (w * z + x * y), 1 - 2 * (x * x + z * z)))};
}

Quaternion Quaternion::normalized() const {
    const float length = std::sqrt(dot(*this, *this));
    return length > 0 ? Quaternion(x / length, y / length, z / length, w / length) : identity;
}

float Quaternion::angle(Quaternion a, Quaternion b) {
    // Rounding can push the dot product past 1, where `acos` gives NaN.
    return 2 * std::acos(std::fmin(std::abs(dot(a, b)), 1.f)) * math::rad2Deg;
}

Quaternion Quaternion::lerpUnclamped(Quaternion a, Quaternion b, float t) { return blend(a, 1 - t, b, t); }

Quaternion Quaternion::slerp(Quaternion a, Quaternion b, float t) {
    t = math::clamp01(t);
    const float cosine = std::abs(dot(a, b));
    // For tiny arcs both sine weights approach 0, so linear weights are used.
    if (cosine > 0.9995f) return lerpUnclamped(a, b, t);
    const float arc = std::acos(cosine);
    // The usual division by sin(arc) is left to the normalisation in `blend`.
    return blend(a, std::sin(arc * (1 - t)), b, std::sin(arc * t));
}

} // namespace qel::lib
