/*
 * Checks an SVG text and reads its root tag's attributes into a header, without building a tree.
 * `parse` makes one `Scanner`, whose `checkElements` walks every tag and hands back the root, and
 * then picks numbers and words out of that root alone. The pieces passed around are views into the
 * caller's text, which is how an error finds its line, so that text must stay put meanwhile. The
 * gradient rewrite edits a string in place and shares only the attribute lookup.
 */
#include "platform/engine/render/assets/svg_header.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "core/fields/asset_node.h"
#include "platform/engine/render/assets/bitmap.h"

namespace kestrum {
namespace {

// Names are compared whole and with case, so a prefixed one such as `svg:path` is refused.
constexpr std::string_view drawableElements[] = {"svg",     "g",     "path",           "rect",           "circle",
                                                 "ellipse", "line",  "polyline",       "polygon",        "defs",
                                                 "stop",    "title", "linearGradient", "radialGradient", "desc"};

class Scanner {
public:
    Scanner(std::string_view svg, std::string_view file) : svg_(svg), file_(file) {}

    /// Answers the root tag.
    std::string_view checkElements() const {
        std::string_view root;
        std::vector<std::string_view> open;
        // Each round resumes at the end of the last tag or comment, so a `<` inside a comment is
        // never taken for a tag. `<g/>` has length 3 and yields the tag `g/`.
        for (size_t start = svg_.find('<'); start != svg_.npos; start = svg_.find('<', start)) {
            const auto rest = svg_.substr(start);
            const size_t length = rest.find(rest.starts_with("<!--") ? "-->" : ">");
            if (length == rest.npos) failAt(rest, "this tag never ends");
            const auto tag = rest.substr(1, length - 1);
            start += length;
            if (tag.starts_with('!') || tag.starts_with('?')) continue;
            if (root.empty()) root = tag;
            checkTag(tag, open);
        }
        if (!open.empty()) failAt(open.back(), format("<{0}> is never closed", open.back()));
        // A prefix is enough: `checkTag` has let only listed names through, and just one of them
        // begins with `svg`. Empty text ends up here too.
        if (!root.starts_with("svg")) failAt(svg_, "expected an <svg> element");
        return root;
    }

    /// Fills `targets` from the attribute's numbers, or all of them from a single one; false when it is absent.
    bool readNumbers(std::string_view tag, std::string_view name, std::initializer_list<float*> targets) const {
        const auto text = attribute(tag, name);
        if (text.empty()) return false;
        std::vector<float> numbers;
        // Letters of `px` are skipped only after a number: `64px` reads as 64, while `100%` and
        // `12pt` throw.
        for (size_t at = text.find_first_not_of(" ,"); at != text.npos; at = text.find_first_not_of(" ,px", at)) {
            const auto [end, error] =
                std::from_chars(text.data() + at, text.data() + text.size(), numbers.emplace_back());
            if (error != std::errc()) failAt(text, format("{0}: expected numbers", name));
            at = end - text.data();
        }
        // One number serves all targets, so a border of `8` means 8 on each side.
        if (numbers.size() == 1) numbers.resize(targets.size(), numbers.front());
        if (numbers.size() != targets.size()) failAt(text, format("{0}: expected {1} numbers", name, targets.size()));
        // Nothing is written before all checks have passed, and an absent attribute leaves the
        // targets at their defaults.
        for (size_t i = 0; i < numbers.size(); ++i) *targets.begin()[i] = numbers[i];
        return true;
    }

    static std::string_view attribute(std::string_view tag, std::string_view name) {
        for (size_t at = tag.find(name, 1); at != tag.npos; at = tag.find(name, at + 1)) {
            const auto rest = tag.substr(at + name.size());
            // The character before must be a blank, so that `width` isn't found inside
            // `stroke-width`. No blanks may surround the `=`.
            if (tag[at - 1] > ' ' || rest.size() < 3 || rest[0] != '=') continue;
            return rest.substr(2, rest.find(rest[1], 2) - 2);
        }
        return {};
    }

