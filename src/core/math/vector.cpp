/*
 * Holds the vector operations that need roots, angles, hashing or text. Most Vector2 versions
 * widen to Vector3 with z = 0, run there and drop z again, so the two types share one set of
 * formulas and edge cases. `Equals` and `GetHashCode` rest on `same` and `bitsOf`, which must
 * change together.
 */
#include "core/math/vector.h"

#include <bit>
#include <cstdint>

#include "core/math/quaternion.h"
#include "core/text/format.h"

namespace qel::lib {
namespace {

// Vectors no longer than this have no usable direction and normalize to zero.
constexpr float shortestDirection = 1e-5f;

// NaN matches NaN here, so a vector that holds one still equals itself.
bool same(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// Both zeros and every NaN give 0, because `same` treats them as equal and equal values must hash
// alike.
uint32_t bitsOf(float value) { return value == 0 || std::isnan(value) ? 0 : std::bit_cast<uint32_t>(value); }

} // namespace

Vector2 Vector2::normalized() const { return Vector3(*this).normalized().xy(); }
float Vector2::angle(Vector2 from, Vector2 to) { return Vector3::angle(from, to); }
Vector2 Vector2::clampMagnitude(Vector2 v, float maxLength) { return Vector3::clampMagnitude(v, maxLength).xy(); }

Vector2 Vector2::moveTowards(Vector2 current, Vector2 target, float maxDistance) {
    return Vector3::moveTowards(current, target, maxDistance).xy();
}

Vector2 Vector2::smoothDamp(Vector2 current, Vector2 target, Vector2& velocity, float smoothTime, float maxSpeed,
                            float deltaTime) {
    // A Vector2 cannot be bound to the Vector3 reference, so a widened copy takes the update and
    // is written back.
    Vector3 wideVelocity = velocity;
    const auto next = Vector3::smoothDamp(current, target, wideVelocity, smoothTime, maxSpeed, deltaTime);
    velocity = wideVelocity.xy();
    return next.xy();
}

bool Vector2::Equals(const Vector2& v) const { return same(x, v.x) && same(y, v.y); }
int Vector2::GetHashCode() const { return Vector4(x, y, 0, 0).GetHashCode(); }
std::string Vector2::ToString() const { return format("({0:F1}, {1:F1})", x, y); }

Vector3 Vector3::normalized() const {
    const float length = magnitude();
    return length > shortestDirection ? *this / length : zero;
}

Vector3 Vector3::slerp(Vector3 a, Vector3 b, float t) {
    t = math::clamp01(t);
    const auto from = a.normalized(), to = b.normalized();
    // Without a direction at one end there is no arc to follow, so the blend is straight.
    if (from == zero || to == zero) return lerp(a, b, t);
    // Takes the fraction `t` of the whole turn, then sets the length apart from it: lengths 2 and
    // 4 give 3 halfway.
    const auto turn = Quaternion::slerp(Quaternion::identity, Quaternion::fromToRotation(from, to), t);
    return turn * from * math::lerp(a.magnitude(), b.magnitude(), t);
}

float Vector3::angle(Vector3 from, Vector3 to) {
    const float lengths = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
    if (lengths < 1e-15f) return 0;
    // Rounding can push the cosine slightly past 1, where `acos` would give NaN.
    return std::acos(math::clamp(dot(from, to) / lengths, -1.f, 1.f)) * math::rad2Deg;
}

Vector3 Vector3::project(Vector3 v, Vector3 onto) {
    const float squared = onto.sqrMagnitude();
    // Dividing by the squared length saves normalizing: (3, 4, 0) onto (2, 0, 0) is (12, 0, 0) / 4
    // = (3, 0, 0).
    return squared > 0 ? onto * dot(v, onto) / squared : zero;
}

Vector3 Vector3::clampMagnitude(Vector3 v, float maxLength) {
    return v.sqrMagnitude() > maxLength * maxLength ? v.normalized() * maxLength : v;
}

Vector3 Vector3::moveTowards(Vector3 current, Vector3 target, float maxDistance) {
    const float length = distance(current, target);
    // The test for 0 matters when `maxDistance` is negative, as the first test then fails and the
    // division would be 0 / 0.
    return length <= maxDistance || length == 0 ? target : current + (target - current) / length * maxDistance;
}

Vector3 Vector3::smoothDamp(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime, float maxSpeed,
                            float deltaTime) {
    // The speed limit shortens the whole offset, which keeps its direction. The axes then run
    // without a limit of their own, since limiting each one would bend the path.
    const auto goal = current + clampMagnitude(target - current, maxSpeed * std::fmax(smoothTime, 1e-4f));
    const auto damp = [&](float Vector3::*axis) {
        return math::smoothDamp(current.*axis, goal.*axis, velocity.*axis, smoothTime, math::infinity, deltaTime);
    };
    return {damp(&Vector3::x), damp(&Vector3::y), damp(&Vector3::z)};
}

bool Vector3::Equals(const Vector3& v) const { return xy().Equals(v.xy()) && same(z, v.z); }
int Vector3::GetHashCode() const { return Vector4(x, y, z, 0).GetHashCode(); }
std::string Vector3::ToString() const { return format("({0:F1}, {1:F1}, {2:F1})", x, y, z); }

bool Vector4::Equals(const Vector4& v) const { return same(x, v.x) && same(y, v.y) && same(z, v.z) && same(w, v.w); }

int Vector4::GetHashCode() const {
    // Each component is rotated by a different amount, so swapping two of them usually changes the
    // hash. Zeros add nothing, which makes (1, 2) and (1, 2, 0) hash alike.
    return static_cast<int>(bitsOf(x) ^ std::rotl(bitsOf(y), 8) ^ std::rotl(bitsOf(z), 16) ^ std::rotl(bitsOf(w), 24));
}

std::string Vector4::ToString() const { return format("({0:F1}, {1:F1}, {2:F1}, {3:F1})", x, y, z, w); }

} // namespace qel::lib
