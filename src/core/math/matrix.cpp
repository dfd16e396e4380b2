/*
 * Inverts an affine map with cross products of its axes, divided by the determinant.
 */
#include "core/math/matrix.h"

namespace qel::lib {

Matrix Matrix::inverse() const {
    const auto row2 = Vector3::cross(x, y);
    // If x and y are parallel too, this divides by zero, and the NaN reaches the finite check
    // below.
    const auto depth = z.sqrMagnitude() > 0 ? z : row2 / row2.magnitude();
    const auto row0 = Vector3::cross(y, depth), row1 = Vector3::cross(depth, x);
    const float scale = 1 / Vector3::dot(x, row0);
    if (!std::isfinite(scale)) return {{}, {}, {}, {}};
    Matrix result{Vector3(row0.x, row1.x, row2.x) * scale, Vector3(row0.y, row1.y, row2.y) * scale,
                  Vector3(row0.z, row1.z, row2.z) * scale};
    // Undoes the translation in the inverted axes, so the old origin maps to zero.
    result.origin = -result.multiplyVector(origin);
    return result;
}

} // namespace qel::lib
