/*
 * Follows log lines from the logger into the saved log, the console's rows and the error overlay.
 * Some tests call the row and overlay code directly to check cutting, colours and limits, others
 * log through Debug and read what is shown. Lines from other threads, and lines logged while rows
 * are being made, appear after a step, so those tests step before they look. The saved log is
 * static, which is why the fixture clears it.
 */
#include <thread>

#include "console_fixture.h"
#include "platform/engine/content/registration.h"
#include "toolkit/console/errors_in_your_face.h"

namespace vrk {
namespace {

using testing::ElementsAre;
using testing::MatchesRegex;

class ConsoleLogTest : public ConsoleTest {
protected:
    ConsoleLogTest() {
        // Registering comes before clearing, so a test starts with the listener in place and no
        // lines left from setup or from an earlier test.
        DConsole::registerLogMessages();
        DConsole::clearSavedLog();
    }

    static std::vector<std::string> texts(const std::vector<LogElementPtr>& rows) {
        std::vector<std::string> all;
        for (const auto& row : rows) all.push_back(row->data.text);
        return all;
    }

    std::vector<std::string> cache;
};

TEST_F(ConsoleLogTest, RowsCarryTimeTagAndColourAndAreCutToTheWidth) {
    // An empty message still makes one row, with the time, the tag and the space after it.
    const auto rows = DConsole::createEntries({"", LogType::Warning}, nullptr, cache, 200);
    ASSERT_EQ(rows.size(), 1u);
    // Hours of the 12-hour clock.
    EXPECT_THAT(rows[0]->data.text, MatchesRegex("(0[1-9]|1[0-2]):[0-5][0-9]:[0-5][0-9] WARN "));
    EXPECT_EQ(Color32(rows[0]->data.color), Color32(213, 144, 0, 255));
    EXPECT_EQ(rows[0]->height(), 20);

    // 113 units hold 10 characters; the rows come from the last up.
    const auto wrapped = DConsole::createEntries({"abc\n0123456789xy", LogType::Log}, nullptr, cache, 113);
    EXPECT_THAT(texts(wrapped), ElementsAre("xy", "0123456789", "bc", MatchesRegex("..:..:.. a")));
    EXPECT_EQ(wrapped[0]->data.color, Color::black);

    const std::tuple<LogType, const char*, Color> looks[] = {{LogType::Error, " ERROR x", Color(1, 0, 0, 1)},
                                                             {LogType::Assert, " ASSERT x", Color(1, 0, 1, 1)},
                                                             {LogType::Exception, " EXCEPTION x", Color(1, 0, 0, 1)},
                                                             {LogType::Log, " x", Color(0, 0, 0, 1)}};
    for (const auto& [type, ending, color] : looks) {
        const auto row = DConsole::createEntries({"x", type}, nullptr, cache, 1000).at(0)->data;
        // The time takes 8 characters.
        EXPECT_EQ(row.text.substr(8), ending);
        EXPECT_EQ(row.color, color) << ending;
    }
    // A type outside the enum has no colour or tag and must be refused.
    EXPECT_THROW(DConsole::createEntries({"x", static_cast<LogType>(9)}, nullptr, cache, 100), ArgumentException);
    // A width too small for even one character must still give rows, and must not loop for ever or
    // drop the message.
    EXPECT_FALSE(DConsole::createEntries({"narrow", LogType::Error}, nullptr, cache, 5).empty());
}

TEST_F(ConsoleLogTest, AReleaseBuildAtInfoKeepsTheNewest201Lines) {
    Log::d().setLevel(LogLevel::INFO);
    for (int line = 1; line <= 202; ++line) Debug::log(format("line {0}", line));
    const auto saved = DConsole::savedLog();
    ASSERT_EQ(saved.size(), 201u);
    EXPECT_EQ(saved.front().message, "line 2");
    EXPECT_EQ(saved.back(), (DConsole::LogEntry{"line 202", LogType::Log}));

    // At DEBUG the limit does not apply: all ten further lines stay, 201 + 10 = 211.
    Log::d().setLevel(LogLevel::DEBUG);
    for (int line = 0; line < 10; ++line) Debug::log("more");
    EXPECT_EQ(DConsole::savedLog().size(), 211u);
}

TEST_F(ConsoleLogTest, TheOpenConsoleShowsSavedAndLiveLinesNewestOnTop) {
    Debug::log("before");
    console().show();
    Debug::logWarning("after");
    takeWarnings();
    auto rows = shownRows();
    ASSERT_GE(rows.size(), 2u);
    EXPECT_THAT(rows[0], MatchesRegex("..:..:.. WARN after"));
    EXPECT_THAT(rows[1], MatchesRegex("..:..:.. before"));

    // Joining makes sure the line is logged before the step. The row appears in that step, since a
    // line from another thread waits for the main one.
    std::thread([] { Debug::log("from a thread"); }).join();
    step();
    EXPECT_THAT(shownRows()[0], MatchesRegex("..:..:.. from a thread"));
}

TEST_F(ConsoleLogTest, ClearingTheVisibleLogKeepsTheSavedOne) {
    Debug::log("kept");
    console().show();
    press("DConsole", "Clear visible log");
    EXPECT_EQ(shownRows().size(), 1u) << "only the press's own line";
    // Showing the console again builds its rows from the saved log, which holds "kept" as well as
    // the line of the press.
    console().show();
    EXPECT_GE(shownRows().size(), 2u);

    press("DConsole", "Clear saved log");
    // Clearing may leave the line that the press itself logs, so up to one entry is allowed in the
    // log and in the view.
    EXPECT_TRUE(DConsole::savedLog().size() <= 1);
    EXPECT_LE(shownRows().size(), 1u);
}

/// A row that logs as it wakes, while it has lines left.
class LoudRow final : public SceneComponent {
public:
    static inline int linesLeft = 0;

private:
    void awake() override {
        // The count drops before the line is logged, so a row made for that line finds 0 left and
        // stays quiet. Without a limit each new row would log a line that needs another row.
        if (linesLeft > 0 && linesLeft--) Debug::log("a row woke");
    }
};

TEST_F(ConsoleLogTest, LinesLoggedWhileRowsAreMadeWaitTheirTurn) {
    // The type must be known before the template that names LoudRow is loaded.
    registerObjectTypes<LoudRow>();
    Resources::addFile("templates/loud_console", R"(
extends: templates/console/debug_console_template
children:
  Templates/LogRow: {LoudRow: })");
    Debug::log("saved");
    // The row made for the saved line logs: the saved log's lock must not be held meanwhile.
    LoudRow::linesLeft = 1;
    console().show(None, Resources::require<DebugConsoleBinding>("templates/loud_console"));
    // The line logged while the saved rows were being made is in the saved log, but it must not
    // get into the list that show() was still filling.
    EXPECT_THAT(shownRows(), ElementsAre(MatchesRegex("..:..:.. saved")));
    EXPECT_EQ(DConsole::savedLog().back().message, "a row woke");

    // The row made for this line logs again, while the list is being laid out.
    LoudRow::linesLeft = 1;
    Debug::log("live");
    // Gives the waiting line time to get its row, which belongs above the line whose row logged
    // it.
    step(2);
    EXPECT_THAT(shownRows(), ElementsAre(MatchesRegex("..:..:.. a row woke"), MatchesRegex("..:..:.. live"),
                                         MatchesRegex("..:..:.. saved")));
}

TEST_F(ConsoleLogTest, ALineQueuedForAClosedPanelIsDropped) {
    console().show();
    std::thread([] { Debug::log("late"); }).join();
    // The line still waits for its row when the panel goes. The steps after this must drop it
    // without touching the destroyed view, while the saved log keeps it.
    console().destroy();
    step(2);
    EXPECT_TRUE(console().current().isNone());
    EXPECT_EQ(DConsole::savedLog().back().message, "late");
}

class ErrorsInYourFaceTest : public ConsoleLogTest {
protected:
    // Made after the base constructors have run, which it relies on: the template is found in the
    // assets they mount.
    Handle<ErrorsInYourFace> overlay =
        instantiate(Resources::require<ErrorsInYourFace>("templates/console/errors_in_your_face_canvas"));
};

TEST_F(ErrorsInYourFaceTest, ShowsHandledLinesNewestFirstAndHidesOnTheButton) {
    // Creating Init hides the overlay, and nothing is listened to until setEnabled(true).
    ErrorsInYourFace::Init face(overlay);
    EXPECT_FALSE(overlay->node().activeSelf());
    face.setEnabled(true);
    // A plain line is not one of the handled types, so it must not bring up the overlay.
    Debug::log("plain");
    EXPECT_FALSE(overlay->node().activeSelf());
    Debug::logError("first");
    Debug::logWarning("second");
    takeErrors();
    takeWarnings();
    EXPECT_TRUE(overlay->node().activeSelf());
    EXPECT_EQ(overlay->_errorsText->text(),
              "<color=#FFEB04>second</color>\n<color=#808080><size=20></size></color>\n"
              "<color=#FF0000>first</color>\n<color=#808080><size=20></size></color>");

    // The button hides the overlay but keeps its entries. There are still 2 at the end, as the
    // error logged after disabling is not taken in.
    overlay->_hideButton->onClick.emit();
    EXPECT_FALSE(overlay->node().activeSelf());
    face.setEnabled(false);
    Debug::logError("unheard");
    takeErrors();
    EXPECT_EQ(face.entries().size(), 2u);
}

TEST_F(ErrorsInYourFaceTest, OldEntriesMakeWayAndAreCounted) {
    // A size of 0 leaves the stack trace out of the entry, so its length is the message plus 23
    // for the colour tags, 15 before and 8 after.
    overlay->_stacktraceTextSize = 0;
    ErrorsInYourFace::Init face(overlay, 100);
    face.handle(std::string(37, 'a'), "", LogType::Error); // 60 with its markup
    face.handle(std::string(27, 'b'), "", LogType::Error); // 50
    // The total is checked before a new entry goes in. It is 60 + 50 = 110 by now, over 100, so
    // the oldest entry goes and "c" joins the one of 50.
    face.handle("c", "", LogType::Error);
    EXPECT_EQ(face.entries().size(), 2u);
    EXPECT_EQ(face.removedMessages(), 1);
    EXPECT_TRUE(overlay->_errorsText->text().ends_with("\nRemoved messages: 1"));
    EXPECT_TRUE(face.entries().front().starts_with("<color=#FF0000>c<"));
}

// Lengths count UTF-16 units, and a total of exactly the most is kept.
TEST_F(ErrorsInYourFaceTest, TheMostIsCountedInUnitsAndKeptWhole) {
    overlay->_stacktraceTextSize = 0;
    ErrorsInYourFace::Init face(overlay, 100);
    std::string accents;
    for (int i = 0; i < 37; ++i) accents += "\u00e9";
    face.handle(accents, "", LogType::Error);              // 60 units with its markup
    face.handle(std::string(17, 'b'), "", LogType::Error); // 40
    // The total stands at 60 + 40 = 100, which is not over the limit, so all three entries stay.
    // Counted in UTF-8 bytes the accents would take 74 instead of 37 and the first entry would be
    // removed.
    face.handle("c", "", LogType::Error);
    EXPECT_EQ(face.entries().size(), 3u);
    EXPECT_EQ(face.removedMessages(), 0);
}

TEST_F(ErrorsInYourFaceTest, EachSeverityHasItsColour) {
    overlay->_stacktraceTextSize = 0;
    // Each severity gets a colour of its own, so a mix-up between two of them cannot go unnoticed.
    // A channel of 0.5 becomes 80 in hex, as 127.5 is rounded up to 128.
    overlay->_errorColor = Color(1, 0, 0, 1);
    overlay->_exceptionColor = Color(0, 0, 1, 1);
    overlay->_assertColor = Color(0, 1, 1, 1);
    overlay->_warningColor = Color(1, 1, 0, 1);
    overlay->_logColor = Color(0.5f, 0.5f, 0.5f, 1);
    ErrorsInYourFace::Init face(overlay);
    const std::pair<LogType, const char*> cases[] = {{LogType::Error, "FF0000"},
                                                     {LogType::Exception, "0000FF"},
                                                     {LogType::Assert, "00FFFF"},
                                                     {LogType::Warning, "FFFF00"},
                                                     {LogType::Log, "808080"}};
    for (const auto& [type, hex] : cases) {
        face.handle("m", "", type);
        // New entries go to the front, so this is the one just handled.
        EXPECT_EQ(face.entries().front(), format("<color=#{0}>m</color>", hex)) << hex;
    }
}

TEST(InspectorStateExposer, ValuesMatchByKindAndCompareByValue) {
    using E = InspectorStateExposer;
    const E::FloatValue half(0.5f);
    std::string called;
    // Each handler adds its own letter, so the string shows both which one ran and that no other
    // did.
    IValueMatcher::voidMatch(
        half, [&](const auto&) { called += "s"; }, [&](const auto&) { called += "f"; },
        [&](const auto&) { called += "o"; }, [&](const auto&) { called += "a"; });
    EXPECT_EQ(called, "f");
    EXPECT_EQ(half, E::FloatValue(0.5f));
    // Values of different kinds are never equal here, even if they would read the same as text.
    EXPECT_FALSE(half == E::StringValue("0.5"));
    EXPECT_EQ(E::StringValue("x").ToString(), "StringValue(value: x)");

    // A fifth kind of value that the matcher has no handler for. It must throw, not fall through
    // to one of the four.
    struct Other final : E::IValue {
        bool Equals(const IValue&) const override { return false; }
        std::int32_t GetHashCode() const override { return 0; }
        std::string ToString() const override { return "Other"; }
    };
    const auto toNumber = [](const auto&) { return 1; };
    EXPECT_THROW(IValueMatcher::match(Other(), toNumber, toNumber, toNumber, toNumber), ArgumentOutOfRangeException);
}

} // namespace
} // namespace vrk
