#pragma once

#include "core/math/rect.h"
#include "platform/engine/render/assets/bitmap.h"

namespace kestrum {

/// A rectangle of a picture. Without a graphics card a textured pixel costs ten times a plain one, and most of a
/// large vector picture is clear, flat or evenly graded; so such a picture is drawn patch by patch.
struct Patch {
    /// In the picture's own 0..1.
    Vector2 min, max;
    /// It needs no texture: its premultiplied colour at (u, v) is `base + perU * u + perV * v`.
    bool isSmooth = false;
    Color base, perU, perV;

    Color colorAt(Vector2 uv) const { return base + perU * uv.x + perV * uv.y; }
};

/// Covers all of the picture that is not clear, the textured patches first. No patch crosses the edge of `inner`,
/// which is (left, bottom, right, top) in the picture's 0..1. Empty when too little is smooth or clear to be worth it.
std::vector<Patch> findPatches(const Bitmap& picture, Vector4 inner);

} // namespace kestrum
