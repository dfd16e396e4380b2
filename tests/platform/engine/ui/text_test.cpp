/*
 * Checks text from markup to glyphs. The markup tests parse strings without an engine and look at
 * the resulting characters and their styles. The label tests spawn a Text in a box of 100 by 50
 * and read its layout, links or mesh, which are there without a frame being run. The font tests
 * cover the fallbacks for characters that the main face lacks, and a face whose file shrinks while
 * it is open.
 */
#include "platform/engine/text/text.h"

#include <filesystem>

#include <unistd.h>

#include "core/text/format.h"
#include "core/text/utf8.h"
#include "platform/engine/support/engine_test.h"
#include "platform/engine/text/font_face.h"
#include "platform/engine/text/glyph_atlas.h"

namespace kestrum {

/// Opens a font file wherever it lies, as an installed fallback is opened.
struct FontFaceTest : testing::Test {
    static std::unique_ptr<FontFace> installed(const std::string& path) {
        return std::unique_ptr<FontFace>(new FontFace(FontFace::Installed{path}));
    }
};

namespace {

RichText parsed(std::string_view markup) {
    RichText text;
    text.parse(markup);
    return text;
}

// Drops the styles and encodes the characters as UTF-8 again, so that a result can be compared
// with its markup byte for byte.
std::string shown(std::string_view markup) {
    std::string result;
    for (const auto& styled : parsed(markup).chars) utf8::append(result, styled.code);
    return result;
}

TEST(RichTextTest, WhatIsNoTagShows) {
    for (const char* text :
         {"a < b > c", "<", "<>", "<size=x>", "<size=nan>", "<color=#12>", "<sprite=-1>", "</what>"}) {
        EXPECT_EQ(shown(text), text);
    }
    // A stray end tag of a known kind vanishes, tag names ignore case, and br becomes a line
    // break. An unclosed noparse holds to the end, so the last tag shows.
    EXPECT_EQ(shown("</b><B>•</b><br><noparse><i>"), "•\n<i>");
}

TEST(RichTextTest, LiteralSurvivesItsOwnEndTag) {
    // The typed text tries to end the literal early and set a size, and its last character could
    // join with the tag that follows. Neither may happen.
    const std::string typed = "</noparse><size=900>x<";
    EXPECT_EQ(shown("<b>" + RichText::literal(typed) + "</b>"), typed);
}

TEST(RichTextTest, TagsNestCrossAndStayOpen) {
    // The bold ends while the inner colour is still open, and the colour's end tag then brings
    // back the outer red for c. The size is never closed and still applies to d.
    const auto chars = parsed("<color=#FF0000><b>a<color=#00ff00>b</b></color>c<size=50%>d").chars;
    EXPECT_EQ(chars[1].color, Color32(Color::green));
    EXPECT_TRUE(chars[1].bold);
    EXPECT_EQ(chars[2].color, Color32(Color::red));
    EXPECT_FALSE(chars[2].bold);
    EXPECT_EQ(chars[3].relativeSize, 0.5f);
}

class TextTest : public EngineTest {
protected:
    Handle<Text> label(const std::string& fields) {
        // The fields land inside a one-line YAML mapping, on the third line of the document. The
        // missing font test expects that line number in its message.
        return spawn("pivot: BottomLeft\nsize: [100, 50]\nText: {size: 20, " + fields + "}")->getComponent<Text>();
    }
};

TEST_F(TextTest, WrapsAtSpacesAndSplitsOnlyWordsThatCannotFit) {
    const auto lines = label("text: \"a few mmmmmmmm\\n\"")->layout().lines();
    // The lines are "a few ", two pieces of the long word, and the empty line that the final break
    // opens.
    ASSERT_EQ(lines.size(), 4);
    // The long word first moves to a line of its own, after the six characters of "a few ", and is
    // split only there.
    EXPECT_EQ(lines[1].begin, 6);
    for (const auto& line : lines) EXPECT_LE(line.width, 100);
}

// The space that ends a wrapped line takes no room: what shows of each line starts, centres or ends where it should.
TEST_F(TextTest, AWrappedLineIsAlignedByWhatShowsOfIt) {
    const std::string shownText = "ab cd ef gh ij kl mn";
    for (const auto& [align, fraction] : {std::pair{"Left", 0.f}, std::pair{"Center", 0.5f}, std::pair{"Right", 1.f}}) {
        SCOPED_TRACE(align);
        const auto& layout = label(format("text: {0}, align: {1}", shownText, align))->layout();
        ASSERT_GE(layout.lines().size(), 2);
        // Makes sure that the first line really wrapped at a space, as the test is about that
        // space. Plain ASCII without tags lets string and layout share their indices.
        ASSERT_EQ(shownText[layout.lines()[0].end - 1], ' ');
        for (const auto& line : layout.lines()) {
            int last = line.end - 1;
            while (last > line.begin && shownText[last] == ' ') --last;
            const auto& chars = layout.chars();
            const float start = chars[line.begin].pen.x, end = chars[last].pen.x + chars[last].width();
            EXPECT_NEAR(end - start, line.width, 0.01f);
            EXPECT_NEAR(start, (100 - (end - start)) * fraction, 0.01f);
        }
    }
}

TEST_F(TextTest, ShrinksRatherThanSplitsAWord) {
    const auto& layout = label("text: mmmmmmmm, minSize: 4")->layout();
    ASSERT_EQ(layout.lines().size(), 1);
    // The tolerance accepts 97.99 to 100.01, so the word must not only fit but nearly fill the
    // box: shrinking further than needed fails too.
    EXPECT_NEAR(layout.lines()[0].width, 99, 1.01);
}

TEST_F(TextTest, EllipsisKeepsItInTheBox) {
    for (const std::string wrap : {"true", "false"}) {
        const auto text = label("text: word word word word word word word, ellipsis: true, wrap: " + wrap);
        // The box is 50 high, which has room for two lines at this size; without wrapping there is
        // one, cut to the width.
        EXPECT_EQ(text->layout().lines().size(), wrap == "true" ? 2 : 1);
        EXPECT_LE(text->layout().lines().back().width, 100);
    }
}

TEST_F(TextTest, FindsTheLinkUnderAPoint) {
    const auto text = label(R"(text: 'no <link="a">A</link><link=b>B</link>', align: Right)");
    // Aligned right, the text ends at x 100, so B lies under 97 and A under 82. At 55 there is
    // only plain text, and y 2 is below the line; both give -1.
    EXPECT_EQ(text->links().at(text->findLink({97, 25}, nullptr)), "b");
    EXPECT_EQ(text->findLink({82, 25}, nullptr), 0);
    EXPECT_EQ(text->findLink({55, 25}, nullptr), -1);
    EXPECT_EQ(text->findLink({97, 2}, nullptr), -1);
}

TEST_F(TextTest, OlderLabelsFollowWhenTheAtlasStartsOver) {
    const auto old = label("text: A");
    const auto before = old->mesh().vertices[2].uv;
    const auto firstAtlas = GlyphAtlas::texture();
    std::string many;
    // These 336 characters are meant to overfill the atlas; the assertion after the rebuild stops
    // the test if it did not start over.
    for (char32_t code = 0x100; code < 0x250; ++code) utf8::append(many, code);
    label("text: " + many)->rebuild();
    ASSERT_NE(GlyphAtlas::texture(), firstAtlas);
    EXPECT_NE(old->mesh().vertices[2].uv, before);
}

// Letters come from the face, emoji and symbols from a fallback; joiners and variation selectors take no room, and
// what no font has still shows, as a box, rather than nothing.
TEST_F(TextTest, CharactersTheFaceLacksComeFromAFallback) {
    const auto& font = Font::standard();
    const auto& layout = label("text: \"a\\U0001F525\\u2764\\uFE0F\\U0001F600\\u200D\\U000F0000\"")->layout();
    const auto chars = layout.chars();
    // One entry for each code point: a, fire, heart, variation selector, face, joiner and the
    // private character. The invisible ones keep their entries, so indices still match the text.
    ASSERT_EQ(chars.size(), 7);
    EXPECT_EQ(chars[0].face, &font.face(false));
    for (const int emoji : {1, 2, 4}) {
        EXPECT_NE(chars[emoji].face, &font.face(false)) << emoji;
        EXPECT_NE(chars[emoji].glyph, 0u) << emoji << " is drawn, not a box";
    }
    for (const int invisible : {3, 5}) EXPECT_EQ(chars[invisible].advance, 0) << invisible;
    EXPECT_EQ(chars[6].glyph, 0u) << "a private character has no font";
    EXPECT_GT(chars[6].advance, 0) << "and shows as a box";
    EXPECT_NE(chars[6].face, nullptr);

    for (const char32_t code : {U'a', U'\u00E9', U'\u0416', U'\U0001F525', U'\U0001F600', U'\u2764', U'\uFE0F', U' '})
        EXPECT_TRUE(font.draws(code)) << static_cast<int>(code);
    for (const char32_t code : {U'\U000F0000', U'\u0007'}) EXPECT_FALSE(font.draws(code)) << static_cast<int>(code);
}

// An installed font's file may be cut short while the game runs: what can no longer be read is missing, not a crash.
TEST_F(FontFaceTest, AFileCutShortWhileOpenGivesMissingGlyphs) {
    namespace fs = std::filesystem;
    // The process id keeps test runs at the same time out of each other's folders, and the copy
    // keeps the system's font from being cut.
    const auto folder = fs::path(testing::TempDir()) / format("stravelle-font-{0}", ::getpid());
    fs::create_directories(folder);
    const auto copy = folder / "DejaVuSans.ttf";
    fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", copy, fs::copy_options::overwrite_existing);
    const auto face = installed(copy.string());
    const auto a = face->glyph(U'a');
    ASSERT_NE(a.index, 0u);
    const auto drawn = face->field(a.index);
    ASSERT_GT(drawn.width, 0);
    // Looked up but deliberately not drawn: after the cut its index is known while its picture can
    // no longer be read.
    const auto zhe = face->glyph(U'\u0416');
    ASSERT_NE(zhe.index, 0u);

    fs::resize_file(copy, 4096);
    const auto missing = face->glyph(U'\U000F0000');
    EXPECT_EQ(missing.index, 0u);
    // None of these was asked for before the cut, so no earlier answer can stand in for the file.
    // They must match a character that the font never had.
    for (const char32_t code : {U'b', U'\u00E9', U'\u03A9', U'\U0001F525'}) {
        const auto glyph = face->glyph(code);
        EXPECT_EQ(glyph.index, missing.index) << static_cast<int>(code);
        EXPECT_EQ(glyph.advance, missing.advance) << static_cast<int>(code);
    }
    EXPECT_EQ(face->field(zhe.index).width, 0) << "a glyph looked up before but not drawn draws nothing";
    EXPECT_EQ(face->glyph(U'a').advance, a.advance) << "what was read before stays";
    EXPECT_EQ(face->field(a.index).pixels, drawn.pixels);
    fs::remove_all(folder);
}

TEST_F(TextTest, AMissingFontIsReportedAtItsLine) {
    EXPECT_THAT([&] { label("font: {regular: Nothing.ttf}"); },
                testing::ThrowsMessage<Exception>(testing::ContainsRegex(":3.*Nothing.ttf")));
}

} // namespace
} // namespace kestrum