    // `place` must be a view into `svg_`, since the line number comes from counting the newlines
    // between the two.
    [[noreturn]] void failAt(std::string_view place, std::string_view problem) const {
        fail<AssetException>("{0}:{1}: {2}", file_, 1 + std::count(svg_.data(), place.data(), '\n'), problem);
    }

private:
    void checkTag(std::string_view tag, std::vector<std::string_view>& open) const {
        const bool closes = tag.starts_with('/');
        // The search starts at 1 to step over a closing tag's slash: `/g` gives `g`, and `path/`
        // gives `path`.
        const auto name = tag.substr(closes, tag.find_first_of(" \t\r\n/", 1) - closes);
        if (closes) {
            if (open.empty() || open.back() != name) failAt(tag, format("</{0}> closes nothing", name));
            return open.pop_back();
        }
        if (std::ranges::count(drawableElements, name) == 0) failAt(tag, format("<{0}> can't be drawn", name));
        if (!tag.ends_with('/')) open.push_back(name);
    }

    std::string_view svg_, file_;
};

} // namespace

SvgHeader SvgHeader::parse(std::string_view svg, std::string_view file) {
    const Scanner scanner(svg, file);
    const auto root = scanner.checkElements();
    SvgHeader header;
    auto& [size, pivot, pixelsPerUnit, border, repeats] = header;
    Vector2 viewOrigin;
    scanner.readNumbers(root, "viewBox", {&viewOrigin.x, &viewOrigin.y, &size.x, &size.y});
    // Kept before width and height replace it, because the pivot is measured in viewBox units.
    const auto viewSize = size;
    scanner.readNumbers(root, "width", {&size.x});
    scanner.readNumbers(root, "height", {&size.y});
    // Written as a negated test so that a NaN, which `from_chars` accepts, fails as well.
    if (!(size.x >= 1 && size.y >= 1 && std::max(size.x, size.y) <= Bitmap::maxSide)) {
        scanner.failAt(root,
                       format("the picture needs a width and height, or a viewBox, of 1 to {0}", Bitmap::maxSide));
    }
    if (Scanner::attribute(root, "data-pivot") == "origin") {
        // SVG's y runs down and the pivot's runs up. A viewBox of `-16 -8 64 32` gives the
        // fraction (0.25, 0.25) and the pivot (0.25, 0.75).
        const auto fraction = -viewOrigin / (viewSize == Vector2::zero ? size : viewSize);
        pivot = {fraction.x, 1 - fraction.y};
    } else {
        scanner.readNumbers(root, "data-pivot", {&pivot.x, &pivot.y});
    }
    scanner.readNumbers(root, "data-pixels-per-unit", {&pixelsPerUnit});
    scanner.readNumbers(root, "data-border", {&border.x, &border.y, &border.z, &border.w});
    repeats = Scanner::attribute(root, "data-wrap") == "repeat";
    return header;
}

void spellGradientsInPercent(std::string& svg) {
    constexpr std::string_view marker = "Gradient ";
    for (size_t start = svg.find(marker); start != svg.npos; start = svg.find(marker, start + 1)) {
        for (const char* name : {"x1", "y1", "x2", "y2", "cx", "cy", "fx", "fy", "r"}) {
            // Taken afresh for each name, since a replacement may move the string's storage and
            // leave older views dangling.
            const auto tag = std::string_view(svg).substr(start, svg.find('>', start) - start);
            const auto text = Scanner::attribute(tag, name);
            if (text.empty() || Scanner::attribute(tag, "gradientUnits") == "userSpaceOnUse") continue;
            float fraction = 0;
            // Text that isn't a number to its end is left alone, so `50%` stays and a second run
            // changes nothing; `1` becomes 100 percent.
            if (std::from_chars(text.begin(), text.end(), fraction).ptr != text.end()) continue;
            svg.replace(text.data() - svg.data(), text.size(), format("{0:F3}%", fraction * 100));
        }
    }
}

} // namespace kestrum
