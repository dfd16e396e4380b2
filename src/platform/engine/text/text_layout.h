#pragma once

#include <span>

#include "platform/engine/text/font.h"
#include "platform/engine/text/rich_text.h"
#include "platform/engine/ui/layout/rect_transform.h"

namespace kestrum {

/// How a text is set in a box. Lengths are local units.
struct TextSetting {
    float size = 24;
    /// Above 0, the text shrinks as far as this to fit the box.
    float minSize = 0;
    Alignment align = Alignment::Center;
    bool wrap = true;
    /// What does not fit is cut off and marked with "…".
    bool ellipsis = false;
    bool bold = false;
    /// A factor.
    float lineSpacing = 1;
    /// Ems.
    float letterSpacing = 0;

    bool operator==(const TextSetting&) const = default;
};

/// Where the characters of a text go.
class TextLayout {
public:
    struct Char {
        /// Null for what draws no glyph.
        FontFace* face = nullptr;
        unsigned glyph = 0;
        /// Ems.
        float advance = 0;
        float size = 0;
        /// On the baseline.
        Vector2 pen;
        int line = 0;

        float width() const { return advance * size; }
    };
    struct Line {
        /// Its characters; the space or line feed that ends it is among them.
        int begin = 0, end = 0;
        /// Without trailing spaces.
        float width = 0;
        /// The largest font size in it.
        float size = 0;
        Rect box;
    };

    /// The side of an inline sprite, in ems.
    static constexpr float spriteSize = 1.1f;

    /// Looks up the glyphs; needed once for each text and font. `text` must outlive the calls below.
    void shape(const RichText& text, const Font& font, const TextSetting& setting);
    /// The size that the text takes at the setting's own font size when lines may be `width` long.
    Vector2 measure(const TextSetting& setting, float width);
    void place(const TextSetting& setting, Rect box);

    /// One for each character of the text, unless an ellipsis cut it short.
    std::span<const Char> chars() const { return chars_; }
    std::span<const Line> lines() const { return lines_; }
    /// The size in use, after shrinking.
    float fontSize() const { return fontSize_; }

    /// The character whose box holds the point, or -1.
    int charAt(Vector2 point) const;
    /// The gap between characters that is nearest to the point, in 0..count.
    int caretAt(Vector2 point) const;
    /// A line-high rectangle of no width before that character.
    Rect caretBox(int index) const;

private:
    struct Fit {
        Vector2 size;
        bool splitsWord = false;
    };

    Fit breakLines(const TextSetting& setting, float fontSize, float width);
    void addLine(int begin, int end);
    float largestFittingSize(const TextSetting& setting, Vector2 room);
    void cutOff(const TextSetting& setting, Vector2 room);
    void placeLines(const TextSetting& setting, Rect box);
    float heightOfLines(const TextSetting& setting) const;
    char32_t codeAt(int index) const { return text_->chars[index].code; }

    const RichText* text_ = nullptr;
    const Font* font_ = nullptr;
    std::vector<Char> shaped_, chars_;
    std::vector<Line> lines_;
    float fontSize_ = 0;
};

} // namespace kestrum
