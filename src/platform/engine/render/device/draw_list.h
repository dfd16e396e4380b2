#pragma once

#include <vector>

#include "core/math/rect.h"
#include "platform/engine/render/assets/material.h"

namespace kestrum {

/// A vertex as the device takes it: in pixels, with a premultiplied colour.
struct DeviceVertex {
    Vector2 pixel, uv, uv1;
    Color32 color;
};

/// What the triangles of one draw call share. Each option costs time on every pixel, so it is off where it can be.
struct DrawState {
    enum class Blend { Over, Multiply, Replace };

    /// Null draws plain colours.
    Texture* texture = nullptr;
    Blend blend = Blend::Over;
    PixelRect clip;
    bool distanceField = false;

    /// A colour becomes colour * gain + alpha * lift: colour lerp, overlay, dark tint and fog in one.
    bool grades = false;
    Vector3 gain = Vector3::one, lift;

    bool disintegrates = false;
    /// The value and the size.
    Vector2 disintegration;

    struct Mask {
        Texture* texture = nullptr;
        Rect uv;
        /// The rows of the map from (pixel, 1) to the mask's own 0..1.
        Vector3 toU, toV;
        bool operator==(const Mask&) const = default;
    };
    Mask mask;

    /// Set when it has a shader of its own.
    const Material* material = nullptr;

    bool operator==(const DrawState&) const = default;
};

/// One pass's triangles, ready for the device.
struct DrawList {
    struct Batch {
        DrawState state;
        uint32_t firstIndex = 0, indexCount = 0;
        /// Its last entry in `footprints`, or -1.
        int32_t lastFootprint = -1;
    };
    /// The box in pixels that one group of a batch's triangles covers, and the batch's group before it (or -1). The
    /// painter keeps them to tell whether a later group may move back past a batch into an earlier one, and where in
    /// `indices` the group's own lie, to put each batch's groups together once the pass is painted.
    struct Footprint {
        Vector2 low, high;
        int32_t previous = -1;
        uint32_t firstIndex = 0, indexCount = 0;
    };

    std::vector<DeviceVertex> vertices;
    /// Each batch's together, in the order of `batches`, once the painter has finished.
    std::vector<uint32_t> indices;
    std::vector<Batch> batches;
    std::vector<Footprint> footprints;
    /// Where the painter puts the indices in order; its memory is kept for the next pass.
    std::vector<uint32_t> spareIndices;

    /// Keeps the memory.
    void clear() {
        vertices.clear();
        indices.clear();
        batches.clear();
        footprints.clear();
    }
};

} // namespace kestrum
