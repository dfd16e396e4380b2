/*
 * Checks how sequences are joined and spelled out, how OrderBySafe sorts, how UTF-8 is decoded,
 * compared and trimmed, and which texts and byte layouts a Guid accepts and gives. The byte-level
 * tests are tables of input and expected result walked by one loop. The sequence helpers come in
 * through a using directive and also serve outside their own tests, as asHexString does for the
 * bytes of a Guid.
 */
#include <gmock/gmock.h>

#include "core/collections/sequence.h"
#include "core/support/thrown.h"
#include "core/text/sequence_text.h"
#include "core/text/utf8.h"
#include "core/values/guid.h"

namespace qel::lib {
namespace {

using namespace exts::IEnumerableExts;
using Ints = std::vector<int>;
using Bytes = std::vector<std::uint8_t>;

TEST(SequenceText, Joins) {
    EXPECT_EQ(mkString(Ints{1, 2}, '-'), "1-2");
    EXPECT_EQ(mkStringEnum(Ints{}), "[]");
    // A null C string joins as empty text but keeps its separator.
    EXPECT_EQ(mkStringEnum(std::vector<const char*>{"a", nullptr, "c"}), "[a, , c]");
    EXPECT_EQ(mkStringEnumNewLines(Ints{1, 2}), "[\n  1,\n  2\n]");
    EXPECT_EQ(asHexString(Bytes{0, 10, 255}), "000aff");
    // The separator holds a NUL, hence the explicit length; it is refused even though there is
    // nothing to join.
    EXPECT_THROW(mkString(Ints{}, std::string_view(",\0", 2)), Exception);
}

TEST(SequenceText, SpellsOutNestedSequences) {
    const std::vector<std::vector<std::string>> nested{{"x", "y"}, {}};
    EXPECT_EQ(asDebugString(nested, false), "vector[vector[x, y], vector[]]");
    EXPECT_EQ(asDebugString(Ints{1}, false, true), typeName<Ints>() + "[1]");
    // Guards the line above, which would prove nothing if the full and the short name were the
    // same.
    EXPECT_NE(typeName<Ints>(), "vector");
    EXPECT_EQ(asDebugString(static_cast<const Ints*>(nullptr)), "null");
    // A pointer is followed to its sequence. Nested levels indent by two spaces, and an empty
    // sequence still takes two lines.
    EXPECT_EQ(exts::AnyExts::asDebugString(&nested), "vector[\n  vector[\n    x,\n    y\n  ],\n  vector[\n  ]\n]");
    EXPECT_EQ(exts::AnyExts::asDebugString("abc"), "'abc'");
    EXPECT_EQ(exts::AnyExts::asDebugString(some(1)), "Some(1)");
    EXPECT_EQ(exts::AnyExts::asDebugString(std::shared_ptr<int>()), "null");
}

TEST(OrderBySafe, IsStableAndComputesEachKeyOncePerWalk) {
    Ints asked;
    const auto ordered = OrderBySafe(Ints{21, 12, 11}, [&](int x) { return asked.push_back(x), x / 10; });
    // Nothing is computed until a walk begins.
    EXPECT_TRUE(asked.empty());
    // The keys are 2, 1, 1; 12 stays ahead of 11 because equal keys keep their source order.
    EXPECT_EQ(toVector(ordered), (Ints{12, 11, 21}));
    EXPECT_EQ(toVector(ordered.thenBy([](int x) { return x; })), (Ints{11, 12, 21}));
    // Two walks ask for each key twice, in source order, however many comparisons the sort makes.
    EXPECT_EQ(asked, (Ints{21, 12, 11, 21, 12, 11}));
}

TEST(Utf8, ReplacesMalformedBytes) {
    // A cut-off but valid beginning becomes one replacement character, as E2 82 does. Where the
    // second byte can't follow the first, as in C0 80 or ED A0 80, each byte is replaced.
    const std::pair<Bytes, std::string> cases[] = {
        {utf8::encode("aé€😀"), "aé€😀"}, {{0xE2, 0x82, 'a'}, "\uFFFDa"},
        {{0xC0, 0x80}, "\uFFFD\uFFFD"}, {{0xED, 0xA0, 0x80}, "\uFFFD\uFFFD\uFFFD"},
        {{0xF4, 0x90}, "\uFFFD\uFFFD"}, {{0xF0, 0x9F, 0x98}, "\uFFFD"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(utf8::decode(bytes), text);
    EXPECT_EQ(utf8::toUtf16("é😀"), u"é😀");
    EXPECT_EQ(utf8::fromUtf16(u"😀\xD800"), "😀\uFFFD");
}

TEST(Utf8, ComparesByUtf16Units) {
    // 😀 begins with the unit D83D, so it sorts before U+E000 and U+FF5E although its code point is
    // larger.
    const std::tuple<std::string, std::string, int> cases[] = {
        {"a", "a", 0},       {"", "a", -1},  {"B", "a", -1},         {"ab", "a", 1},          {"x\uFF5E", "x😀", 1},
        {"😀", "\uE000", -1}, {"😀", "😁", -1}, {"é\uFF5Ez", "é😀a", 1}, {"\xE2\x82", "\xE2", 1}, {"\xE2", "\xE2\x82", -1},
    };
    for (const auto& [a, b, order] : cases) {
        EXPECT_EQ(utf8::compareUtf16(a, b), order) << a << " " << b;
        EXPECT_EQ(utf8::compareUtf16(b, a), -order) << a << " " << b;
    }
}

TEST(Utf8, TrimsUnicodeWhiteSpace) {
    EXPECT_EQ(utf8::trim("\u00A0 a é\u3000\n"), "a é");
    EXPECT_FALSE(exts::StringExts::isEmpty(" \u2003"));
    EXPECT_TRUE(exts::StringExts::isEmpty(" \u2003", true));
}

TEST(Guid, ReadsItsTextForms) {
    const std::string text = "00112233-4455-6677-8899-aabbccddeeff";
    const Guid guid = Guid::parseOrThrow(" {" + text + "}");
    EXPECT_EQ(toText(guid), text);
    EXPECT_EQ(Guid::parse("00112233445566778899AABBCCDDEEFF"), some(guid));
    // The first three groups are stored with their bytes reversed, the last eight bytes in reading
    // order.
    EXPECT_EQ(asHexString(guid.toByteArray()), "33221100554477668899aabbccddeeff");
    EXPECT_EQ(Guid::fromByteArray(guid.toByteArray()), guid);
    for (const char* bad : {"", "0011223-34455-6677-8899-aabbccddeeff", "g0112233445566778899aabbccddeeff"}) {
        EXPECT_TRUE(Guid::parse(bad).isNone()) << bad;
    }
    EXPECT_NE(Guid::NewGuid(), Guid::NewGuid());
}

} // namespace
} // namespace qel::lib
