/*
 * Works out where each character of a text goes in a box. Shaping finds glyphs and their advances
 * in ems, which hold for any size. Breaking applies a font size to a copy of them and splits it
 * into lines, and is repeated while a fitting size is sought. Placing then cuts off the excess if
 * asked to and gives lines their boxes and characters their pens, which the point and caret
 * queries read. So `shape` must come first, and `place` before any query.
 */
#include "platform/engine/text/text_layout.h"

#include <algorithm>

#include "platform/engine/text/font_face.h"

namespace kestrum {
namespace {

/// In ems. Capitals sit in the middle of it whatever the font's own metrics say, so that labels centre alike.
constexpr float lineHeight = 1.2f;
/// Keeps rounding from wrapping a text whose box was given its preferred width.
constexpr float widthSlack = 1.0001f;
// Each step halves the range: between 8 and 24 the result is within 16 / 128 = 0.125 of the limit.
constexpr int shrinkSteps = 7;
constexpr int spacesPerTab = 4;

bool isBlank(char32_t code) { return code == ' ' || code == '\t' || code == '\n'; }
/// After these a line may break, as in scripts that are written without spaces.
bool allowsBreak(char32_t code) { return isBlank(code) || code == 0x200B || (code >= 0x2E80 && code <= 0x9FFF); }

TextLayout::Char glyphFor(char32_t code, const Font& font, bool bold) {
    auto* face = &font.face(bold);
    if (code == '\t') return {.advance = face->glyph(' ').advance * spacesPerTab};
    if (code == ' ') return {.advance = face->glyph(' ').advance};
    // Takes no room but still yields an entry, as indexes here must match those of the text.
    if (code < ' ' || Font::isInvisible(code)) return {};
    if (face->glyph(code).index == 0) {
        // Where no face has it, the first fallback's box for a missing character shows that something is.
        auto* other = font.fallbackFor(code);
        if (!other && !font.fallbacks.empty()) other = &FontFace::named(font.fallbacks.front());
        if (other) face = other;
    }
    const auto glyph = face->glyph(code);
    return {face, glyph.index, glyph.advance};
}

} // namespace

void TextLayout::shape(const RichText& text, const Font& font, const TextSetting& setting) {
    text_ = &text;
    font_ = &font;
    shaped_.clear();
    for (const auto& styled : text.chars) {
        auto next =
            styled.sprite >= 0 ? Char{.advance = spriteSize} : glyphFor(styled.code, font, styled.bold || setting.bold);
        // Added after sprites, blanks and the last character too.
        next.advance += setting.letterSpacing;
        // Kerning needs a pair from one face and goes into the advance of the first. Blanks and
        // sprites have no face, so nothing is kerned across them.
        if (!shaped_.empty() && next.face && shaped_.back().face == next.face) {
            shaped_.back().advance += next.face->kerning(shaped_.back().glyph, next.glyph);
        }
        shaped_.push_back(next);
    }
}

void TextLayout::addLine(int begin, int end) {
    // A line without characters, as after a final line feed, takes the base size so that it keeps
    // its height.
    Line line{begin, end, 0, begin == end ? fontSize_ : 0};
    float pen = 0;
    for (int i = begin; i < end; ++i) {
        pen += chars_[i].width();
        // Blanks count only once something follows them on the line.
        if (!isBlank(codeAt(i))) line.width = pen;
        line.size = std::max(line.size, chars_[i].size);
    }
    lines_.push_back(line);
}

float TextLayout::heightOfLines(const TextSetting& setting) const {
    float height = 0;
    for (const auto& line : lines_)
        height += line.size * lineHeight * (&line == &lines_.back() ? 1 : setting.lineSpacing);
    return height;
}

TextLayout::Fit TextLayout::breakLines(const TextSetting& setting, float fontSize, float width) {
    fontSize_ = fontSize;
    // Starts from the shaped characters each time, since `cutOff` may have shortened the last
    // copy.
    chars_ = shaped_;
    lines_.clear();
    const int count = static_cast<int>(chars_.size());
    for (int i = 0; i < count; ++i) {
        const auto& styled = text_->chars[i];
        // Fixed sizes shrink along with the text: when 24 becomes 12, "+4" adds only 2.
        const float shrinking = setting.size > 0 ? fontSize / setting.size : 0;
        chars_[i].size = std::max(0.f, styled.relativeSize * fontSize + styled.extraSize * shrinking);
    }

    Fit fit;
    int begin = 0, lastBreak = 0;
    float pen = 0;
    for (int i = 0; i < count;) {
        pen += chars_[i].width();
        // A line takes at least one character however narrow the box, or the loop would not
        // advance. Blanks may hang over the edge.
        const bool overflows = setting.wrap && i > begin && pen > width * widthSlack && !isBlank(codeAt(i));
        if (!overflows && codeAt(i) != '\n') {
            if (allowsBreak(codeAt(i++))) lastBreak = i;
            continue;
        }
        fit.splitsWord |= overflows && lastBreak <= begin;
        // A line feed stays on the line it ends. An overflow goes back to the last break, or
        // splits the word if the line has none: when the d of "ab cd" overflows, the line is "ab "
        // and c is read again.
        i = !overflows ? i + 1 : lastBreak > begin ? lastBreak : i;
        addLine(std::exchange(begin, i), i);
        pen = 0;
    }
    // Added even when empty, so there is at least one line, which `front()`, `back()` and the
    // maximum below rely on.
    addLine(begin, count);
    fit.size = {std::ranges::max(lines_, {}, &Line::width).width, heightOfLines(setting)};
    return fit;
}

Vector2 TextLayout::measure(const TextSetting& setting, float width) {
    return breakLines(setting, setting.size, width).size;
}

float TextLayout::largestFittingSize(const TextSetting& setting, Vector2 room) {
    const auto fits = [&](float size) {
        const auto fit = breakLines(setting, size, room.x);
        return !fit.splitsWord && fit.size.x <= room.x * widthSlack && fit.size.y <= room.y * widthSlack;
    };
    if (setting.minSize <= 0 || setting.minSize >= setting.size || fits(setting.size)) return setting.size;
    // `low` is a size that fitted or the minimum itself, which is returned even if it is too
    // large.
    float low = setting.minSize, high = setting.size;
    for (int step = 0; step < shrinkSteps; ++step) {
        const float middle = (low + high) / 2;
        (fits(middle) ? low : high) = middle;
    }
    return low;
}

void TextLayout::cutOff(const TextSetting& setting, Vector2 room) {
    const auto tooLong = [&](const Line& line) { return line.width > room.x * widthSlack; };
    const size_t lineCount = lines_.size();
    const auto firstTooLong = std::ranges::find_if(lines_, tooLong);
    // The first line that is too long is kept for shortening, and all after it go.
    if (firstTooLong != lines_.end()) lines_.erase(firstTooLong + 1, lines_.end());
    while (lines_.size() > 1 && heightOfLines(setting) > room.y * widthSlack) lines_.pop_back();
    auto& last = lines_.back();
    // Nothing was lost, or the last line has no character to give up for the dots.
    if ((lines_.size() == lineCount && !tooLong(last)) || last.begin == last.end) return;

    auto dots = glyphFor(U'…', *font_, setting.bold);
    dots.size = last.size;
    int end = last.begin;
    last.width = dots.width();
    // The dots take the place of a character, so one at least must go.
    while (end < last.end - 1 && last.width + chars_[end].width() <= room.x) last.width += chars_[end++].width();
    // At least one character went, so the index of the dots still exists in the text.
    chars_.resize(end);
    chars_.push_back(dots);
    last.end = end + 1;
}

void TextLayout::placeLines(const TextSetting& setting, Rect box) {
    const auto fraction = fractionOf(setting.align);
    const float capHeight = font_->face(setting.bold).capHeight();
    // With y pointing up, a fraction of 1 puts the text at the top. At 0.5, a text 40 high in a
    // box of 100 starts 30 below the top.
    float top = box.yMax() - (box.height - heightOfLines(setting)) * (1 - fraction.y);
    for (int index = 0; auto& line : lines_) {
        const float height = line.size * lineHeight;
        line.box = {box.x + (box.width - line.width) * fraction.x, top - height, line.width, height};
        // At size 10 with capitals 7 high, the line is 12 high and the baseline 9.5 below its top,
        // which leaves 2.5 above and below the capitals.
        Vector2 pen(line.box.x, top - (height + capHeight * line.size) / 2);
        for (int i = line.begin; i < line.end; ++i) {
            chars_[i].pen = pen;
            chars_[i].line = index;
            pen.x += chars_[i].width();
        }
        top -= height * setting.lineSpacing;
        ++index;
    }
}

void TextLayout::place(const TextSetting& setting, Rect box) {
    // Breaks once more, because the search may have ended on a size that did not fit.
    breakLines(setting, largestFittingSize(setting, box.size()), box.width);
    if (setting.ellipsis) cutOff(setting, box.size());
    placeLines(setting, box);
}

int TextLayout::charAt(Vector2 point) const {
    for (int index = 0; const auto& placed : chars_) {
        // The line's full height counts, not just the glyph's.
        const auto line = lines_[placed.line].box;
        if (Rect(placed.pen.x, line.y, placed.width(), line.height).contains(point)) return index;
        ++index;
    }
    return -1;
}

int TextLayout::caretAt(Vector2 point) const {
    const auto* line = &lines_.front();
    while (line != &lines_.back() && point.y < line->box.yMin()) ++line;
    // The gap after the last character of a broken line already belongs to the next.
    const int last = line == &lines_.back() ? line->end : line->end - 1;
    // Passes each character whose middle lies left of the point.
    int index = line->begin;
    while (index < last && point.x > chars_[index].pen.x + chars_[index].width() / 2) ++index;
    return index;
}

Rect TextLayout::caretBox(int index) const {
    const bool atEnd = index >= static_cast<int>(chars_.size());
    const auto& line = atEnd ? lines_.back() : lines_[chars_[index].line];
    // An empty last line has no character to stand behind, so the caret takes the line's aligned
    // start.
    const float endOfText = line.begin == line.end ? line.box.x : chars_.back().pen.x + chars_.back().width();
    return {atEnd ? endOfText : chars_[index].pen.x, line.box.y, 0, line.box.height};
}

} // namespace kestrum
