#include "core/text/letter_case.h"

#include <gmock/gmock.h>

namespace qel::lib::utf8 {
namespace {

TEST(LetterCase, MapsTheSingleCounterpartsAndLeavesEverythingElse) {
    struct Case {
        std::string text, lower, upper;
    };
    const Case cases[] = {
        {"", "", ""},
        {"Hello, World 42!", "hello, world 42!", "HELLO, WORLD 42!"},
        {"Élodie Ñúñez Øst Þór", "élodie ñúñez øst þór", "ÉLODIE ÑÚÑEZ ØST ÞÓR"},
        // Signs stay; ß has no single capital, µ's capital is Greek.
        {"×÷µß Ÿÿ", "×÷µß ÿÿ", "×÷Μß ŸŸ"},
        {"Łódź Ĳssel Ŋ Ķĸ", "łódź ĳssel ŋ ķĸ", "ŁÓDŹ ĲSSEL Ŋ Ķĸ"},
        // Letters whose counterpart leads elsewhere, and ŉ with none.
        {"ſ ı İ ŉ", "ſ ı i ŉ", "S I İ ŉ"},
        // No final sigma is made, and one already there stays small.
        {"ΟΔΥΣΣΕΥΣ", "οδυσσευσ", "ΟΔΥΣΣΕΥΣ"},
        {"Οδυσσεύς", "οδυσσεύς", "ΟΔΥΣΣΕΎΣ"},
        {"Άρης ΐ ϐϑ ϴ Ϲϲ Ͻ", "άρης ΐ ϐϑ θ ϲϲ ͻ", "ΆΡΗΣ ΐ ΒΘ ϴ ϹϹ Ͻ"},
        {"Ёлка Юля Щука", "ёлка юля щука", "ЁЛКА ЮЛЯ ЩУКА"},
        {"Ѣѣ Ґґ Ӂӂ Ӏӏ Ӿӿ", "ѣѣ ґґ ӂӂ ӏӏ ӿӿ", "ѢѢ ҐҐ ӁӁ ӀӀ ӾӾ"},
        {"Zoë Ωmega Ёж 😀", "zoë ωmega ёж 😀", "ZOË ΩMEGA ЁЖ 😀"},
        // Latin Extended-B and Additional, Armenian, Cyrillic Supplement: outside the mapped blocks.
        {"Ǆǆ ẞ Աա Ԁԁ", "Ǆǆ ẞ Աա Ԁԁ", "Ǆǆ ẞ Աա Ԁԁ"},
        // Malformed bytes stay as they are: a stray lead, a stray byte, an overlong form, a cut-off character.
        {"A\xC3(Б\xFF\xC0\x81Я\xD0", "a\xC3(б\xFF\xC0\x81я\xD0", "A\xC3(Б\xFF\xC0\x81Я\xD0"},
        {"\xE2\x82Ш", "\xE2\x82ш", "\xE2\x82Ш"},
    };
    for (const auto& [text, lower, upper] : cases) {
        EXPECT_EQ(toLowerCase(text), lower) << text;
        EXPECT_EQ(toUpperCase(text), upper) << text;
    }
}

TEST(LetterCase, EveryPairLeadsBackButTheOneWayLetters) {
    // Each of these has a counterpart whose own counterpart is another letter.
    const std::u32string lowersElsewhere = U"İϴ";
    const std::u32string uppersElsewhere = U"µıſςϐϑϕϖϰϱϵ";
    for (char32_t c = 0; c < 0x600; ++c) {
        const char32_t lower = lowerCase(c), upper = upperCase(c);
        EXPECT_TRUE(lower == c || upper == c) << std::hex << static_cast<unsigned>(c);
        if (lower != c && lowersElsewhere.find(c) == std::u32string::npos) {
            EXPECT_EQ(upperCase(lower), c) << std::hex << static_cast<unsigned>(c);
        }
        if (upper != c && uppersElsewhere.find(c) == std::u32string::npos) {
            EXPECT_EQ(lowerCase(upper), c) << std::hex << static_cast<unsigned>(c);
        }
    }
}

} // namespace
} // namespace qel::lib::utf8
