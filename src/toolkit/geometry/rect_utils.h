/*
 * Builds and reshapes rectangles as plain values. The conversions between screen fractions and
 * pixels read the screen's size at the moment of the call, so a result kept across a resize no
 * longer matches. The others derive a new Rect from their arguments alone, with y growing upwards.
 */
#pragma once

#include "core/math/rect.h"
#include "platform/engine/scene/transform.h"
#include "platform/engine/window/screen.h"
#include "toolkit/base.h"

namespace vrk::RectUtils {

/// From fractions of the screen to pixels.
inline Rect percent(float leftP, float topP, float widthP, float heightP) {
    return {Screen::size() * Vector2(leftP, topP), Screen::size() * Vector2(widthP, heightP)};
}
// Takes the far edges in place of sizes: left 0.25 with leftEnd 0.75 gives a width of 0.5.
inline Rect relPercent(float left, float leftEnd, float top, float topEnd) {
    return percent(left, top, leftEnd - left, topEnd - top);
}

inline Rect absoluteToPercentage(Rect pixels) {
    const Vector2 screen = Screen::size();
    return {pixels.x / screen.x, pixels.y / screen.y, pixels.width / screen.x, pixels.height / screen.y};
}

// A side left at None keeps its value. A new left moves the rect, since the width is kept and not
// the right edge.
inline Rect with(Rect rect, Option<float> left = None, Option<float> top = None, Option<float> width = None,
                 Option<float> height = None) {
    return {left.getOrElse(rect.x), top.getOrElse(rect.y), width.getOrElse(rect.width), height.getOrElse(rect.height)};
}

constexpr Rect fromCenter(Vector2 center, Vector2 size) { return {center - size / 2, size}; }
/// About its centre.
constexpr Rect scale(Rect rect, float factor) { return fromCenter(rect.center(), rect.size() * factor); }
// The margin goes on both sides of an axis: a width of 10 with a margin of 2 becomes 14.
constexpr Rect withMargin(Rect rect, Vector2 margin) { return {rect.position() - margin, rect.size() + margin * 2}; }
constexpr Rect encapsulate(Rect rect, Rect other) {
    return Rect::minMax(Vector2::min(rect.min(), other.min()), Vector2::max(rect.max(), other.max()));
}
constexpr float aspectRatio(Rect rect) { return rect.width / rect.height; }
constexpr Vector2 topLeft(Rect rect) { return {rect.xMin(), rect.yMax()}; }
constexpr Vector2 bottomRight(Rect rect) { return {rect.xMax(), rect.yMin()}; }

/// Without `from`, the point is in the world.
inline Vector3 convertPoint(Vector3 localPos, Handle<Transform> from, const Transform& to) {
    return to.inverseTransformPoint(from ? from->transformPoint(localPos) : localPos);
}

// Converts just two opposite corners and drops their z, so it relies on the axes of both nodes
// lining up.
inline Rect convertCoordinateSystem(Rect rect, Handle<Transform> from, const Transform& to) {
    return Rect::minMax(convertPoint(rect.min(), from, to).xy(), convertPoint(rect.max(), from, to).xy());
}

} // namespace vrk::RectUtils
