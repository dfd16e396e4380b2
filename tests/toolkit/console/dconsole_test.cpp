/*
 * Exercises the debug console from registration to button press and checks what the panel shows
 * and what reaches the log. Commands are registered on a tracker, show() builds a panel from them,
 * and the fixture's helpers then open groups, press buttons or type in the filters of that panel,
 * so the show has to come first. The sequence tests open the console from simulated input instead.
 * Objects that go away are looked for only after step() has run frames. The unlocked state belongs
 * to the process and not to a panel, so it outlasts the test that sets it.
 */
#include "console_fixture.h"
#include "platform/engine/input/input.h"
#include "platform/engine/window/screen.h"
#include "toolkit/console/console_settings.h"
#include "toolkit/console/debug_sequence.h"
#include "toolkit/diagnostics/texture_size.h"
#include "toolkit/prefs/pref_val_storage.h"

namespace vrk {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class DConsoleTest : public ConsoleTest {
protected:
    // The returned subscriptions are dropped, which leaves the tracker as the way to remove these
    // commands. The actions are empty because the callers look only at the names.
    void addGroup(const std::string& group, std::vector<std::string> names) {
        for (auto& name : names) (void)console().register_(tracker, DConsole::Command::a(group, name, [] {}));
    }
};

TEST_F(DConsoleTest, BuildersRunOnceAtTheNextShowAndTheirCommandsStay) {
    int runs = 0;
    (void)console().registrarOnShow(tracker, "Page", [&](DConsole& shown, DConsoleRegistrar& r) {
        ++runs;
        (void)r.register_("Go", [] {});
        // Added while the builders run: it waits for the next show.
        (void)shown.registrarOnShow(tracker, "Later", [&](DConsole&, DConsoleRegistrar&) { note("later"); });
    });
    // A second tracker lets one builder be withdrawn without touching the fixture's own. If its
    // builder still ran, runs would reach 2 instead of 1.
    DisposableTracker other;
    (void)console().registrarOnShow(other, "Gone", [&](DConsole&, DConsoleRegistrar&) { ++runs; });
    other.Dispose();
    EXPECT_EQ(runs, 0);

    console().show();
    // The one pending builder is "Later", queued while the "Page" builder was running. The "Page"
    // builder itself has been used up, and the one on the disposed tracker is gone.
    EXPECT_EQ(console().pendingBuilders(), 1u);
    EXPECT_EQ(heard(), "");
    console().show();
    EXPECT_EQ(heard(), "later");
    EXPECT_EQ(runs, 1);
    // "Later" is not listed because its builder only writes a note and registers no command. The
    // first two groups appear without this test adding them.
    EXPECT_THAT(labels(console().groupButtons()), ElementsAre("DConsole", "Default Logger", "Page"));
    press("Page", "Go");
    // Two shows have passed and "Go" is there once, so a used builder leaves its commands in place
    // without adding them again.
    EXPECT_THAT(labels(console().commandButtons()), ElementsAre("Go"));
}

TEST_F(DConsoleTest, GroupsAreSortedIgnoringCaseAndAnEmptiedGroupKeepsItsButton) {
    addGroup("beta", {"b"});
    addGroup("Alpha", {"a"});
    addGroup("alpha", {"a"});
    console().show();
    // Names that differ only in case stay separate groups. "alpha" stands before "Alpha" although
    // it was registered after it, so registration order does not settle the tie.
    EXPECT_THAT(labels(console().groupButtons()), ElementsAre("alpha", "Alpha", "beta", "DConsole", "Default Logger"));
    // Disposing removes the commands but not their group, so the next show still offers a "beta"
    // button that opens an empty list.
    tracker.Dispose();
    console().show();
    openGroup("beta");
    EXPECT_THAT(labels(console().commandButtons()), IsEmpty());
    EXPECT_EQ(panel()->commandGroupLabel->text(), "beta");
}

TEST_F(DConsoleTest, TheUnlockWordShowsTheGroupsForTheRestOfTheProcess) {
    addGroup("Weapons", {"Give"});
    console().show(Option<std::string>("fennel"));
    const auto groups = panel()->commandGroups;
    // None of these may reveal anything: an empty filter, the start of a real group's name, and
    // the word short of its last letter.
    for (const char* typed : {"", "wea", "fenne"}) {
        typeFilter(groups, typed);
        EXPECT_THAT(labels(console().groupButtons()), IsEmpty()) << typed;
    }
    typeFilter(groups, "FeNnEl");
    EXPECT_THAT(labels(console().groupButtons()), ElementsAre("DConsole", "Default Logger", "Weapons"));
    // Once unlocked, the same field works as an ordinary group filter that ignores case.
    typeFilter(groups, "wEA");
    EXPECT_THAT(labels(console().groupButtons()), ElementsAre("Weapons"));
    EXPECT_TRUE(DConsole::dconsoleUnlocked());

    // The word is passed again, yet the groups are listed before anything is typed, because the
    // console was unlocked by the earlier panel.
    console().show(Option<std::string>("fennel"));
    EXPECT_THAT(labels(console().groupButtons()), ElementsAre("DConsole", "Default Logger", "Weapons"));
}

TEST_F(DConsoleTest, CommandFiltersApplyAtTheirNextEditAndClearEmptiesThem) {
    addGroup("Page", {"Open map", "Close map", "Reset"});
    console().show();
    press("Page", "Reset");
    const auto commands = panel()->commands;
    typeFilter(commands, "MAP");
    EXPECT_THAT(labels(console().commandButtons()), ElementsAre("Open map", "Close map"));
    // Opening the group again lists all three commands, though the last filter typed, "MAP", would
    // have left out "Reset". A filter acts when it is edited, not when a group opens.
    press("Page", "Reset");
    EXPECT_EQ(labels(console().commandButtons()).size(), 3u) << "a newly opened group shows every command";
    // The holder's children are counted after a step, by which time only the three new buttons
    // remain in it.
    step();
    EXPECT_EQ(commands->holder->children().size(), 3u) << "the buttons of the group opened before are gone";
    typeFilter(commands, "open");
    // "open" matches one command of the three, so the count of 3 below shows that clearing also
    // refreshes the list.
    commands->clearFilterButton->onClick.emit();
    EXPECT_EQ(commands->filterInput->text(), "");
    EXPECT_EQ(labels(console().commandButtons()).size(), 3u);
}

TEST_F(DConsoleTest, MinimisingHidesAllButItsOwnButtonAndCloseDestroysThePanel) {
    console().show();
    // This handle is kept across the close, so that the test can see it turn false once the panel
    // is destroyed.
    const auto view = panel();
    view->minimiseButton->onClick.emit();
    for (const SceneNode* node :
         {&view->closeButton->node(), &view->commandGroups->node(), &view->commands->node(), &*view->logPanel}) {
        EXPECT_FALSE(node->activeSelf()) << node->name();
    }
    EXPECT_TRUE(view->minimiseButton->node().activeSelf());
    view->minimiseButton->onClick.emit();
    EXPECT_TRUE(view->logPanel->activeSelf());

    view->closeButton->onClick.emit();
    step();
    EXPECT_TRUE(console().current().isNone());
    EXPECT_FALSE(view);
    // Destroying the console when no panel is open must be accepted quietly.
    console().destroy();
}

TEST_F(DConsoleTest, ShowingAgainLeavesOnePanelAndOneLiveLog) {
    console().show();
    const auto first = panel();
    console().show();
    step();
    EXPECT_FALSE(first);
    EXPECT_EQ(findObjectsOfType<DebugConsoleBinding>().size(), 1u);
    // Logged after the second show: exactly one matching row means the replaced panel adds no
    // second copy. Rows have other text before the message, hence the match on their ending.
    Debug::log("once");
    const auto rows = shownRows();
    EXPECT_EQ(std::ranges::count_if(rows, [](const std::string& row) { return row.ends_with(" once"); }), 1);
}

TEST_F(DConsoleTest, ADirectionSequenceRefusesEqualNeighbours) {
    using enum DConsole::Direction;
    try {
        // Counting from 0, the equal neighbours Left and Left stand at 1 and 2, the positions the
        // message names. FAIL is reached only if the constructor does not throw.
        DConsole::DebugSequenceDirectionData("Horizontal", "Vertical", {}, {Up, Left, Left});
        FAIL();
    } catch (const ArgumentException& e) {
        EXPECT_THAT(e.what(), testing::HasSubstr("DebugSequenceDirectionData sequence can't contain subsequent "
                                                 "elements! Found Left at 1 & 2."));
    }
    const DConsole::DebugSequenceDirectionData defaults;
    EXPECT_EQ(defaults.timeframe, Duration::fromSeconds(5));
    EXPECT_EQ(defaults.sequence.size(), 10u);
    EXPECT_EQ(DConsole::DEFAULT_MOUSE_DATA().sequence.size(), 9u);
}

TEST_F(DConsoleTest, DirectionsComeFromRawValues) {
    using enum DConsole::Direction;
    // Each row is a horizontal value, a vertical value and the direction expected. The diagonals
    // are not symmetric: (0.5, 0.5) gives no direction, while (-0.5, 0.5) gives Up.
    const std::tuple<float, float, Option<DConsole::Direction>> directions[] = {
        {0, 0, None},          {0.5f, 0.5f, None},        {1, 0.2f, Option(Right)}, {-1, 0.2f, Option(Left)},
        {0.2f, 1, Option(Up)}, {-0.5f, 0.5f, Option(Up)}, {0.2f, -1, Option(Down)},
    };
    for (const auto& [h, v, expected] : directions) EXPECT_EQ(DebugSequences::directionOf(h, v), expected) << h << v;
}

TEST_F(DConsoleTest, TheTapSequenceOpensTheConsole) {
    const auto& sequence = DConsole::DEFAULT_MOUSE_SEQUENCE();
    const auto opened = DConsole::registerDebugSequence(tracker, None);
    (void)opened.subscribe(tracker, [this] { note("opened"); });
    // The screen is a grid of two columns and two rows, with cells numbered 0 to 3. The integer
    // division picks the row: on a 1280 by 720 screen, cell 3 has column 1 and row 1, so its
    // centre is (960, 540).
    const auto cellCentre = [](int cell) {
        return Vector2((cell % 2 + 0.5f) * Screen::width() / 2, (cell / 2 + 0.5f) * Screen::height() / 2);
    };
    for (std::size_t tap = 0; tap < sequence.size(); ++tap) {
        // Checked before every tap, so the console may open only once the last one is done.
        EXPECT_TRUE(console().current().isNone()) << tap;
        InputFeed::touch(0, cellCentre(sequence[tap]));
        step(2);
        InputFeed::release(0);
        step(2);
    }
    EXPECT_EQ(heard(), "opened");
    EXPECT_TRUE(console().current().isSome());
}

TEST_F(DConsoleTest, TheDirectionSequenceAndTheShortcutOpenTheConsole) {
    const auto& settings = DebugConsoleSettings::instance();
    const auto opened = DConsole::registerDebugSequence(
        tracker, None, None, Option(DConsole::DebugSequenceDirectionData()), nullptr, settings.keyboardShortcut);
    (void)opened.subscribe(tracker, [this] { note("opened"); });
    using enum DConsole::Direction;
    const auto keyOf = [](DConsole::Direction d) {
        return d == Left    ? KeyCode::LeftArrow
               : d == Right ? KeyCode::RightArrow
               : d == Up    ? KeyCode::UpArrow
                            : KeyCode::DownArrow;
    };
    for (const auto direction : DConsole::DEFAULT_DIRECTION_SEQUENCE()) {
        // Each key is held for some frames and let go for as many, so that two directions are not
        // down together.
        InputFeed::key(keyOf(direction), true);
        step(3);
        InputFeed::key(keyOf(direction), false);
        step(3);
    }
    EXPECT_EQ(heard(), "opened");

    // The panel opened by the sequence is removed first, so that the one found at the end can only
    // come from the shortcut.
    console().destroy();
    InputFeed::key(settings.keyboardShortcut.get().keyCode(), true);
    step(2);
    EXPECT_EQ(heard(), "opened");
    EXPECT_TRUE(console().current().isSome());
}

TEST_F(DConsoleTest, TheLoggerGroupSetsTheDefaultLevel) {
    console().show();
    takeLines();
    press("Default Logger", "level=ERROR");
    EXPECT_EQ(Log::d().level(), LogLevel::ERROR);
    EXPECT_FALSE(Log::d().isDebug());
    press("Default Logger", "level=DEBUG");
    EXPECT_TRUE(Log::d().isDebug());
}

} // namespace
} // namespace vrk

