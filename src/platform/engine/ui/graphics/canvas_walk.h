#pragma once

#include "platform/engine/ui/layout/rect_transform.h"

namespace kestrum {

class Painter;

/// The two passes over the subtree of a canvas. Both leave out the canvases inside it that draw themselves.
namespace CanvasWalk {

void paint(RectTransform& canvas, Painter& painter);
/// The graphic drawn last among those that take the pointer at that point, or null.
Graphic* topmostAt(RectTransform& canvas, Vector2 screenPoint, Handle<Camera> camera);

} // namespace CanvasWalk
} // namespace kestrum
