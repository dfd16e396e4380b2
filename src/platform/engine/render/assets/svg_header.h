#pragma once

#include <string_view>

#include "core/math/vector.h"
#include "platform/engine/base.h"

namespace kestrum {

/// What the root element of an SVG file says about its sprite; see assets/README.md.
struct SvgHeader {
    Vector2 size;
    Vector2 pivot{0.5f, 0.5f};
    float pixelsPerUnit = 100;
    Vector4 border;
    bool repeats = false;

    /// Also checks what the rasteriser would pass over in silence: unbalanced tags and elements that it can't draw.
    /// Throws `AssetException`.
    static SvgHeader parse(std::string_view svg, std::string_view file);
};

/// The rasteriser takes a gradient's plain fractions of its shape, such as `y2="1"`, for pixels; it gets percentages
/// right.
void spellGradientsInPercent(std::string& svg);

} // namespace kestrum
