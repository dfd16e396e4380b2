#pragma once

#include "core/values/option.h"
#include "platform/engine/ui/layout/rect_transform.h"

/// Between screen pixels and rectangles. With no camera a screen point is the world's x and y, as on a canvas that
/// lies over the screen.
namespace kestrum::RectUtility {

/// Where the point falls on the transform's xy plane; none when that is seen edge on or has no area.
Option<Vector2> screenToLocal(const Transform& transform, Vector2 screenPoint, Handle<Camera> camera = nullptr);
Vector2 localToScreen(const Transform& transform, Vector2 localPoint, Handle<Camera> camera = nullptr);
bool containsScreenPoint(const RectTransform& rect, Vector2 screenPoint, Handle<Camera> camera = nullptr);
/// The upright box around the rectangle, in the local space of `space`.
Rect boundsIn(const RectTransform& rect, const Transform& space);

} // namespace kestrum::RectUtility
