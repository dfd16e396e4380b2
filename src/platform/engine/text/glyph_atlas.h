#pragma once

#include "core/math/rect.h"
#include "platform/engine/scene/handle.h"

namespace kestrum {

class FontFace;
class Texture;

/// The one texture that holds the distance fields of all glyphs in use. When it is full it starts over as a new and,
/// if possible, larger texture; the old one lasts until the end of the frame.
namespace GlyphAtlas {

struct Glyph {
    /// In ems from the pen; empty for a glyph with no picture.
    Rect bounds;
    Rect uv;
};

/// The side of the first texture, in pixels.
constexpr int firstSide = 1024;

Glyph find(FontFace& face, unsigned glyph);
Handle<Texture> texture();
/// Starts over at the first size; texts find their glyphs again as when it is full.
void clear();

} // namespace GlyphAtlas
} // namespace kestrum
