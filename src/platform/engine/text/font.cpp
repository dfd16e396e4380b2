#include "platform/engine/text/font.h"

#include <algorithm>

#include "platform/engine/content/resources.h"
#include "platform/engine/text/font_face.h"

namespace kestrum {
namespace {

FontFace& cached(FontFace*& slot, const std::string& file) { return slot ? *slot : *(slot = &FontFace::named(file)); }

} // namespace

Font& Font::standard() {
    static Handle<Font> font;
    if (!font) font = Resources::load<Font>("fonts/default");
    if (!font) font = create<Font>();
    return *font;
}

FontFace& Font::face(bool isBold) const { return cached(faces_[isBold], isBold ? bold : regular); }
FontFace& Font::fallbackFace() const { return cached(faces_[2], fallback); }

void Font::afterRead() {
    std::ranges::fill(faces_, nullptr);
    face(false);
    face(true);
}

Handle<TextGradient> TextGradient::named(std::string_view name) {
    // The name comes from a text, which must not reach other files.
    if (name.empty() || name.find_first_of("/.\\") != name.npos) return nullptr;
    return Resources::load<TextGradient>("fonts/gradients/" + std::string(name));
}

} // namespace kestrum
