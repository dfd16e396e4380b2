/*
 * Opens a font's faces on first use and keeps plain pointers to them, which stay valid because
 * FontFace::named never frees a face.
 */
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

bool Font::isInvisible(char32_t code) {
    return (code >= 0x200B && code <= 0x200D) || (code >= 0xFE00 && code <= 0xFE0F) ||
           (code >= 0xE0100 && code <= 0xE01EF);
}

FontFace& Font::face(bool isBold) const { return cached(faces_[isBold], isBold ? bold : regular); }

FontFace* Font::fallbackFor(char32_t code) const {
    // One slot for each fallback. A face opens only when the search reaches it, so a character
    // found early leaves the later files unopened.
    fallbackFaces_.resize(fallbacks.size(), nullptr);
    for (size_t i = 0; i < fallbacks.size(); ++i) {
        auto& face = cached(fallbackFaces_[i], fallbacks[i]);
        if (face.glyph(code).index != 0) return &face;
    }
    return nullptr;
}

bool Font::draws(char32_t code) const {
    // Spaces and invisible characters pass without a glyph; the codes below a space, such as a
    // newline, are refused before a face is asked.
    if (code == ' ' || isInvisible(code)) return true;
    if (code < ' ') return false;
    return face(false).glyph(code).index != 0 || fallbackFor(code) != nullptr;
}

void Font::afterRead() {
    // The names may have changed, and a filled slot would keep its old face. Fallbacks open again
    // only when needed.
    std::ranges::fill(faces_, nullptr);
    fallbackFaces_.clear();
    face(false);
    face(true);
}

Handle<TextGradient> TextGradient::named(std::string_view name) {
    // The name comes from a text, which must not reach other files.
    if (name.empty() || name.find_first_of("/.\\") != name.npos) return nullptr;
    return Resources::load<TextGradient>("fonts/gradients/" + std::string(name));
}

} // namespace kestrum
