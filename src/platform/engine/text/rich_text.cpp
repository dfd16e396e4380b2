/*
 * Turns marked-up text into a list of styled characters. A parser walks the input once from the
 * front, and each character it adds is a copy of the style current at that moment. An opening tag
 * saves that style on a stack before changing it, and a closing tag puts back only the fields that
 * its own kind governs, so tags may overlap. What does not read as a tag goes out as plain
 * characters, starting with its "<".
 */
#include "platform/engine/text/rich_text.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "core/text/utf8.h"

namespace kestrum {
namespace {

// Matched exactly, while the opening tag is found in either case.
constexpr std::string_view literalEnd = "</noparse>";
/// Bounds the search for a tag's end, so that a text full of "<" stays cheap.
constexpr size_t maxTagLength = 1024;
/// In units or per cent.
constexpr float maxSize = 2000;
// Gives an inline sprite an index in `chars`, like a letter.
constexpr char32_t objectReplacement = 0xFFFC;

// The order must match `styleNames`, as positions there are cast to this type. `StyleCount`
// doubles as "no such tag".
enum Style { Bold, Italic, Tint, Size, Gradient, Link, StyleCount };
constexpr std::array<std::string_view, StyleCount> styleNames{"b", "i", "color", "size", "gradient", "link"};

bool isNamed(std::string_view text, std::string_view lowerCaseName) {
    // Only `text` is folded, and only its ASCII letters.
    return std::ranges::equal(text, lowerCaseName, {}, [](char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; });
}

template <class Number>
bool readNumber(std::string_view text, Number& number) {
    // The number must fill the whole text: "24px" fails, and so does an empty value.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc() && end == text.data() + text.size();
}

std::string_view unquoted(std::string_view text) {
    // Two characters at least, or a lone quote would count as both ends.
    const bool quoted = text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text[0];
    return quoted ? text.substr(1, text.size() - 2) : text;
}

bool readSize(std::string_view value, StyledChar& style) {
    const bool isPercent = value.ends_with('%');
    const bool isOffset = value.starts_with('+') || value.starts_with('-');
    // The flags serve as counts of 0 or 1. A plus has to go because `from_chars` takes none; a
    // minus stays as the sign.
    value.remove_suffix(isPercent);
    value.remove_prefix(value.starts_with('+'));
    float number = 0;
    // Written as a negation so that NaN, which `from_chars` can read, fails too.
    if (!readNumber(value, number) || !(std::abs(number) <= maxSize)) return false;
    // "50%" gives 0.5 and 0, "+4" gives 1 and 4, "24" gives 0 and 24.
    style.relativeSize = isPercent ? number / 100 : isOffset ? 1 : 0;
    style.extraSize = isPercent ? 0 : number;
    return true;
}

int appendName(std::vector<std::string>& names, std::string_view name) {
    names.emplace_back(name);
    return static_cast<int>(names.size()) - 1;
}

class Parser {
public:
    // The stack outlives each parser and may still hold tags that an earlier text left open.
    Parser(RichText& result, std::string_view text) : result_(result), rest_(text) { openTags().clear(); }

    void run(bool readTags) {
        while (!rest_.empty()) {
            // A failed `takeTag` consumes nothing, so the "<" is added here and reading goes on
            // right behind it. In "< b <b>x" the first try fails on " b <b", and the real tag is
            // still found.
            if (!(readTags && rest_.front() == '<' && takeTag())) add(utf8::takeCodePoint(rest_));
        }
    }

private:
    struct OpenTag {
        Style style;
        StyledChar before;
    };
    /// Shared, so that a label that changes every frame allocates nothing.
    static std::vector<OpenTag>& openTags() {
        // Never destroyed, so it can be used however late in the program's exit.
        static auto& instance = *new std::vector<OpenTag>;
        return instance;
    }

    void add(char32_t code) {
        // Dropping these makes "\r\n" a single line break.
        if (code != '\r') result_.chars.emplace_back(current_).code = code;
    }

