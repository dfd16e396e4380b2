#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qel::lib {

namespace utf8 {

inline constexpr char32_t replacementCharacter = 0xFFFD;

/// Takes the first character off `text`, which must not be empty. Malformed bytes give `replacementCharacter`.
char32_t takeCodePoint(std::string_view& text);
void append(std::string& text, char32_t codePoint);
/// The most bytes a character takes.
inline constexpr std::size_t maxBytes = 4;
/// Writes `codePoint` at `to` and returns the bytes written, at most `maxBytes`; a surrogate or a value beyond the last
/// code point is written as `replacementCharacter`.
std::size_t encodeTo(char32_t codePoint, char* to);

/// Well-formed text: each malformed run of bytes becomes `replacementCharacter`.
std::string decode(std::span<const std::uint8_t> bytes);
/// With no byte-order mark.
std::vector<std::uint8_t> encode(std::string_view text);

std::u32string toCodePoints(std::string_view text);
std::u16string toUtf16(std::string_view text);
/// A lone surrogate becomes `replacementCharacter`.
std::string fromUtf16(std::u16string_view units);
/// Negative, 0 or positive as `a` orders before, with or after `b` by their UTF-16 units, case-sensitive: a character
/// beyond U+FFFF sorts below U+E000..U+FFFF. Texts whose malformed bytes differ but read alike order by their bytes.
int compareUtf16(std::string_view a, std::string_view b);

bool isWhiteSpace(char32_t codePoint);
/// Without Unicode white space at either end.
std::string_view trim(std::string_view text);

} // namespace utf8

namespace exts::StringExts {

inline bool isEmpty(std::string_view s, bool trim = false) { return (trim ? utf8::trim(s) : s).empty(); }

} // namespace exts::StringExts

} // namespace qel::lib
