#include "core/text/letter_case.h"

#include <cstdint>

#include "core/text/utf8.h"

namespace qel::lib::utf8 {
namespace {

/// `count` pairs of letters: the k-th capital is `upper + k * stride`, its small letter `lower + k * stride`.
/// A stride of 2 is a run of alternating capital and small letters.
struct CaseRun {
    char32_t upper;
    char32_t lower;
    std::uint8_t count;
    std::uint8_t stride;
};

constexpr CaseRun runs[] = {
    {0x0041, 0x0061, 26, 1}, // A-Z
    {0x00C0, 0x00E0, 23, 1}, // À-Ö
    {0x00D8, 0x00F8, 7, 1},  // Ø-Þ
    {0x0100, 0x0101, 24, 2}, // Ā-Į
    {0x0132, 0x0133, 3, 2},  // Ĳ-Ķ
    {0x0139, 0x013A, 8, 2},  // Ĺ-Ň
    {0x014A, 0x014B, 23, 2}, // Ŋ-Ŷ
    {0x0178, 0x00FF, 1, 1},  // Ÿ
    {0x0179, 0x017A, 3, 2},  // Ź-Ž
    {0x0370, 0x0371, 2, 2},  // Ͱ, Ͳ
    {0x0376, 0x0377, 1, 1},  // Ͷ
    {0x037F, 0x03F3, 1, 1},  // Ϳ
    {0x0386, 0x03AC, 1, 1},  // Ά
    {0x0388, 0x03AD, 3, 1},  // Έ-Ί
    {0x038C, 0x03CC, 1, 1},  // Ό
    {0x038E, 0x03CD, 2, 1},  // Ύ, Ώ
    {0x0391, 0x03B1, 17, 1}, // Α-Ρ
    {0x03A3, 0x03C3, 9, 1},  // Σ-Ϋ
    {0x03CF, 0x03D7, 1, 1},  // Ϗ
    {0x03D8, 0x03D9, 12, 2}, // Ϙ-Ϯ
    {0x03F7, 0x03F8, 1, 1},  // Ϸ
    {0x03F9, 0x03F2, 1, 1},  // Ϲ
    {0x03FA, 0x03FB, 1, 1},  // Ϻ
    {0x03FD, 0x037B, 3, 1},  // Ͻ-Ͽ
    {0x0400, 0x0450, 16, 1}, // Ѐ-Џ
    {0x0410, 0x0430, 32, 1}, // А-Я
    {0x0460, 0x0461, 17, 2}, // Ѡ-Ҁ
    {0x048A, 0x048B, 27, 2}, // Ҋ-Ҿ
    {0x04C0, 0x04CF, 1, 1},  // Ӏ
    {0x04C1, 0x04C2, 7, 2},  // Ӂ-Ӎ
    {0x04D0, 0x04D1, 24, 2}, // Ӑ-Ӿ
};

/// A mapping that does not lead back: the other direction of `to` gives another letter.
struct OneWay {
    char32_t from;
    char32_t to;
};

constexpr OneWay lowerOnly[] = {{0x0130, U'i'}, {0x03F4, 0x03B8}}; // İ, ϴ

constexpr OneWay upperOnly[] = {
    {0x00B5, 0x039C}, // µ
    {0x0131, U'I'},   // ı
    {0x017F, U'S'},   // ſ
    {0x03C2, 0x03A3}, // ς
    {0x03D0, 0x0392}, // ϐ
    {0x03D1, 0x0398}, // ϑ
    {0x03D5, 0x03A6}, // ϕ
    {0x03D6, 0x03A0}, // ϖ
    {0x03F0, 0x039A}, // ϰ
    {0x03F1, 0x03A1}, // ϱ
    {0x03F5, 0x0395}, // ϵ
};

/// Beyond this nothing has a mapping here.
constexpr char32_t lastMapped = 0x04FF;

template <char32_t CaseRun::*From, char32_t CaseRun::*To, std::size_t N>
char32_t mapped(char32_t c, const OneWay (&oneWay)[N]) {
    const CaseRun& ascii = runs[0];
    if (c < 0x80) return c >= ascii.*From && c - ascii.*From < ascii.count ? ascii.*To + (c - ascii.*From) : c;
    if (c > lastMapped) return c;
    for (const auto& [from, to] : oneWay)
        if (from == c) return to;
    for (const CaseRun& run : runs) {
        if (c < run.*From) continue;
        const char32_t offset = c - run.*From;
        if (offset % run.stride == 0 && offset / run.stride < run.count) return run.*To + offset;
    }
    return c;
}

template <char32_t (*Map)(char32_t)>
std::string mappedText(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    while (!text.empty()) {
        const auto lead = static_cast<unsigned char>(text.front());
        if (lead < 0x80) {
            result += static_cast<char>(Map(lead));
            text.remove_prefix(1);
            continue;
        }
        const std::string_view start = text;
        const char32_t c = takeCodePoint(text);
        const char32_t to = Map(c);
        // An unmapped character, and a malformed run read as the replacement character, keep their own bytes.
        if (to == c) {
            result += start.substr(0, start.size() - text.size());
        } else {
            append(result, to);
        }
    }
    return result;
}

} // namespace

char32_t lowerCase(char32_t codePoint) { return mapped<&CaseRun::upper, &CaseRun::lower>(codePoint, lowerOnly); }

char32_t upperCase(char32_t codePoint) { return mapped<&CaseRun::lower, &CaseRun::upper>(codePoint, upperOnly); }

std::string toLowerCase(std::string_view text) { return mappedText<&lowerCase>(text); }

std::string toUpperCase(std::string_view text) { return mappedText<&upperCase>(text); }

} // namespace qel::lib::utf8
