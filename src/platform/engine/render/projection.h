#pragma once

#include "core/math/matrix.h"
#include "core/math/rect.h"
#include "platform/engine/base.h"

namespace kestrum {

/// How the world maps to the pixels of a target, which count from its lower left corner.
struct Projection {
    /// View space looks along +z from its origin.
    Matrix worldToView;
    Vector2 targetSize;
    /// Pixels to a unit; in perspective, at a depth of 1.
    float scale = 1;
    bool perspective = false;
    float nearDepth = -math::infinity, farDepth = math::infinity;

    /// The world's x and y are the pixels themselves.
    static Projection pixels(Vector2 targetSize) { return {{.origin = -targetSize / 2}, targetSize}; }

    float pixelsPerUnit(float depth) const { return perspective ? scale / depth : scale; }
    Vector2 viewToPixel(Vector3 view) const { return view.xy() * pixelsPerUnit(view.z) + targetSize / 2; }
    /// The result's z is the depth.
    Vector3 worldToPixel(Vector3 world) const;
    Vector3 pixelToWorld(Vector3 pixelAndDepth) const;
    /// Whether any of the box may be in view.
    bool sees(const Bounds& world) const;
};

/// The upright box around a transformed one.
Bounds transformBounds(const Matrix& matrix, const Bounds& bounds);

} // namespace kestrum
