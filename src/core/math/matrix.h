#pragma once

#include "core/math/quaternion.h"

namespace qel::lib {

/// An affine map of space, given by the images of the three axes and of the origin.
struct Matrix {
    Vector3 x = Vector3::right, y = Vector3::up, z = Vector3::forward, origin;

    /// Scales, then rotates, then translates.
    static constexpr Matrix trs(Vector3 translation, Quaternion q, Vector3 scale) {
        const float xx = 2 * q.x * q.x, yy = 2 * q.y * q.y, zz = 2 * q.z * q.z;
        const float xy = 2 * q.x * q.y, xz = 2 * q.x * q.z, yz = 2 * q.y * q.z;
        const float wx = 2 * q.w * q.x, wy = 2 * q.w * q.y, wz = 2 * q.w * q.z;
        return {Vector3(1 - yy - zz, xy + wz, xz - wy) * scale.x, Vector3(xy - wz, 1 - xx - zz, yz + wx) * scale.y,
                Vector3(xz + wy, yz - wx, 1 - xx - yy) * scale.z, translation};
    }

    constexpr Vector3 multiplyVector(Vector3 v) const { return x * v.x + y * v.y + z * v.z; }
    constexpr Vector3 multiplyPoint(Vector3 p) const { return multiplyVector(p) + origin; }
    /// `m` first, then this.
    constexpr Matrix operator*(const Matrix& m) const {
        return {multiplyVector(m.x), multiplyVector(m.y), multiplyVector(m.z), multiplyPoint(m.origin)};
    }

    /// A flattened z axis is taken to be of unit length; any other collapsed map sends everything to zero.
    Matrix inverse() const;
};

} // namespace qel::lib