    bool takeTag() {
        const size_t end = rest_.substr(0, maxTagLength).find('>');
        if (end == rest_.npos) return false;
        const auto tag = rest_.substr(1, end - 1);
        if (isNamed(tag, "noparse")) {
            rest_.remove_prefix(end + 1);
            takeLiteral();
            return true;
        }
        // The input advances only after success, since a refused tag must be shown whole.
        if (!(tag.starts_with('/') ? close(tag.substr(1)) : open(tag))) return false;
        rest_.remove_prefix(end + 1);
        return true;
    }

    void takeLiteral() {
        while (!rest_.empty() && !rest_.starts_with(literalEnd)) add(utf8::takeCodePoint(rest_));
        // Without an end tag the literal runs to the end of the text, and nothing is left to
        // remove.
        rest_.remove_prefix(std::min(rest_.size(), literalEnd.size()));
    }

    static Style styleNamed(std::string_view name) {
        const auto found = std::ranges::find_if(styleNames, [&](auto known) { return isNamed(name, known); });
        return static_cast<Style>(found - styleNames.begin());
    }

    bool open(std::string_view tag) {
        const size_t equals = tag.find('=');
        const auto name = tag.substr(0, equals);
        const auto value = equals == tag.npos ? std::string_view() : unquoted(tag.substr(equals + 1));
        if (isNamed(name, "br")) {
            add('\n');
            return true;
        }
        // A bad number falls through to the styles, where "sprite" is unknown, so the tag is shown
        // as written.
        if (int sprite = 0; isNamed(name, "sprite") && readNumber(value, sprite) && sprite >= 0) {
            add(objectReplacement);
            result_.chars.back().sprite = sprite;
            return true;
        }
        // Copied before `apply` changes the style, and pushed only if the value was accepted.
        const OpenTag opened{styleNamed(name), current_};
        if (!apply(opened.style, value)) return false;
        openTags().push_back(opened);
        return true;
    }

    bool apply(Style style, std::string_view value) {
        switch (style) {
            case Bold: current_.bold = true; return true;
            case Italic: current_.italic = true; return true;
            case Tint: return applyColor(value);
            case Size: return readSize(value, current_);
            case Gradient: current_.gradient = appendName(result_.gradients, value); return true;
            case Link: current_.link = appendName(result_.links, value); return true;
            default: return false;
        }
    }

    bool applyColor(std::string_view value) {
        Color color;
        if (!tryParseHtmlColor(value, color)) return false;
        current_.color = color;
        current_.hasColor = true;
        return true;
    }

    // Closes the innermost open tag of that kind, wherever it is in the stack: in
    // "<b><i>x</b>y</i>" the y stays italic. A known closing tag with nothing to close is
    // swallowed.
    bool close(std::string_view name) {
        const auto style = styleNamed(name);
        auto& open = openTags();
        const auto last = std::ranges::find(open.rbegin(), open.rend(), style, &OpenTag::style);
        if (last != open.rend()) {
            restore(style, last->before);
            // `base()` points one past the element of a reverse iterator, hence the step first.
            open.erase(std::next(last).base());
        }
        return style != StyleCount;
    }

    // `before` holds every style as it was at the opening, so copying all of it would undo other
    // tags opened since.
    void restore(Style style, const StyledChar& before) {
        switch (style) {
            case Bold: current_.bold = before.bold; break;
            case Italic: current_.italic = before.italic; break;
            case Tint:
                current_.color = before.color;
                current_.hasColor = before.hasColor;
                break;
            case Size:
                current_.relativeSize = before.relativeSize;
                current_.extraSize = before.extraSize;
                break;
            case Gradient: current_.gradient = before.gradient; break;
            default: current_.link = before.link;
        }
    }

    RichText& result_;
    std::string_view rest_;
    StyledChar current_;
};

} // namespace

void RichText::parse(std::string_view text, bool readTags) {
    chars.clear();
    gradients.clear();
    links.clear();
    Parser(*this, text).run(readTags);
}

std::string RichText::literal(std::string_view text) {
    std::string markup;
    for (const char c : text) {
        if (c == '<') {
            // Each "<" is wrapped on its own, so an end tag within `text` cannot end the literal
            // early: its "<" is wrapped as well.
            markup.append("<noparse><").append(literalEnd);
        } else {
            markup += c;
        }
    }
    return markup;
}

} // namespace kestrum
