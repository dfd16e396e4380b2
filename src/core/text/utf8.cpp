/*
 * Converts between UTF-8, code points and UTF-16, and compares and trims UTF-8 text. Reading goes
 * through `takeCodePoint`, which shortens the caller's view by at least one byte, so loops that
 * run until the view is empty do end. Writing goes through `encodeTo`, which replaces whatever is
 * no valid character. `encode` copies bytes unchecked.
 */
#include "core/text/utf8.h"

namespace qel::lib::utf8 {
namespace {

constexpr char32_t firstHighSurrogate = 0xD800;
constexpr char32_t firstLowSurrogate = 0xDC00;
constexpr char32_t surrogatesEnd = 0xE000;
constexpr char32_t firstSupplementary = 0x10000;
constexpr char32_t lastCodePoint = 0x10FFFF;

std::uint8_t takeByte(std::string_view& text) {
    const auto byte = static_cast<std::uint8_t>(text.front());
    text.remove_prefix(1);
    return byte;
}

} // namespace

char32_t takeCodePoint(std::string_view& text) {
    const std::uint8_t lead = takeByte(text);
    if (lead < 0x80) return lead;
    // These cannot start a character: continuation bytes, the overlong leads 0xC0 and 0xC1, and
    // leads beyond U+10FFFF. Only this byte is taken.
    if (lead < 0xC2 || lead > 0xF4) return replacementCharacter;
    const int following = lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
    // The range of the second byte rules out overlong forms, surrogates and values beyond the last code point.
    std::uint8_t low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    std::uint8_t high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    // The mask leaves 5, 4 or 3 payload bits. E2 82 AC starts with 2, then grows to 0x82 and
    // 0x20AC.
    char32_t codePoint = lead & (0x3F >> following);
    for (int i = 0; i < following; ++i) {
        const auto next = static_cast<std::uint8_t>(text.empty() ? 0 : text.front());
        if (next < low || next > high) return replacementCharacter;
        codePoint = codePoint << 6 | (takeByte(text) & 0x3F);
        low = 0x80;
        high = 0xBF;
    }
    return codePoint;
}

std::size_t encodeTo(char32_t codePoint, char* to) {
    const bool surrogate = codePoint >= firstHighSurrogate && codePoint < surrogatesEnd;
    if (surrogate || codePoint > lastCodePoint) codePoint = replacementCharacter;
    // Indexed by the number of following bytes; U+20AC takes two and becomes E2 82 AC.
    constexpr std::uint8_t leads[] = {0x00, 0xC0, 0xE0, 0xF0};
    const int following = codePoint < 0x80 ? 0 : codePoint < 0x800 ? 1 : codePoint < firstSupplementary ? 2 : 3;
    *to++ = static_cast<char>(leads[following] | codePoint >> 6 * following);
    for (int i = following - 1; i >= 0; --i) *to++ = static_cast<char>(0x80 | (codePoint >> 6 * i & 0x3F));
    return static_cast<std::size_t>(following) + 1;
}

void append(std::string& text, char32_t codePoint) {
    char bytes[maxBytes];
    text.append(bytes, encodeTo(codePoint, bytes));
}

std::string decode(std::span<const std::uint8_t> bytes) {
    std::string_view rest(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::string text;
    text.reserve(rest.size());
    while (!rest.empty()) append(text, takeCodePoint(rest));
    return text;
}

std::vector<std::uint8_t> encode(std::string_view text) { return {text.begin(), text.end()}; }

std::u32string toCodePoints(std::string_view text) {
    std::u32string codePoints;
    while (!text.empty()) codePoints += takeCodePoint(text);
    return codePoints;
}

std::u16string toUtf16(std::string_view text) {
    std::u16string units;
    for (const char32_t codePoint : toCodePoints(text)) {
        if (codePoint < firstSupplementary) {
            units += static_cast<char16_t>(codePoint);
        } else {
            units += static_cast<char16_t>(firstHighSurrogate + ((codePoint - firstSupplementary) >> 10));
            // 0x10000 is a multiple of 0x400, so the low ten bits need no subtraction. U+1F600
            // becomes D83D DE00.
            units += static_cast<char16_t>(firstLowSurrogate + (codePoint & 0x3FF));
        }
    }
    return units;
}

namespace {
/// The first UTF-16 unit of `codePoint`; a tie leaves the order to the second, which follows that of code points.
char32_t leadingUnit(char32_t codePoint) {
    return codePoint < firstSupplementary ? codePoint : firstHighSurrogate + ((codePoint - firstSupplementary) >> 10);
}
} // namespace

int compareUtf16(std::string_view a, std::string_view b) {
    // Characters before the last ASCII byte that both share start and end in the same places in both.
    std::size_t same = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size() && a[i] == b[i]; ++i) {
        // Only ASCII advances the mark, because a shared byte may lie inside differing characters:
        // C3 A9 and C3 A8 share C3.
        if (static_cast<std::uint8_t>(a[i]) < 0x80) same = i + 1;
    }
    std::string_view restA = a.substr(same), restB = b.substr(same);
    while (!restA.empty() && !restB.empty()) {
        const char32_t x = takeCodePoint(restA), y = takeCodePoint(restB);
        if (x == y) continue;
        const char32_t unitX = leadingUnit(x), unitY = leadingUnit(y);
        if (unitX != unitY) return unitX < unitY ? -1 : 1;
        // Equal leading units of different characters mean the same high surrogate, so code point
        // order decides.
        return x < y ? -1 : 1;
    }
    if (restA.empty() != restB.empty()) return restA.empty() ? -1 : 1;
    const int bytes = a.compare(b);
    return (bytes > 0) - (bytes < 0);
}

std::string fromUtf16(std::u16string_view units) {
    std::string text;
    for (std::size_t i = 0; i < units.size(); ++i) {
        char32_t codePoint = units[i];
        const char32_t next = i + 1 < units.size() ? units[i + 1] : 0;
        // The mask keeps the top six bits, which are the same throughout each surrogate range. A
        // missing `next` is 0 and never matches.
        if ((codePoint & 0xFC00) == firstHighSurrogate && (next & 0xFC00) == firstLowSurrogate) {
            codePoint = firstSupplementary + ((codePoint & 0x3FF) << 10 | (next & 0x3FF));
            ++i;
        }
        append(text, codePoint);
    }
    return text;
}

bool isWhiteSpace(char32_t c) {
    constexpr std::u32string_view scattered = U"\u0085\u00A0\u1680\u2028\u2029\u202F\u205F\u3000";
    return c == ' ' || (c >= '\t' && c <= '\r') || (c >= 0x2000 && c <= 0x200A) ||
           scattered.find(c) != std::u32string_view::npos;
}

std::string_view trim(std::string_view text) {
    // Neither end can be white space when both ends are ASCII that is none, which spares decoding the whole text.
    const auto plainAscii = [](char c) {
        return static_cast<unsigned char>(c) < 0x80 && c != ' ' && (c < '\t' || c > '\r');
    };
    if (!text.empty() && plainAscii(text.front()) && plainAscii(text.back())) return text;
    const char* first = nullptr;
    const char* end = nullptr;
    while (!text.empty()) {
        const char* start = text.data();
        if (isWhiteSpace(takeCodePoint(text))) continue;
        if (!first) first = start;
        // Moves past each character that is not white space, so inner spaces stay and trailing
        // ones fall off.
        end = text.data();
    }
    // The result points into the caller's characters; if all were white space, `text` is empty by
    // now.
    return first ? std::string_view(first, end) : text;
}

} // namespace qel::lib::utf8
