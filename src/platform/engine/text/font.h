#pragma once

#include "core/math/color.h"
#include "platform/engine/content/asset.h"

namespace kestrum {

class FontFace;
class Sprite;

/// A typeface with its bold cut, the fallback for characters they lack, and the pictures of `<sprite=N>`.
class Font final : public Asset {
public:
    /// Names for `FontFace::named`.
    std::string regular = "Quicksand-Medium.ttf", bold = "Quicksand-Bold.ttf";
    std::string fallback = "DejaVuSans.ttf";
    std::vector<Handle<Sprite>> sprites;
    QEL_FIELDS(regular, bold, fallback, sprites)

    /// The asset fonts/default, or without one a font with the values above.
    static Font& standard();

    FontFace& face(bool isBold) const;
    FontFace& fallbackFace() const;
    /// Opens the files, so that a wrong name is reported at its line.
    void afterRead();

private:
    mutable FontFace* faces_[3] = {};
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