namespace vrk {
namespace {

TEST_F(DConsoleTest, TheTexturesGroupListsItsCommandsAndStoresTheSwitch) {
    const auto subscription = TextureSize::registerTextureConsole(tracker);
    console().show();
    openGroup("Textures");
    EXPECT_THAT(labels(console().commandButtons()),
                ElementsAre("Texture format support", "Render texture format support", "Max texture size",
                            "Textures size info", "systemMemorySize", "graphicsMemorySize", "GetQualityLevel",
                            "devForcedFastestQualitySetting to True", "devForcedFastestQualitySetting to False"));
    // Drops what was logged so far, since the next check expects exactly one line.
    takeLines();
    press("Textures", "devForcedFastestQualitySetting to True");
    EXPECT_THAT(takeLines(), ElementsAre("[DC|Textures]> devForcedFastestQualitySetting to True done: True"));
    EXPECT_TRUE(TextureSize::devForcedFastestQualitySetting().value());
    // The fallback passed here is false, so a true result has to come from the stored preference.
    EXPECT_TRUE(PrefValStorage::player().boolean("forced-fastest-quality-setting", false).value());
    press("Textures", "Render texture format support");
    const auto lines = takeLines();
    // An assertion that stops the test, because the lines after it index the first element.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0], testing::HasSubstr("[RGBA32] True"));
    EXPECT_THAT(lines[0], testing::HasSubstr("[RGB565] False"));
    press("Textures", "devForcedFastestQualitySetting to False");
    EXPECT_FALSE(TextureSize::devForcedFastestQualitySetting().value());
}

// A texture of exactly one kilobyte is counted but not listed.
TEST_F(DConsoleTest, TheTexturesSizeListsTheLargestFirstAndCountsEveryTexture) {
    const auto subscription = TextureSize::registerTextureConsole(tracker);
    console().show();
    // Presses the command, hands its log lines back through the parameter and returns the number
    // after "done: ", whose six characters are skipped. The last line is used because a listing
    // may come before it.
    const auto megabytes = [&](std::vector<std::string>& logged) {
        takeLines();
        press("Textures", "Textures size info");
        logged = takeLines();
        const std::string done = logged.back();
        return std::stof(done.substr(done.find("done: ") + 6));
    };
    std::vector<std::string> logged;
    // Textures may exist before the test makes its own, so only the difference between two
    // readings is checked.
    const float before = megabytes(logged);
    std::vector<Owned<Texture>> made;
    // At 4 bytes a pixel the sides 16, 32 and 64 give 1 KB, 4 KB and 16 KB. Together that is 21
    // KB, or 21 / 1024 of a megabyte. The owners in the vector keep the textures alive for the
    // second reading.
    for (const auto& [name, side] : {std::pair{"exact", 16}, {"mid", 32}, {"big", 64}}) {
        made.emplace_back(create<Texture>(side, side, TextureFormat::RGBA32, false));
        made.back()->setName(name);
    }
    const LogLevel level = Log::d().level();
    Log::d().setLevel(LogLevel::DEBUG);
    const float after = megabytes(logged);
    // Put back before the checks, because ASSERT_EQ leaves the test at once when it fails.
    Log::d().setLevel(level);
    EXPECT_NEAR(after - before, 21 / 1024.f, 1e-5f);
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_THAT(logged[0], testing::HasSubstr("[\n       16 KB [big],\n        4 KB [mid]\n]"));
    EXPECT_THAT(logged[0], testing::Not(testing::HasSubstr("[exact]")));
}

} // namespace
} // namespace vrk
