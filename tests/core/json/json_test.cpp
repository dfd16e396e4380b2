/*
 * Checks the JSON reader and writer mostly by round trip: a text goes through Deserialize into a
 * node, and Serialize writes that node in a compact form to compare with the expected one. Where
 * writing would blur the result, as with decoded bytes, a number's sign or the last bit of a
 * double, the node is looked at directly. Reading forgives stray commas, unknown escapes and bad
 * values, but throws FormatException for text that ends too early or nests too deep. Other tests
 * cover key lookup, how long parts of a document live, and masking of tokens in raw text.
 */
#include "core/json/json.h"

#include <bit>
#include <cmath>
#include <map>

#include <gmock/gmock.h>

#include "core/exts/number_parsing.h"
#include "core/json/token_masking.h"

namespace qel::lib {
namespace {

using Json::Deserialize;
using Json::Serialize;

// A bad element is replaced by null where the reader can go on, as in "[1 } 2]". A bad word ends
// its list instead: in "[[oops], 2]" the inner list becomes null, its bracket then closes the
// outer list, and the 2 is dropped.
TEST(Json, ReadsLeniently) {
    const std::pair<std::string, std::string> cases[] = {
        {R"( {"a": [1, -2, 1.5, true, false, null], "b": {}} tail)", R"({"a":[1,-2,1.5,true,false,null],"b":{}})"},
        {R"({,"a":1,,"b":2 "a":3,})", R"({"a":3,"b":2})"},
        {"[1,,2,]", "[1,2]"},
        {"[1 } 2]", "[1,null,2]"},
        {R"([{"a" 1, 2])", "[null,1,2]"},
        {"[1, oops]", "null"},
        {"\xEF\xBB\xBF{\"a\": 1}", R"({"a":1})"},
        {"[[oops], 2]", "[null]"},
        {"\u2003[\u00a01\u3000]", "[1]"},
        {"  ", "null"},
        {":", "null"},
        {R"("open)", R"("open")"},
        {"\"a\\qb\\é\\/\\t\x0b\"", R"("ab/\t\u000b")"},
        {"\"\\b\\f\\r\\n ~\x7f\"", R"("\b\f\r\n ~\u007f")"},
        {R"("\u00E9é\ud83d\ude00\u0000")", R"("\u00e9\u00e9\ud83d\ude00\u0000")"},
        {"\"\\ud83d\\u0041\\ude00\xff\"", R"("\ufffdA\ufffd\ufffd")"},
        {"[12abc, 1.2.3, -, 1e999, -Infinity, 7]", "[null,null,null,null,null,7]"},
    };
    for (const auto& [text, written] : cases) EXPECT_EQ(Serialize(Deserialize(text)), written) << text;
}

TEST(Json, StringsReadAlikeWhereverTheirEndsEscapesAndLettersFall) {
    // Plain runs are scanned a word of eight bytes at a time, so each mark stands at every place of a word and past it.
    const std::pair<std::string, std::string> marks[] = {
        {"\\n", "\n"},
        {"\xc3\xa9", "\xc3\xa9"},
        {"\xe2\x82\xac", "\xe2\x82\xac"},
        {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
        {"\\ud83d\\ude00", "\xf0\x9f\x98\x80"},
        {"\xe2\x82", "\xef\xbf\xbd"},
        {"\xc3", "\xef\xbf\xbd"},
    };
    // Up to 19 letters before the mark put it at each offset of two whole words and into a third.
    // The second loop moves the closing quote in the same way.
    for (std::size_t before = 0; before < 20; ++before) {
        for (std::size_t after = 0; after < 10; ++after) {
            // 0x7f is the highest one-byte character, just below the bytes that start or continue
            // a longer one, so it must pass as plain text.
            const std::string a(before, 'a'), b(after, '\x7f');
            for (const auto& [mark, read] : marks) {
                // The last two marks are sequences cut short. They give a single replacement
                // character and must not swallow what follows, which is the closing quote when b
                // is empty.
                EXPECT_EQ(*Deserialize('"' + a + mark + b + '"').asText(), a + read + b) << before << ' ' << mark;
            }
            EXPECT_EQ(*Deserialize('"' + a + "\\\"" + b).asText(), a + '"' + b);
            const std::string pair = "[\"" + a + "\",\"" + std::string(after, 'b') + "\"]";
            EXPECT_EQ(Serialize(Deserialize(pair)), pair);
        }
    }
}

TEST(Json, LongStringsReadWhole) {
    // Longer than the reader's first buffer, and malformed bytes, which are read as three each.
    std::string text = "[\"", read;
    for (int i = 0; i < 6000; ++i) {
        switch (i % 7) {
            case 0: text += "\\t", read += '\t'; break;
            case 3: text += "\\u00e9", read += "\xc3\xa9"; break;
            case 5: text += "\xff", read += "\xef\xbf\xbd"; break;
            default: text += static_cast<char>('a' + i % 26), read += static_cast<char>('a' + i % 26); break;
        }
    }
    // These 3000 bytes become 9000, so the result outgrows the text it is read from and a buffer
    // sized by the input would be too small.
    for (int i = 0; i < 3000; ++i) text += "\xff", read += "\xef\xbf\xbd";
    // The next string is written into the same buffer.
    const auto list = Deserialize(text + R"(","x\ny"])");
    EXPECT_EQ(*(*list.asList())[0].asText(), read);
    EXPECT_EQ(*(*list.asList())[1].asText(), "x\ny");
}

// Whole numbers stay integers as long as 64 bits hold them: 18446744073709551615 is still
// unsigned, while one more is compared with the double 0x1p64. Below zero the same change comes
// after -9223372036854775808. A point or an exponent makes a real.
TEST(Json, GivesEachNumberItsKind) {
    const std::pair<std::string, JsonNode> cases[] = {
        {"12", 12u},
        {"-3", -3},
        {"1.0", 1.0},
        {"1e5", 1e5},
        {"1E-05", 1e-5},
        {"1E+20", 1e20},
        {"1e-999", 0.0},
        {"5e-324", 5e-324},
        {"18446744073709551615", UINT64_MAX},
        {"18446744073709551616", 0x1p64},
        {"-9223372036854775808", INT64_MIN},
        {"-9223372036854775809", -0x1p63},
        {"9999999999999999999", 9999999999999999999u},
        {"-0", 0},
        {"007", 7u},
        {"-0.0", -0.0},
        {"1e0005", 1e5},
        {"1e00005", 1e5},
        {"2.5e-3", 2.5e-3},
        {"1.", 1.0},
        {"1.", 1.0},
        {"-.5", -0.5},
    };
    for (const auto& [text, node] : cases) EXPECT_TRUE(Deserialize(text) == node) << text;
    // Floating-point comparison treats 0.0 and -0.0 as equal, so the sign has to be checked by its
    // bit.
    EXPECT_TRUE(std::signbit(Deserialize("-0.0").asReal().get()));
}

// The fixed texts sit at the limits of exact doubles: 9007199254740993 is 2^53 + 1, which a double
// can't hold, and 1e22 is the largest power of ten it holds exactly.
TEST(Json, ReadsDecimalsAsTheFullConversionDoes) {
    // Short decimals take a quicker way than the full conversion: each must give the same double to the last bit.
    std::vector<std::string> texts = {
        "9007199254740993.0",    "9007199254740992.5",   "1e22",   "1e23", "4.5e-22", "4.5e-23",
        "1234567890123456789.0", "123456789012345678.9", "0.1e-22"};
    // The seed is fixed, so a failing text turns up again on the next run.
    std::uint64_t seed = 7;
    const auto next = [&](std::uint64_t below) {
        seed = seed * 6364136223846793005u + 1442695040888963407u;
        // The low bits of such a generator repeat after short periods, so the upper 31 are used.
        return (seed >> 33) % below;
    };
    for (int i = 0; i < 5000; ++i) {
        // At most 9 + 9 + 1 = 19 digits, fewer when a part comes out short, since nothing is
        // padded.
        std::string digits = toText(next(1'000'000'000)) + toText(next(1'000'000'000)) + toText(next(10));
        // The added 1 keeps at least one digit, without which next(digits.size()) below would
        // divide by zero.
        digits.resize(1 + next(digits.size()));
        const auto point = next(digits.size());
        // The final "0" ensures a digit after the point even if the point falls behind the last
        // one: "907" with point 2 gives "907.0", with point 0 it gives "9.070".
        std::string text = (next(2) ? "-" : "") + digits.substr(0, point + 1) + "." + digits.substr(point + 1) + "0";
        // Exponents run from -30 to 29, to both sides of the powers of ten that are exact.
        if (next(2)) text += format("e{0}", static_cast<int>(next(60)) - 30);
        texts.push_back(std::move(text));
    }
    for (const auto& text : texts) {
        const auto read = Deserialize(text).asReal();
        ASSERT_TRUE(read) << text;
        // Comparing bits also tells -0.0 from 0.0, which == would not.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(read.get()),
                  std::bit_cast<std::uint64_t>(parsePlainReal<double>(text).get()))
            << text;
    }
}

TEST(Json, ReadObjectsKeepAKeysFirstPlaceAndLastValue) {
    // Up to eight members are looked through, more are indexed.
    for (const int keys : {3, 8, 9, 40}) {
        std::string text = "{";
        JsonObject set;
        for (int i = 0; i < keys * 2; ++i) {
            // 7 shares no factor with 3, 8, 9 or 40, so every key comes up exactly twice, mostly
            // out of numeric order. With 3 keys, key 0 is given 0 and then 3, and must keep 3.
            const auto key = toText(i * 7 % keys);
            text += format(R"("{0}":{1},)", key, i);
            set.set(key, std::uint64_t(i));
        }
        // Overwrites the comma left behind by the last member.
        text.back() = '}';
        const auto read = Deserialize(text);
        EXPECT_EQ(Serialize(read), Serialize(JsonNode(set))) << keys;
        // Goes one past the last key, so that a lookup that must find nothing is compared too.
        for (int key = 0; key <= keys; ++key) {
            const auto* value = read.asObject()->find(toText(key));
            const auto* expected = set.find(toText(key));
            ASSERT_EQ(value != nullptr, expected != nullptr) << key;
            EXPECT_TRUE(!value || *value == *expected) << key;
        }
    }
}

// Of more than eight members given, repeats may leave few: a copy must still find every key set on it after.
TEST(Json, ReadObjectsWithRepeatedKeysFindWhatIsSetOnThem) {
    for (const int keys : {1, 5, 8}) {
        std::string text = "{";
        // Nine members are written whatever the number of keys: with 5 keys these are 0 to 4 and
        // then 0 to 3 again.
        for (int i = 0; i < 9; ++i) text += format(R"("{0}":{1},)", i % keys, i);
        text.back() = '}';
        JsonObject object = *Deserialize(text).asObject();
        ASSERT_EQ(object.size(), std::size_t(keys));
        // Growing to twelve members takes the copy past the eight up to which members are looked
        // through.
        for (int key = keys; key < 12; ++key) object.set(toText(key), key);
        for (int key = 0; key < 12; ++key) EXPECT_NE(object.find(toText(key)), nullptr) << keys << " " << key;
    }
}

TEST(Json, FailsOnWhatCannotBeRead) {
    const auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    // 513 is one level past the deepest nesting accepted, as the last check of this test shows.
    // The depth of 200'000 must also end in an exception and not in an exhausted stack. Empty text
    // throws, although blank text reads as null.
    for (const std::string& text : {std::string(), nested(513), nested(200'000)}) {
        EXPECT_THROW(Deserialize(text), FormatException);
    }
    // Cut short, also in the middle of a word or after white space.
    for (const auto* text : {"[1", "[1 ", "[1,", "[1, nul", "[tru", R"(["\{["\{["\{)", "[[oops", "{", R"({"a":)",
                             R"({"a":1)", R"({"a" 1)", "[1:2]", R"("\u12)", R"("\u12g4")"}) {
        // "[1:2]" has its closing bracket and still throws, unlike the stray brace in "[1 } 2]".
        EXPECT_THROW(Deserialize(text), FormatException) << text;
    }
    const auto messageOf = [](std::string_view text) {
        try {
            Deserialize(text);
        } catch (const FormatException& error) {
            return error.message();
        }
        return std::string("no error");
    };
    // Positions count from zero: the list opens at 6 and the brace that doesn't fit stands at 11.
    EXPECT_EQ(messageOf(R"({"a": [1, 2})"),
              "The JSON text ends too early: the '}' at 11 does not close the list opened at 6");
    EXPECT_EQ(messageOf(R"([{"a": 1] )"),
              "The JSON text ends too early: the ']' at 8 does not close the object opened at 1");
    // The stray brace lies in a list that is closed properly later on, so the message must not
    // blame it for the missing end.
    EXPECT_EQ(messageOf(R"({"x": [1 } 2], "y": [3)"), "The JSON text ends too early");
    EXPECT_EQ(Serialize(Deserialize(nested(512))), nested(512));
}

TEST(Json, LargeObjectsKeepOrderAndReplaceInPlace) {
    JsonObject object;
    // Each key is set three times. Key 999 comes first and gets 0, 1000 and 2000, so it must stay
    // in front and hold 2000.
    for (int i = 0; i < 3000; ++i) object.set(toText(999 - i % 1000), i);
    ASSERT_EQ(object.size(), 1000u);
    int position = 0;
    for (const auto& [key, value] : object) {
        EXPECT_EQ(key, toText(999 - position));
        // The position moves on here, after the key above has been compared with it.
        EXPECT_EQ(object.find(key)->asSigned().get(), 2000 + position++);
    }
    EXPECT_EQ(object.find("1000"), nullptr);
}

// A read document's nodes share one arena: a part kept, or a copy of an object, must outlive the rest.
TEST(Json, PartsOfAReadDocumentOutliveIt) {
    auto root = Deserialize(R"({"keep": {"name": "a text longer than a short one", "list": [1, "two"]}, "drop": [3]})");
    JsonNode kept = *root.asObject()->find("keep");
    const JsonObject copied = *kept.asObject();
    const auto list = kept.asObject()->find("list")->sharedList();
    // From here on only the kept node, the copied object and the shared list can hold the arena.
    // The kept node goes next, which leaves the other two.
    root = JsonNode();
    EXPECT_EQ(Serialize(kept), R"({"name":"a text longer than a short one","list":[1,"two"]})");
    kept = JsonNode();
    EXPECT_EQ(*copied.find("name")->asText(), "a text longer than a short one");
    ASSERT_TRUE(list);
    EXPECT_EQ(*(*list)[1].asText(), "two");
}

TEST(Json, WritesTheFewestDigitsOfTwoLengths) {
    // A double is tried with 15 digits and a float with 7, so 0.1 and 0.1f look alike. The
    // exponent form starts at 1E+15 for a double, at 1E+07 for a float, and below 0.0001.
    EXPECT_EQ(Serialize(JsonList{0.1, 0.1f, 1.0, 1e20, 1e15, 1e14, 0.0001, 0.00001, 1.5e-7, 1e7f}),
              "[0.1,0.1,1,1E+20,1E+15,100000000000000,0.0001,1E-05,1.5E-07,1E+07]");
    // Where the short length would not read back as the same value, 17 or 9 digits are written, as
    // for the two thirds. 1.234567f gets by with 7.
    EXPECT_EQ(Serialize(JsonList{1.0 / 3, 1.f / 3, 1.234567f, NAN, -INFINITY}),
              "[0.33333333333333331,0.333333343,1.234567,NaN,-Infinity]");
    const std::map<int, std::vector<Option<char>>> any{{1, {some('x'), None}}};
    EXPECT_EQ(Serialize(JsonNode::from(any)), R"({"1":["x",null]})");
}

// The value behind a token's key is replaced whole. The list ends at its own bracket and not at
// the one inside the string "]", and a value cut short still gets its closing quote. A key's name
// standing as a value, as in "kind", is left alone.
TEST(Json, MasksTokensEvenInBrokenText) {
    const std::pair<std::string, std::string> cases[] = {
        {R"({"loginToken" : "a\"b", "x":1,"sessionToken":[1,{"y":"]"}]})",
         R"({"loginToken" : "#####", "x":1,"sessionToken":"#####"})"},
        {R"({"sessionToken":"cut)", R"({"sessionToken":"#####")"},
        {R"(["{\"loginToken\":\"abc\"}"])", R"(["{\"loginToken\":"#####"}"])"},
        {R"({"pushToken":"a","kind":"loginToken"})", R"({"pushToken":"a","kind":"loginToken"})"},
    };
    for (const auto& [text, masked] : cases) EXPECT_EQ(maskTokens(text), masked);
}

} // namespace
} // namespace qel::lib
