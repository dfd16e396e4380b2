#pragma once

#include "core/fields/fields.h"
#include "platform/lockstep/math/fp_math.h"

namespace lockstep {

/// A point or direction in the plane: x to the right, y up, angles counter-clockwise.
struct FPVector2 {
    FP x;
    FP y;

    constexpr FPVector2() = default;
    constexpr FPVector2(FP x, FP y) : x(x), y(y) {}

    constexpr FP sqrMagnitude() const { return x * x + y * y; }
    /// Also right where `sqrMagnitude` would vanish or overflow.
    FP magnitude() const;
    /// The same direction with length 1; zero stays zero.
    FPVector2 normalized() const;
    /// `magnitude() < length`, without a root where both components are narrower than 30 bits, whose squares then
    /// sum exactly: the magnitude is the integer root of that sum, which is below `length` just when the sum is below
    /// its square.
    constexpr bool magnitudeBelow(FP length) const {
        const uint64_t wider = magnitudeOf(x) | magnitudeOf(y);
        if (wider >= uint64_t{1} << 30 || length.raw > int64_t{1} << 31) return magnitude() < length;
        if (length.raw <= 0) return false;
        const auto sum = static_cast<uint64_t>(x.raw * x.raw + y.raw * y.raw);
        return sum < static_cast<uint64_t>(length.raw * length.raw);
    }
    /// `magnitude() <= length`, in the same way.
    constexpr bool magnitudeAtMost(FP length) const {
        return length.raw < INT64_MAX ? magnitudeBelow(FP::fromRaw(length.raw + 1)) : true;
    }

    std::string ToString() const;
    constexpr int32_t GetHashCode() const { return (17 * 31 + x.GetHashCode()) * 31 + y.GetHashCode(); }

    static const FPVector2 zero, one, up, down, left, right;

private:
    static constexpr uint64_t magnitudeOf(FP value) {
        return value.raw < 0 ? uint64_t{0} - static_cast<uint64_t>(value.raw) : static_cast<uint64_t>(value.raw);
    }

public:
    QEL_FIELDS(x, y)
};

inline constexpr FPVector2 FPVector2::zero{0, 0};
inline constexpr FPVector2 FPVector2::one{1, 1};
inline constexpr FPVector2 FPVector2::up{0, 1};
inline constexpr FPVector2 FPVector2::down{0, -1};
inline constexpr FPVector2 FPVector2::left{-1, 0};
inline constexpr FPVector2 FPVector2::right{1, 0};

constexpr bool operator==(FPVector2 a, FPVector2 b) { return a.x == b.x && a.y == b.y; }
constexpr FPVector2 operator-(FPVector2 v) { return {-v.x, -v.y}; }
constexpr FPVector2 operator+(FPVector2 a, FPVector2 b) { return {a.x + b.x, a.y + b.y}; }
constexpr FPVector2 operator-(FPVector2 a, FPVector2 b) { return {a.x - b.x, a.y - b.y}; }
constexpr FPVector2 operator*(FPVector2 v, FP factor) { return {v.x * factor, v.y * factor}; }
constexpr FPVector2 operator*(FP factor, FPVector2 v) { return v * factor; }
constexpr FPVector2 operator/(FPVector2 v, FP divisor) { return {v.x / divisor, v.y / divisor}; }
constexpr FPVector2& operator+=(FPVector2& a, FPVector2 b) { return a = a + b; }
constexpr FPVector2& operator-=(FPVector2& a, FPVector2 b) { return a = a - b; }
constexpr FPVector2& operator*=(FPVector2& v, FP factor) { return v = v * factor; }
constexpr FPVector2& operator/=(FPVector2& v, FP divisor) { return v = v / divisor; }

constexpr FP dot(FPVector2 a, FPVector2 b) { return a.x * b.x + a.y * b.y; }
/// Positive where `b` points to the left of `a`.
constexpr FP cross(FPVector2 a, FPVector2 b) { return a.x * b.y - a.y * b.x; }
/// The velocity of the point `lever` on something that turns at `angularVelocity`.
constexpr FPVector2 cross(FP angularVelocity, FPVector2 lever) {
    return {-angularVelocity * lever.y, angularVelocity * lever.x};
}

inline FP distance(FPVector2 a, FPVector2 b) { return (b - a).magnitude(); }
constexpr FP distanceSquared(FPVector2 a, FPVector2 b) { return (b - a).sqrMagnitude(); }

constexpr FPVector2 rotate(FPVector2 v, FPMath::SinCos by) {
    return {v.x * by.cos - v.y * by.sin, v.x * by.sin + v.y * by.cos};
}
inline FPVector2 rotate(FPVector2 v, FP radians) { return rotate(v, FPMath::sinCos(radians)); }

/// `v` after a bounce off a surface whose unit normal is `normal`.
constexpr FPVector2 reflect(FPVector2 v, FPVector2 normal) { return v - normal * (2 * dot(v, normal)); }
/// With `t` clamped to 0..1.
constexpr FPVector2 lerp(FPVector2 from, FPVector2 to, FP t) { return from + (to - from) * FPMath::clamp01(t); }

/// The turn from the direction `from` to the direction `to`, from -π to π; 0 if either is zero.
FP signedRadiansBetween(FPVector2 from, FPVector2 to);
/// From 0 to π.
FP radiansBetween(FPVector2 a, FPVector2 b);
FPVector2 clampMagnitude(FPVector2 v, FP maxLength);
/// Goes at most `maxDistance`, and never beyond `to`.
FPVector2 moveTowards(FPVector2 from, FPVector2 to, FP maxDistance);

/// A position with a depth, which the physics does not read.
struct FPVector3 {
    FP x;
    FP y;
    FP z;

    constexpr FPVector2 xy() const { return {x, y}; }

    bool operator==(const FPVector3&) const = default;
    std::string ToString() const;
    constexpr int32_t GetHashCode() const { return xy().GetHashCode() * 31 + z.GetHashCode(); }

    QEL_FIELDS(x, y, z)
};

} // namespace lockstep
