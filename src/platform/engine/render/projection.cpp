/*
 * Carries points and boxes between world, view and pixel space; a point goes through
 * `worldToView`, is scaled by its depth in perspective and shifted by half the target, and the way
 * back undoes this.
 */
#include "platform/engine/render/projection.h"

namespace kestrum {

Vector3 Projection::worldToPixel(Vector3 world) const {
    const auto view = worldToView.multiplyPoint(world);
    // At depth 0 the perspective scale would divide by zero, so the middle of the target stands
    // in.
    return {perspective && view.z == 0 ? targetSize / 2 : viewToPixel(view), view.z};
}

Vector3 Projection::pixelToWorld(Vector3 pixelAndDepth) const {
    const float depth = pixelAndDepth.z;
    const auto offset = (pixelAndDepth.xy() - targetSize / 2) * ((perspective ? depth : 1) / scale);
    return worldToView.inverse().multiplyPoint({offset, depth});
}

bool Projection::sees(const Bounds& world) const {
    const auto [center, extents] = transformBounds(worldToView, world);
    const float deepest = center.z + extents.z;
    if (deepest < nearDepth || center.z - extents.z > farDepth) return false;
    // A perspective view is widest at the box's far side, so the test errs towards true.
    const auto reach = targetSize * (0.5f / pixelsPerUnit(deepest));
    return std::abs(center.x) - extents.x <= reach.x && std::abs(center.y) - extents.y <= reach.y;
}

Bounds transformBounds(const Matrix& matrix, const Bounds& bounds) {
    const auto absolute = [](Vector3 v) { return Vector3(std::abs(v.x), std::abs(v.y), std::abs(v.z)); };
    const auto& extents = bounds.extents;
    Bounds result;
    result.center = matrix.multiplyPoint(bounds.center);
    // Absolute values keep the axes from cancelling out: extents of 1 by 1 turned by 45 degrees
    // give about 1.41 each way.
    result.extents = absolute(matrix.x * extents.x) + absolute(matrix.y * extents.y) + absolute(matrix.z * extents.z);
    return result;
}

} // namespace kestrum
