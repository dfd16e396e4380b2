#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/math/color.h"
#include "platform/engine/base.h"

namespace kestrum {

/// A character with the styles of the tags around it.
struct StyledChar {
    char32_t code = 0;
    /// Its size is this fraction of the label's font size, plus `extraSize` units.
    float relativeSize = 1, extraSize = 0;
    Color32 color;
    bool hasColor = false, bold = false, italic = false;
    /// Indexes into the font's sprites and the text's gradients and links; -1 for none.
    int sprite = -1, gradient = -1, link = -1;
};

/// A text with its markup resolved. The tags are `<b>`, `<i>`, `<color=#RRGGBB>`, `<size=24>`, `<size=50%>`,
/// `<size=+4>`, `<gradient="name">`, `<link="id">`, `<noparse>`, `<sprite=N>` and `<br>`. They may stay open, and what
/// is no such tag is shown as written.
struct RichText {
    std::vector<StyledChar> chars;
    std::vector<std::string> gradients, links;

    /// Replaces the contents, keeping the memory.
    void parse(std::string_view text, bool readTags = true);

    /// Markup that shows `text` exactly, whatever it holds. Anything a player typed goes through here.
    static std::string literal(std::string_view text);
};

} // namespace kestrum
