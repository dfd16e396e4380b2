#include "platform/engine/ui/layout/rect_utility.h"

#include "platform/engine/render/components/camera.h"

namespace kestrum {

Option<Vector2> RectUtility::screenToLocal(const Transform& transform, Vector2 screenPoint, Handle<Camera> camera) {
    Vector3 start = screenPoint, ray = Vector3::forward;
    if (camera) {
        const auto projection = camera->projection();
        // A long ray keeps its direction exact however far the camera is from the origin.
        const float depth = std::max(1.f, std::abs(projection.worldToPixel(transform.position()).z));
        start = projection.pixelToWorld({screenPoint, depth});
        ray = projection.pixelToWorld({screenPoint, depth * 2}) - start;
    }
    // Cramer's rule for origin + x * u + y * v = start + ray * t.
    const auto& plane = transform.localToWorld();
    const auto offset = start - plane.origin;
    const float volume = Vector3::dot(Vector3::cross(plane.x, plane.y), ray);
    if (volume == 0) return None;
    return some(Vector2(Vector3::dot(Vector3::cross(offset, plane.y), ray) / volume,
                        Vector3::dot(Vector3::cross(plane.x, offset), ray) / volume));
}

Vector2 RectUtility::localToScreen(const Transform& transform, Vector2 localPoint, Handle<Camera> camera) {
    const auto world = transform.transformPoint(localPoint);
    return (camera ? camera->worldToScreenPoint(world) : world).xy();
}

bool RectUtility::containsScreenPoint(const RectTransform& rect, Vector2 screenPoint, Handle<Camera> camera) {
    const auto point = screenToLocal(rect, screenPoint, camera);
    return point && rect.rect().contains(point.get());
}

Rect RectUtility::boundsIn(const RectTransform& rect, const Transform& space) {
    // Through the local placements where possible: they hold even while an ancestor is scaled to nothing.
    Matrix toSpace;
    const Transform* at = &rect;
    for (; at && at != &space; at = at->parent().get()) {
        toSpace = Matrix::trs(at->localPosition(), at->localRotation(), at->localScale()) * toSpace;
    }
    if (!at) toSpace = space.worldToLocal() * toSpace;
    const auto box = transformBounds(toSpace, {rect.rect().center(), rect.rect().size()});
    return Rect::minMax(box.min().xy(), box.max().xy());
}

} // namespace kestrum
