#pragma once

#include "core/math/color.h"
#include "platform/engine/content/asset.h"

namespace kestrum {

class FontFace;
class Sprite;

/// A typeface with its bold cut, the fallbacks for characters they lack, and the pictures of `<sprite=N>`.
class Font final : public Asset {
public:
    /// Names for `FontFace::named`.
    std::string regular = "Quicksand-Medium.ttf", bold = "Quicksand-Bold.ttf";
    /// Asked in turn for a character that the face lacks: letters of other scripts, then symbols and emoji, which
    /// draw in the text's colour like any letter.
    std::vector<std::string> fallbacks{"DejaVuSans.ttf", "Symbola_hint.ttf"};
    std::vector<Handle<Sprite>> sprites;
    QEL_FIELDS(regular, bold, fallbacks, sprites)

    /// The asset fonts/default, or without one a font with the values above.
    static Font& standard();
    /// Characters that take no room and draw nothing: joiners and the variation selectors that follow emoji.
    static bool isInvisible(char32_t code);

    FontFace& face(bool isBold) const;
    /// The first fallback that has the character, or null when none has it.
    FontFace* fallbackFor(char32_t code) const;
    /// Whether a text in this font can show the character: a face or a fallback has it, or it is invisible.
    bool draws(char32_t code) const;
    /// Opens the files, so that a wrong name is reported at its line.
    void afterRead();

private:
    mutable FontFace* faces_[2] = {};
    mutable std::vector<FontFace*> fallbackFaces_;
};

/// Colours each letter from top to bottom. `<gradient="name">` means the asset fonts/gradients/name.
class TextGradient final : public Asset {
public:
    Color top = Color::white, bottom = Color::white;
    QEL_FIELDS(top, bottom)

    /// Null when there is none.
    static Handle<TextGradient> named(std::string_view name);
};

} // namespace kestrum
