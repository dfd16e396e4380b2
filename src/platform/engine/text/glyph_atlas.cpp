#include "platform/engine/text/glyph_atlas.h"

#include <map>

#include "platform/engine/render/assets/texture.h"
#include "platform/engine/text/font_face.h"

namespace kestrum {
namespace {

struct Page {
    Handle<Texture> texture;
    std::map<std::pair<const FontFace*, unsigned>, GlyphAtlas::Glyph> glyphs;
    /// The next free place, and the top of the tallest glyph so far.
    int x = 0, y = 0, top = 0;
};

Page& page() {
    static auto& instance = *new Page;
    return instance;
}

void startOver(int side) {
    destroy(page().texture);
    // Only drawn: each glyph waits for the device as a piece and is then let go. Its distance fields are black of the
    // alpha, so the device holds them as a byte a pixel.
    page() = {create<Texture>(side, side, TextureFormat::Alpha8)};
    page().texture->keepPixelsOnDeviceOnly();
}

/// Moves the cursor to where the field fits.
void makeRoom(const DistanceField& field) {
    auto& atlas = page();
    const int side = atlas.texture->width();
    if (atlas.x + field.width > side) {
        atlas.x = 0;
        atlas.y = atlas.top;
    }
    if (atlas.y + field.height > side) startOver(std::min(side * 2, Bitmap::maxSide));
}

GlyphAtlas::Glyph add(const DistanceField& field) {
    if (field.pixels.empty()) return {};
    makeRoom(field);
    auto& atlas = page();
    Bitmap picture(field.width, field.height);
    for (size_t i = 0; i < field.pixels.size(); ++i) picture.pixels[i].a = field.pixels[i];
    atlas.texture->paste(picture, atlas.x, atlas.y);

    const auto side = static_cast<float>(atlas.texture->width());
    const Rect uv(Vector2(atlas.x, atlas.y) / side, Vector2(field.width, field.height) / side);
    atlas.x += field.width;
    atlas.top = std::max(atlas.top, atlas.y + field.height);
    return {field.bounds, uv};
}

} // namespace

GlyphAtlas::Glyph GlyphAtlas::find(FontFace& face, unsigned glyph) {
    texture();
    const auto known = page().glyphs.find({&face, glyph});
    if (known != page().glyphs.end()) return known->second;
    const auto added = add(face.field(glyph));
    return page().glyphs[{&face, glyph}] = added;
}

void GlyphAtlas::clear() {
    if (page().texture) startOver(firstSide);
}

Handle<Texture> GlyphAtlas::texture() {
    if (!page().texture) startOver(firstSide);
    return page().texture;
}

} // namespace kestrum
