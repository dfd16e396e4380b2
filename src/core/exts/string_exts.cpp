/*
 * Parses values out of text, cuts, compares and rewrites text, and formats time spans. Text is
 * held as UTF-8 bytes, while the lengths and positions that callers pass or receive count UTF-16
 * units. unitsOf, bytesWithin and bytesCovering translate between the two, so that trimTo, splice
 * and distributeText cut between whole characters. The parse functions return failure as a value,
 * mostly through parsedAs, whereas splice and repeat throw on arguments out of range.
 */
#include "core/exts/string_exts.h"

#include <algorithm>
#include <clocale>
#include <cwctype>

#include "core/data/url.h"
#include "core/exts/number_exts.h"
#include "core/exts/number_parsing.h"
#include "core/text/sequence_text.h"
#include "core/text/utf8.h"
#include "core/time/time_span.h"

namespace qel::lib {
namespace Extensions::StringExts {
namespace {

// The message quotes the text as the caller gave it, before any trimming.
template <class T>
Either<std::string, T> parsedAs(std::string_view type, std::string_view str, const Option<T>& value) {
    if (value) return Either<std::string, T>::Right(value.get());
    return Either<std::string, T>::Left(format("cannot parse as {0}: '{1}'", type, str));
}

// A character above 0xFFFF takes a surrogate pair in UTF-16.
int unitsOf(char32_t c) { return c > 0xFFFF ? 2 : 1; }

/// The bytes of the whole characters among the first `units`.
std::size_t bytesWithin(std::string_view s, int units) {
    auto rest = s;
    // `rest` trails `next` by one character, so the one that overshoots is not counted. For "a"
    // followed by U+1F600, 2 units give 1 byte. Zero or negative units give 0.
    for (auto next = rest; !next.empty(); rest = next) {
        units -= unitsOf(utf8::takeCodePoint(next));
        if (units < 0) break;
    }
    return s.size() - rest.size();
}

/// The same, with the character that `units` ends inside.
std::size_t bytesCovering(std::string_view s, int units) {
    // Here the overshooting character is included: the same text and 2 units give 5 bytes.
    auto rest = s;
    while (units > 0 && !rest.empty()) units -= unitsOf(utf8::takeCodePoint(rest));
    return s.size() - rest.size();
}

// A key for comparison only, not for display: it is upper case, or ASCII lower case if the locale
// cannot be made. Both sides of a comparison must pass through it. The locale is created once, so
// the choice between the two stays the same for the whole run.
std::string caseFolded(std::string_view s) {
    static const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    if (!unicode) return toLowerAscii(s);
    std::string folded;
    while (!s.empty()) utf8::append(folded, towupper_l(utf8::takeCodePoint(s), unicode));
    return folded;
}

[[noreturn]] void failSplice(const char* parameter, const std::string& message) {
    throw ArgumentException(message, parameter);
}

} // namespace

Either<std::string, std::int32_t> parseInt(std::string_view str) {
    return parsedAs("int", str, parseInteger<std::int32_t>(str));
}

// Out of range counts as a failed parse: "70000" gives Left.
Either<std::string, std::uint16_t> parseUShort(std::string_view str) {
    return parsedAs("ushort", str, parseInteger<std::uint16_t>(str));
}

Either<std::string, std::uint32_t> parseUInt(std::string_view str) {
    return parsedAs("uint", str, parseInteger<std::uint32_t>(str));
}

Either<std::string, std::int64_t> parseLong(std::string_view str) {
    return parsedAs("long", str, parseInteger<std::int64_t>(str));
}

// The limit is that of float, so "1e50" is refused here but accepted by parseDouble.
Either<std::string, float> parseFloat(std::string_view str) { return parsedAs("float", str, parseReal<float>(str)); }

Either<std::string, double> parseDouble(std::string_view str) {
    return parsedAs("double", str, parseReal<double>(str));
}

Either<std::string, bool> parseBool(std::string_view str) {
    const auto word = toLowerAscii(utf8::trim(str));
    // The filter tests whether the word was recognised, not its value; otherwise "false" would be
    // lost as a failure.
    return parsedAs("bool", str, some(word == "true").filter(word == "true" || word == "false"));
}

Try<Uri> parseUri(std::string_view str) {
    return Try<std::string_view>(str).map([](std::string_view text) { return Uri(text); });
}

bool isNullOrEmpty(std::string_view s, bool trim) { return exts::StringExts::isEmpty(s, trim); }

Option<std::string> nonEmptyOpt(std::string_view s, bool trim) {
    // With `trim`, the result is the trimmed text, not the original.
    if (trim) s = utf8::trim(s);
    return s.empty() ? None : some(std::string(s));
}

// Decodes the whole text to find the last character, so the cost grows with its length. The empty
// check must come first because back() needs an element.
Option<char32_t> lastChar(std::string_view s) { return s.empty() ? None : some(utf8::toCodePoints(s).back()); }

int utf16Length(std::string_view s) {
    int length = 0;
    while (!s.empty()) length += unitsOf(utf8::takeCodePoint(s));
    return length;
}

std::string trimTo(std::string_view s, int length, bool fromRight) {
    checkCount(length, "length");
    // Both directions drop a character that the cut would divide, so the result may be shorter
    // than `length`. For U+1F600 followed by "a", the last 2 units give just "a". If the text is
    // already short enough, the difference is zero or negative and nothing is skipped.
    return std::string(fromRight ? s.substr(bytesCovering(s, utf16Length(s) - length))
                                 : s.substr(0, bytesWithin(s, length)));
}

bool StartsWithFast(std::string_view s, std::string_view value, bool ignoreCase) {
    return ignoreCase ? caseFolded(s).starts_with(caseFolded(value)) : s.starts_with(value);
}

bool EndsWithFast(std::string_view s, std::string_view value, bool ignoreCase) {
    return ignoreCase ? caseFolded(s).ends_with(caseFolded(value)) : s.ends_with(value);
}

int IndexOfFast(std::string_view s, std::string_view value, bool ignoreCase) {
    // The position is then counted in the folded text, not in `s`.
    if (ignoreCase) return IndexOfFast(caseFolded(s), caseFolded(value));
    const auto position = s.find(value);
    // find gives a byte offset; measuring the text before it gives units. A "b" after U+1F600 is
    // at byte 4 but position 2.
    return position == std::string_view::npos ? -1 : utf16Length(s.substr(0, position));
}

std::string toLowerAscii(std::string_view s) {
    std::string lower(s);
    for (char& c : lower) {
        // Bytes of multi-byte characters lie outside this range, so UTF-8 stays intact.
        if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
    }
    return lower;
}

std::string ensureStartsWith(std::string_view s, std::string_view prefix) {
    return std::string(s.starts_with(prefix) ? "" : prefix).append(s);
}

std::string ensureEndsWith(std::string_view s, std::string_view suffix) {
    return std::string(s).append(s.ends_with(suffix) ? "" : suffix);
}

std::string ensureDoesNotStartWith(std::string_view s, std::string_view prefix) {
    // Removes one occurrence at most: "//a" without "/" is "/a".
    return std::string(s.substr(s.starts_with(prefix) ? prefix.size() : 0));
}

std::string ensureDoesNotEndWith(std::string_view s, std::string_view suffix) {
    return std::string(s.substr(0, s.size() - (s.ends_with(suffix) ? suffix.size() : 0)));
}

std::string joinOpt(std::string_view s, std::string_view joined, std::string_view separator) {
    // Only an empty `joined` suppresses the separator; an empty `s` still gets it in front.
    return joined.empty() ? std::string(s) : format("{0}{1}{2}", s, separator, joined);
}

std::vector<std::string> split(std::string_view s, char separator) {
    std::vector<std::string> pieces;
    for (;;) {
        const auto end = s.find(separator);
        // Empty pieces are kept: "a,,b" gives three, and empty text gives one. At the last piece
        // `end` is npos, which takes all that remains.
        pieces.emplace_back(s.substr(0, end));
        if (end == std::string_view::npos) return pieces;
        s.remove_prefix(end + 1);
    }
}

std::string repeat(std::string_view s, int times) {
    // Must precede reserve, where a negative count would convert to a huge unsigned size.
    if (times < 0) fail<ArgumentException>("{0} must be >= 0, was {1}", "times", times);
    std::string result;
    result.reserve(s.size() * times);
    for (int i = 0; i < times; ++i) result += s;
    return result;
}

std::string splice(std::string_view s, int spliceIdx, int spliceCount, std::string_view spliceContent) {
    const int length = utf16Length(s);
    // An index equal to the length is refused too, so empty text cannot be spliced at all.
    if (spliceIdx >= length)
        failSplice("spliceIdx", format("splice index ({0}) >= string length ({1})", spliceIdx, length));
    if (spliceIdx < -length)
        failSplice("spliceIdx", format("splice index ({0}) > string length ({1})", spliceIdx, length));
    // A negative index counts from the end. For "hello", index -2 becomes 3; replacing 1 unit by
    // "XY" then gives "helXYo".
    if (spliceIdx < 0) spliceIdx += length;
    // Subtracting, rather than adding index and count, cannot overflow, since the index is now
    // between 0 and length - 1.
    if (spliceCount > length - spliceIdx) {
        failSplice("spliceCount", format("splice index ({0}) + splice count ({1}) > string length ({2})", spliceIdx,
                                         spliceCount, length));
    }
    return std::string(s.substr(0, bytesWithin(s, spliceIdx)))
        .append(spliceContent)
        .append(s.substr(bytesWithin(s, spliceIdx + spliceCount)));
}

std::string indentLines(std::string_view s, std::string_view indentWith, int indents, bool indentFirst) {
    const auto lines = Sequence<std::string>::of(split(s, '\n'));
    return exts::IEnumerableExts::mkString(indentLines(lines, indentWith, indents, indentFirst), '\n');
}

Sequence<std::string> indentLines(Sequence<std::string> lines, std::string_view indentWith, int indents,
                                  bool indentFirst) {
    // The prefix is built during the call, so a negative count throws here and not while walking,
    // and `indentWith` need not outlive the call. The captured `indents` is a flag that hides the
    // int parameter.
    return lines.through<std::string>([prefix = repeat(indentWith, indents),
                                       indents = indentFirst](Cursor<std::string>& cursor) mutable {
        // exchange yields `indentFirst` for the first line and true for those after it.
        return cursor.next().map([&](std::string line) { return std::exchange(indents, true) ? prefix + line : line; });
    });
}

void distributeText(std::string_view text, int charCount, std::vector<std::string>& resultsTo) {
    // `text` must not point into `resultsTo`, whose strings are destroyed here before the text is
    // read.
    resultsTo.clear();
    do {
        // Takes at least one whole character, even if `charCount` is smaller than it; without that
        // the loop would not advance.
        const auto window = text.substr(0, std::max(bytesWithin(text, charCount), bytesCovering(text, 1)));
        const auto piece = window.substr(0, window.find('\n'));
        resultsTo.emplace_back(piece);
        // The extra 1 skips the line break that ended the piece, and min covers a window without
        // one. With 4 units, "ab\ncde" gives "ab" and "cde". Empty text still gives one empty
        // piece.
        text.remove_prefix(std::min(piece.size() + 1, window.size()));
    } while (!text.empty());
}

std::vector<std::string> distributeText(std::string_view text, int charCount) {
    std::vector<std::string> pieces;
    distributeText(text, charCount, pieces);
    return pieces;
}

std::string rot13(std::string_view input) {
    std::string result(input);
    for (char& c : result) {
        if (!CharExts::isAlphabetic(c)) continue;
        const char first = c >= 'a' ? 'a' : 'A';
        // Wraps within the alphabet: "n" is 13, and 26 % 26 leads back to "a". Applying the
        // function twice restores the text.
        c = static_cast<char>(first + (c - first + 13) % 26);
    }
    return result;
}

std::string shiftCharValues(std::string_view s, int shiftBy) {
    auto units = utf8::toUtf16(s);
    // Wraps at 16 bits, so a negative shift works as subtraction. The two halves of a surrogate
    // pair are shifted separately.
    for (auto& unit : units) unit = wrappingAdd(unit, static_cast<char16_t>(shiftBy));
    return utf8::fromUtf16(units);
}

std::string toBase64(std::string_view source, Encoding encoding) {
    return Base64::encode(EncodingExts::GetBytes(encoding, source));
}

// Needs the encoding that toBase64 was given, as the decoded bytes do not tell which it was.
std::string fromBase64(std::string_view source, Encoding encoding) {
    return EncodingExts::GetString(encoding, Base64::decode(source));
}

Either<std::exception_ptr, std::string> fromBase64Safe(std::string_view source, Encoding encoding) {
    // Starting from a Try that already holds the text makes the decoding run inside map, the only
    // step that can produce the exception on the left.
    return Try<std::string_view>(source)
        .map([&](std::string_view text) { return fromBase64(text, encoding); })
        .toEither();
}

} // namespace Extensions::StringExts

std::string TimeSpanExts::toHumanString(const TimeSpan& ts, int maxParts) {
    const std::pair<int, std::string_view> units[] = {{ts.days(), "{0:D2}d"},
                                                      {ts.hours(), "{0:D2}h"},
                                                      {ts.minutes(), "{0:D2}m"},
                                                      {ts.seconds(), "{0:D2}s"},
                                                      {ts.milliseconds(), "{0:D3}ms"}};
    std::vector<std::string> parts;
    for (const auto& [count, pattern] : units) {
        // Leading zero units are skipped, but zeros after the first part stay. One hour and 5
        // seconds with two parts gives "01h 00m"; the rest is cut off, not rounded. A zero span
        // gives empty text.
        if ((count != 0 || !parts.empty()) && std::ssize(parts) < maxParts) parts.push_back(format(pattern, count));
    }
    return exts::IEnumerableExts::mkString(parts, ' ');
}

std::string TimeSpanExts::toHoursAndMinutes(const TimeSpan& time) {
    // Days are folded into hours: 1 day, 2 hours and 3 minutes gives "26 h 3 min". Seconds appear
    // only below one hour.
    const int hours = time.days() * 24 + time.hours();
    if (hours < 1) return format("{0} min {1} s", time.minutes(), time.seconds());
    return format("{0} h {1} min", hours, time.minutes());
}

} // namespace qel::lib
