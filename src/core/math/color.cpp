/*
 * Parses colour text, prints colours and blends byte colours. Both `#` digits and names end in
 * `tryParseHex`, since a name is first looked up as a hex string. That function gathers bytes and
 * converts them to `Color` at the end.
 */
#include "core/math/color.h"

#include <algorithm>
#include <charconv>

#include "core/text/format.h"

namespace qel::lib {
namespace {

// These differ from the constants of `Color`: "green" is 0, 128, 0 here, while `Color::green` has
// a full green channel.
constexpr std::pair<std::string_view, std::string_view> namedColors[] = {
    {"aqua", "#0ff"},      {"black", "#000"},     {"blue", "#00f"},        {"brown", "#a52a2a"},
    {"clear", "#0000"},    {"cyan", "#0ff"},      {"darkblue", "#0000a0"}, {"fuchsia", "#f0f"},
    {"gray", "#808080"},   {"green", "#008000"},  {"grey", "#808080"},     {"lightblue", "#add8e6"},
    {"lime", "#0f0"},      {"magenta", "#f0f"},   {"maroon", "#800000"},   {"navy", "#000080"},
    {"olive", "#808000"},  {"orange", "#ffa500"}, {"purple", "#800080"},   {"red", "#f00"},
    {"silver", "#c0c0c0"}, {"teal", "#008080"},   {"white", "#fff"},       {"yellow", "#ff0"}};

bool tryParseHex(std::string_view digits, Color& color) {
    const size_t count = digits.size();
    if (count != 3 && count != 4 && count != 6 && count != 8) return false;
    const size_t width = count <= 4 ? 1 : 2;
    // Three or six digits leave the alpha at 255.
    uint8_t channels[] = {0, 0, 0, 255};
    for (size_t i = 0; i < count / width; ++i) {
        const char* first = digits.data() + i * width;
        // Parsing must consume the full width, so "1g" fails although its first digit is valid.
        if (std::from_chars(first, first + width, channels[i], 16).ptr != first + width) return false;
        // Doubles the digit: f is 15, and 15 * 17 = 255, the same as "ff".
        if (width == 1) channels[i] *= 17;
    }
    color = Color32(channels[0], channels[1], channels[2], channels[3]);
    return true;
}

} // namespace

std::string Color::ToString() const { return format("RGBA({0:F3}, {1:F3}, {2:F3}, {3:F3})", r, g, b, a); }

Color32 Color32::lerp(Color32 from, Color32 to, float t) {
    // NaN fails the comparison and becomes 0 too.
    t = t > 0 ? t : 0;
    const auto mix = [t](uint8_t x, uint8_t y) { return static_cast<uint8_t>(math::lerp(x, y, t)); };
    return {mix(from.r, to.r), mix(from.g, to.g), mix(from.b, to.b), mix(from.a, to.a)};
}

// The unary plus promotes each byte to int, so it is formatted as a number and not as a character.
std::string Color32::ToString() const { return format("RGBA({0}, {1}, {2}, {3})", +r, +g, +b, +a); }

bool tryParseHtmlColor(std::string_view text, Color& color) {
    if (text.starts_with('#')) return tryParseHex(text.substr(1), color);
    // Setting bit 0x20 lowers an ASCII capital: 'R' (0x52) becomes 'r' (0x72).
    const auto sameLetter = [](char given, char lower) { return (given | 0x20) == lower; };
    for (const auto& [name, hex] : namedColors) {
        if (std::ranges::equal(text, name, sameLetter)) return tryParseHex(hex.substr(1), color);
    }
    return false;
}

} // namespace qel::lib
