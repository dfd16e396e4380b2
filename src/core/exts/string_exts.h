#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/collections/sequence.h"
#include "core/exts/encodings.h"

namespace qel::lib {

class TimeSpan;
class Uri;

enum class StringComparison { Ordinal, OrdinalIgnoreCase };

/// Lengths and positions count UTF-16 units, but nothing here cuts a character in two.
namespace Extensions::StringExts {

// Each gives an error text for what it cannot read; see number_parsing.h for the forms.
Either<std::string, std::int32_t> parseInt(std::string_view str);
Either<std::string, std::uint16_t> parseUShort(std::string_view str);
Either<std::string, std::uint32_t> parseUInt(std::string_view str);
Either<std::string, std::int64_t> parseLong(std::string_view str);
Either<std::string, float> parseFloat(std::string_view str);
Either<std::string, double> parseDouble(std::string_view str);
Either<std::string, bool> parseBool(std::string_view str);
/// Needs core/data/url.h.
Try<Uri> parseUri(std::string_view str);

bool isNullOrEmpty(std::string_view s, bool trim = false);
inline bool nonEmpty(std::string_view s) { return !s.empty(); }
Option<std::string> nonEmptyOpt(std::string_view s, bool trim = false);
/// Whether it begins or ends with U+0020.
inline bool isTrimmable(std::string_view s) { return s.starts_with(' ') || s.ends_with(' '); }
Option<char32_t> lastChar(std::string_view s);
int utf16Length(std::string_view s);
std::string trimTo(std::string_view s, int length, bool fromRight = false);
inline std::string trimToRight(std::string_view s, int length) { return trimTo(s, length, true); }

bool StartsWithFast(std::string_view s, std::string_view value, bool ignoreCase = false);
bool EndsWithFast(std::string_view s, std::string_view value, bool ignoreCase = false);
/// -1 when `value` does not occur.
int IndexOfFast(std::string_view s, std::string_view value, bool ignoreCase = false);
constexpr StringComparison ordinalStringComparison(bool ignoreCase) {
    return ignoreCase ? StringComparison::OrdinalIgnoreCase : StringComparison::Ordinal;
}
std::string toLowerAscii(std::string_view s);

std::string ensureStartsWith(std::string_view s, std::string_view prefix);
std::string ensureEndsWith(std::string_view s, std::string_view suffix);
std::string ensureDoesNotStartWith(std::string_view s, std::string_view prefix);
std::string ensureDoesNotEndWith(std::string_view s, std::string_view suffix);
/// `s` alone when `joined` is empty.
std::string joinOpt(std::string_view s, std::string_view joined, std::string_view separator = ": ");

/// Empty pieces count, so there is always at least one.
std::vector<std::string> split(std::string_view s, char separator);
std::string repeat(std::string_view s, int times);
/// Replaces `spliceCount` units from `spliceIdx`, which counts from the end when negative.
std::string splice(std::string_view s, int spliceIdx, int spliceCount, std::string_view spliceContent);
std::string indentLines(std::string_view s, std::string_view indentWith, int indents = 1, bool indentFirst = true);
Sequence<std::string> indentLines(Sequence<std::string> lines, std::string_view indentWith, int indents = 1,
                                  bool indentFirst = true);
/// Cuts `text` at line feeds and into pieces of at most `charCount` units, but at least one character.
void distributeText(std::string_view text, int charCount, std::vector<std::string>& resultsTo);
std::vector<std::string> distributeText(std::string_view text, int charCount);
std::string rot13(std::string_view input);
/// Adds `shiftBy` to each UTF-16 unit, modulo 65536.
std::string shiftCharValues(std::string_view s, int shiftBy);

std::string toBase64(std::string_view source, Encoding encoding = Encoding::Utf8);
/// Throws `FormatException`.
std::string fromBase64(std::string_view source, Encoding encoding = Encoding::Utf8);
Either<std::exception_ptr, std::string> fromBase64Safe(std::string_view source, Encoding encoding = Encoding::Utf8);

} // namespace Extensions::StringExts

namespace TimeSpanExts {

/// `01h 02m 03s 004ms`, from the first unit that is not 0.
std::string toHumanString(const TimeSpan& ts, int maxParts = INT32_MAX);
/// `26 h 5 min`, or below an hour `59 min 7 s`.
std::string toHoursAndMinutes(const TimeSpan& time);

} // namespace TimeSpanExts

namespace L10N {

/// Only 1 takes the singular.
inline std::string toEnglish(std::uint32_t n, std::string_view singular, std::string_view plural) {
    return std::string(n == 1 ? singular : plural);
}

} // namespace L10N
} // namespace qel::lib
