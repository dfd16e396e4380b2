/*
 * Covers text helpers: number parsing, cutting and searching, encodings, times in words, and
 * number conversions that clamp or round. Lengths and positions in text count UTF-16 units
 * although the strings hold UTF-8, so many cases mix accented letters, one unit each, with an
 * emoji of two. Bad input shows up as a left value, an error or none where a helper returns a
 * result, and as an exception with an exact message elsewhere.
 */
#include <gmock/gmock.h>

#include "core/exts/number_exts.h"
#include "core/exts/number_parsing.h"
#include "core/exts/string_exts.h"
#include "core/exts/xml.h"
#include "core/support/thrown.h"
#include "core/text/utf8.h"
#include "core/time/time_span.h"
#include "support/log_capture.h"

namespace qel::lib {
namespace {

using namespace Extensions::StringExts;
using testing::ElementsAre;

TEST(StringExts, Parses) {
    EXPECT_EQ(parseInt(" +42 ").ToString(), "Right(42)");
    EXPECT_EQ(parseInt("2147483648").ToString(), "Left(cannot parse as int: '2147483648')");
    for (const auto* bad : {"", "-", "+-1", "-1", "4x", "1 2"}) EXPECT_TRUE(parseUInt(bad).isLeft()) << bad;
    // Commas may group digits of the whole part, but not lead it or follow the point. Infinity,
    // overflow and hexadecimal are refused as well.
    for (const auto* bad : {"", ",1", "1.0,0", "inf", "1e999", "0x1"}) EXPECT_TRUE(parseDouble(bad).isLeft()) << bad;
    // The comma is dropped: -1000.5 * 10 = -10005.
    EXPECT_EQ(parseDouble("-1,000.5e1").rightOrThrow(), -10005);
    EXPECT_TRUE(parseBool(" TRUE ").rightOrThrow());
}

// Stricter than parseInt: blanks, a plus sign and a base prefix all fail, as does a value that
// doesn't fit the type.
TEST(NumberParsing, ParseWholeTakesExactlyTheDigits) {
    EXPECT_EQ(parseWhole<std::int16_t>("-32768"), some(std::int16_t{-32768}));
    EXPECT_EQ(parseWhole<std::uint64_t>("ffffffffffffffff", 16), some(~std::uint64_t{0}));
    EXPECT_EQ(parseWhole<std::uint8_t>("31"), some(std::uint8_t{31}));
    for (const auto* bad : {"", " 1", "1 ", "+1", "-1", "1.0", "256", "0x1"})
        EXPECT_TRUE(parseWhole<std::uint8_t>(bad).isNone()) << bad;
    EXPECT_TRUE(parseWhole<std::int32_t>("2147483648").isNone());
}

TEST(StringExts, NeverCutsACharacter) {
    // é takes one unit and the emoji two, so a limit of 2 would split the emoji; it is left out
    // whole.
    EXPECT_EQ(trimTo("é😀z", 2), "é");
    EXPECT_EQ(trimTo("é😀z", 3), "é😀");
    EXPECT_EQ(trimToRight("é😀z", 2), "z");
    EXPECT_EQ(trimToRight("é😀z", 9), "é😀z");
    // A negative index counts from the end: -2 in a text of three is index 1, the é.
    EXPECT_EQ(splice("aéc", -2, 1, "X"), "aXc");
    EXPECT_EQ(THROWN(ArgumentException, splice("abc", 3, 0, "")), "spliceIdx: splice index (3) >= string length (3)");
    EXPECT_EQ(THROWN(ArgumentException, splice("abc", 1, 3, "")),
              "spliceCount: splice index (1) + splice count (3) > string length (3)");
    // Line breaks end a piece early. The empty line is kept as an empty piece, but the final break
    // adds none.
    EXPECT_THAT(distributeText("abcdéfg\n\nh\n", 3), ElementsAre("abc", "déf", "g", "", "h"));
    // The emoji is wider than the limit yet goes out whole, as otherwise the split could make no
    // progress.
    EXPECT_THAT(distributeText("😀a", 1), ElementsAre("😀", "a"));
    EXPECT_THAT(distributeText("", 3), ElementsAre(""));
    // Ignores case beyond ASCII. The result 2 counts characters; in UTF-8 bytes it would be 4.
    EXPECT_EQ(IndexOfFast("ééÉTÉ", "été", true), 2);
}

TEST(StringExts, TestsAndMendsEitherEnd) {
    const std::tuple<const char*, const char*, bool, bool> cases[] = {
        {"abc", "ab", true, false}, {"abc", "bc", false, true}, {"ab", "abc", false, false}, {"abc", "", true, true}};
    for (const auto& [text, part, starts, ends] : cases) {
        EXPECT_EQ(StartsWithFast(text, part), starts) << text << " " << part;
        EXPECT_EQ(EndsWithFast(text, part), ends) << text << " " << part;
    }
    EXPECT_EQ(ensureStartsWith("/x", "/") + ensureStartsWith("x", "/"), "/x/x");
    // Removes one ending, not all of them: "x//" becomes "x/".
    EXPECT_EQ(ensureDoesNotEndWith("x//", "/") + ensureDoesNotEndWith("x", "/"), "x/x");
    EXPECT_EQ(IndexOfFast("abab", "b"), 1);
}

TEST(StringExts, Builds) {
    EXPECT_EQ(ensureDoesNotStartWith("//x", "/"), "/x");
    // The last argument leaves the first line unindented. The indent also follows the final break,
    // where no text comes after it.
    EXPECT_EQ(indentLines("a\nb\n", " ", 2, false), "a\n  b\n  ");
    EXPECT_EQ(rot13("Hello, Wörld!"), "Uryyb, Jöeyq!");
    EXPECT_EQ(shiftCharValues("bcê", -1), "abé");
    EXPECT_EQ(THROWN(ArgumentException, repeat("a", -1)), "times must be >= 0, was -1");
    EXPECT_EQ(XMLExts::textElem("a", "1<2").ToString(), "<a>1&lt;2</a>");
    // A tick is 100 ns, so a second has ten million.
    const auto seconds = [](std::int64_t count) { return TimeSpan(count * 10'000'000); };
    EXPECT_EQ(TimeSpanExts::toHumanString(seconds(90)), "01m 30s 000ms");
    // Two parts are shown, so the remaining 3 seconds are dropped, not rounded in.
    EXPECT_EQ(TimeSpanExts::toHumanString(seconds(3603), 2), "01h 00m");
    // Hours run on past a day: 26 * 3600 + 5 * 60 = 93900. Below one hour, in the last case, the
    // units change to minutes and seconds.
    EXPECT_EQ(TimeSpanExts::toHoursAndMinutes(seconds(93'900)), "26 h 5 min");
    EXPECT_EQ(TimeSpanExts::toHoursAndMinutes(seconds(3600)), "1 h 0 min");
    EXPECT_EQ(TimeSpanExts::toHoursAndMinutes(seconds(3547)), "59 min 7 s");
    EXPECT_EQ(
        L10N::toEnglish(0, "life", "lives") + L10N::toEnglish(1, "life", "lives") + L10N::toEnglish(2, "life", "lives"),
        "liveslifelives");
}

TEST(Encodings, MatchTheRfcVectors) {
    const std::tuple<const char*, const char*, const char*> cases[] = {{"", "", ""},
                                                                       {"f", "Zg==", "MY======"},
                                                                       {"fo", "Zm8=", "MZXQ===="},
                                                                       {"foobar", "Zm9vYmFy", "MZXW6YTBOI======"}};
    for (const auto& [text, base64, base32] : cases) {
        EXPECT_EQ(toBase64(text), base64);
        EXPECT_EQ(fromBase64(base64), text);
        EXPECT_EQ(Base32::ToBase32String(utf8::encode(text), true), base32);
        // Decoding ignores the leading blank and accepts lower case.
        EXPECT_EQ(Base32::FromBase32String(" " + toLowerAscii(base32)), utf8::encode(text));
    }
    for (const auto* bad : {"Zg=", "Z===", "Z=g=", "Zg!="}) EXPECT_TRUE(fromBase64Safe(bad).isLeft()) << bad;
    // The Base32 alphabet has the digits 2 to 7 only, so 1 is illegal.
    EXPECT_EQ(THROWN(FormatException, Base32::FromBase32String("MZ1Q")), "Illegal character: `1`");
    EXPECT_EQ(fromBase64(toBase64("é😀", Encoding::Utf16LittleEndian), Encoding::Utf16LittleEndian), "é😀");
    // The byte 0xFF can't occur in UTF-8, and the strict decoder reports it instead of
    // substituting a character.
    EXPECT_TRUE(EncodingExts::GetStringTry(Encoding::StrictUtf8, Bytes{0xFF}).isError());
    EXPECT_EQ(ByteArrayExts::asHexString(Bytes{0, 171, 255}, some(':')), "00:ab:ff");
    EXPECT_EQ(ByteArrayExts::toInt(Bytes{1, 0, 0, 0}).toOption(), some(1));
    // The offset skips the 9; the next four bytes are read lowest first.
    EXPECT_EQ(ByteArrayExts::toInt(Bytes{9, 1, 0, 0, 0}, 1).toOption(), some(1));
    EXPECT_TRUE(ByteArrayExts::toInt(Bytes{1, 0, 0}).isError());
}

TEST(NumberExts, ClampAndRound) {
    using namespace Extensions::FloatExts;
    using namespace Extensions::UIntExts;
    EXPECT_EQ(toIntClamped(1e10f), INT32_MAX);
    EXPECT_EQ(roundToInt(NAN), 0);
    // Halves go to the even neighbour: 254.5 gives 254 and -3.5 gives -4.
    EXPECT_EQ(roundToByteClamped(254.5f), 254);
    EXPECT_EQ(DoubleExts::roundToLong(-3.5), -4);
    EXPECT_EQ(addClamped(5, INT32_MIN), 0u);
    EXPECT_EQ(addClamped(UINT32_MAX, 1), UINT32_MAX);
    EXPECT_EQ(ByteExts::subtractClamped(3, 5), 0);
    EXPECT_EQ(ByteExts::subtractClamped(5, 3), 2);
    // 11 to 13 take "th" even within larger numbers, so 112 differs from 122.
    EXPECT_EQ(toOrdinalString(112) + toOrdinalString(122) + toOrdinalString(1) + toOrdinalString(3),
              "112th122nd1st3rd");
    // Must exist before the calls whose errors it collects.
    const support::LogCapture log;
    EXPECT_EQ(toIntOrLog(INT32_MAX), INT32_MAX);
    EXPECT_EQ(toIntOrLog(UINT32_MAX), INT32_MAX);
    // Exactly one error: the largest int converts silently, and only the clamped value is logged.
    // TestBody is the function GoogleTest generates around a test, so it appears as the caller.
    EXPECT_THAT(log.errors(),
                ElementsAre(testing::StartsWith("UIntExts.toIntOrLog called with 4294967295 from TestBody @ ")));
}

} // namespace
} // namespace qel::lib
