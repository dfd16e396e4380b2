/*
 * Checks the ready-made console pages and the ways to open the console that DConsoleUtils
 * registers. Most tests register a page on the tracker, show the console, press commands by group
 * and name, and then read the log or the engine state the command was meant to change. The access
 * tests tap through a sequence taken from the settings, and releaseMode is called directly with
 * made-up command lines. Some state is shared by the whole process, such as the unlocked flag, the
 * product version, the editor flag and the remembered FPS meter, so the tests restore it or allow
 * for it.
 */
#include "toolkit/console/dconsole_utils.h"

#include "console_fixture.h"
#include "platform/engine/engine.h"
#include "platform/engine/input/input.h"
#include "platform/engine/scene/scene.h"
#include "platform/engine/system/application.h"
#include "platform/engine/system/preference_store.h"
#include "platform/engine/window/screen.h"

namespace vrk {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

class DConsoleUtilsTest : public ConsoleTest {
protected:
    // The remembered meter is reached through a static function and outlives the fixture, so it is
    // cleared here to keep the next test from starting with this one's meter.
    ~DConsoleUtilsTest() override { DConsoleUtils::rememberedFpsMeter() = nullptr; }

    /// The commands of a group, as the console shows them.
    static std::vector<std::string> commandsOf(std::string_view group) {
        openGroup(group);
        return labels(console().commandButtons());
    }
    // Takes all captured lines and returns only the last, or an empty string if nothing was
    // logged. Earlier lines are gone afterwards.
    std::string lastLine() {
        const auto lines = takeLines();
        return lines.empty() ? "" : lines.back();
    }
};

TEST(DConsoleUtilsReleaseMode, AsksForTheWordUnlessDebugOrTheSwitchIsGiven) {
    // Wraps a fixed list in a callable, because releaseMode takes a function for reading the
    // command line. The list is captured by value, since the parameter is gone when the callable
    // runs.
    const auto line = [](std::vector<std::string> arguments) { return [arguments] { return arguments; }; };
    const auto unreadable = []() -> std::vector<std::string> { throw std::runtime_error("no command line"); };
    struct Case {
        bool debug;
        std::function<std::vector<std::string>()> commandLine;
        bool expected;
    };
    // An expected value of true means the unlock word is still asked for. Debug gives false even
    // when reading the command line throws. Otherwise an argument must equal the switch exactly:
    // both a longer "-devconsole2" and a "devconsole" without its dash leave the console locked.
    const std::vector<Case> cases{
        {true, line({}), false},
        {true, unreadable, false},
        {false, line({"stravelle"}), true},
        {false, line({"stravelle", "-devconsole"}), false},
        // Only the whole argument counts.
        {false, line({"stravelle", "-devconsole2", "devconsole"}), true},
        // A command line that cannot be read unlocks nothing.
        {false, unreadable, true},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(DConsoleUtils::releaseMode(cases[i].debug, cases[i].commandLine, "-devconsole"), cases[i].expected)
            << i;
    }
}

TEST_F(DConsoleUtilsTest, TheSettingsHoldTheUnlockWordAndThePhonesElevenTaps) {
    // The shared instance and a default-built object are compared, so the two must hold the same
    // word and the same switch.
    const auto& settings = DebugConsoleSettings::instance();
    EXPECT_EQ(settings.unlockCode, "quolta");
    EXPECT_EQ(DebugConsoleSettings().unlockCode, "quolta");
    EXPECT_EQ(settings.phoneTapSequence.size(), 11u);
    EXPECT_EQ(settings.unlockSwitch, DebugConsoleSettings().unlockSwitch);
}

TEST_F(DConsoleUtilsTest, ADebugConsoleShowsItsPagesWithoutTheUnlockWord) {
    // The word, once typed, unlocks the console for the rest of the process.
    if (DConsole::dconsoleUnlocked()) GTEST_SKIP() << "an earlier test of this process typed the word";
    // The last argument of registerAccess is what differs from the next test: with false the
    // groups are listed at once, with true they stay hidden until the word is typed.
    const auto& settings = DebugConsoleSettings::instance();
    (void)DConsoleUtils::registerAccess(tracker, settings, true, false);
    (void)console().register_(tracker, DConsole::Command::a("Weapons", "Give", [] {}));
    // Cells count along a row first: cell 2 has column 0 and row 1, so its centre lies a quarter
    // of the way along the width and three quarters along the height.
    const auto cellCentre = [](int cell) {
        return Vector2((cell % 2 + 0.5f) * Screen::width() / 2, (cell / 2 + 0.5f) * Screen::height() / 2);
    };
    for (const int cell : settings.phoneTapSequence) {
        InputFeed::touch(0, cellCentre(cell));
        step(2);
        InputFeed::release(0);
        step(2);
    }
    ASSERT_TRUE(console().current().isSome());
    EXPECT_THAT(labels(console().groupButtons()), testing::Contains("Weapons"));
    // Showing the groups here must not set the process-wide flag, or a locked console opened later
    // would be open as well.
    EXPECT_FALSE(DConsole::dconsoleUnlocked());
}

TEST_F(DConsoleUtilsTest, APhoneOpensOnItsElevenTapsAndAReleaseConsoleStaysLocked) {
    const auto& settings = DebugConsoleSettings::instance();
    (void)DConsoleUtils::registerAccess(tracker, settings, true, true);
    (void)console().register_(tracker, DConsole::Command::a("Weapons", "Give", [] {}));
    const auto cellCentre = [](int cell) {
        return Vector2((cell % 2 + 0.5f) * Screen::width() / 2, (cell / 2 + 0.5f) * Screen::height() / 2);
    };
    for (const int cell : settings.phoneTapSequence) {
        // Runs before each tap, so none of the first ten may open the console.
        EXPECT_TRUE(console().current().isNone());
        InputFeed::touch(0, cellCentre(cell));
        step(2);
        InputFeed::release(0);
        step(2);
    }
    ASSERT_TRUE(console().current().isSome());
    EXPECT_THAT(takeLines(), testing::Contains("Debug console sequence invoked"));
    // Locked: no group shows until the word is typed, unless an earlier test of this process typed it.
    if (!DConsole::dconsoleUnlocked()) {
        // "Weapons" was registered above, so an empty list means that groups are hidden, not that
        // there are none.
        EXPECT_THAT(labels(console().groupButtons()), testing::IsEmpty());
        typeFilter(panel()->commandGroups, settings.unlockCode);
        EXPECT_TRUE(DConsole::dconsoleUnlocked());
    }
}

TEST_F(DConsoleUtilsTest, TheGamePageShowsTheAppAndEngineVersions) {
    // A version chosen by the test makes the app's line easy to tell from the engine's. The
    // exchange hands back the real one, which is restored at the end because other tests share the
    // product data.
    const auto version = std::exchange(Application::product().version, "7.3.1");
    DConsoleUtils::registerGamePage(tracker, Ref<>::a(Option<bool>()));
    console().show();
    press("Game", "App Version");
    EXPECT_THAT(lastLine(), HasSubstr("7.3.1"));
    press("Game", "Kestrum Version");
    EXPECT_THAT(lastLine(), HasSubstr(std::string(ENGINE_VERSION)));
    EXPECT_THAT(lastLine(), testing::Not(HasSubstr("7.3.1")));
    Application::product().version = version;
}

TEST_F(DConsoleUtilsTest, ClearDevicePrefsDeletesOnlyOnTheFifthPress) {
    DConsoleUtils::registerGamePage(tracker, Ref<>::a(Option<bool>()));
    // This key is the witness: it has to survive four presses and be gone after the fifth.
    preferences().setString("kept", "yes");
    console().show();
    EXPECT_THAT(commandsOf("Game"),
                ElementsAre("App Version", "Kestrum Version", "Dev Mode Override?", "Clear Dev Mode Override",
                            "Toggle Dev Mode Override", "Clear DevicePrefs"));
    for (int press = 1; press <= 4; ++press) {
        // The loop variable hides the inherited function of the same name, so the call has to be
        // qualified.
        DConsoleUtilsTest::press("Game", "Clear DevicePrefs");
        EXPECT_TRUE(preferences().hasKey("kept")) << press;
    }
    // Four of the five presses are done, and 5 - 4 leaves 1.
    EXPECT_THAT(lastLine(), HasSubstr("Press me 1 more times to execute."));
    press("Game", "Clear DevicePrefs");
    EXPECT_FALSE(preferences().hasKey("kept"));
    EXPECT_THAT(lastLine(), HasSubstr("Clear DevicePrefs EXECUTED."));
}

TEST_F(DConsoleUtilsTest, TheFpsMeterIsHiddenOnlyOnceAfterTwoShows) {
    DConsoleUtils::registerFpsPage(tracker);
    console().show();
    press("FPS", "target fps=30");
    EXPECT_EQ(Application::flags().targetFrameRate, 30);
    press("FPS", "vSyncCount=0");
    EXPECT_EQ(Screen::settings().vSyncCount, 0);

    press("FPS", "Show FPS meter");
    press("FPS", "Show FPS meter");
    step();
    ASSERT_EQ(findObjectsOfType<HUDFPS>().size(), 2u);
    // Copied while both meters exist, to tell afterwards which of them was hidden. The second show
    // replaced the remembered meter, so the first can no longer be reached by the hide command.
    const auto second = DConsoleUtils::rememberedFpsMeter();
    press("FPS", "Hide FPS meter");
    step();
    const auto left = findObjectsOfType<HUDFPS>();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_NE(left.front(), second);
    (void)takeLines();
    // One meter is still on screen, but it is not the remembered one, so the command answers that
    // nothing is running.
    press("FPS", "Hide FPS meter");
    EXPECT_THAT(lastLine(), HasSubstr("Hide FPS meter not running"));
}

TEST_F(DConsoleUtilsTest, TheResolutionsListTheCurrentSizeFirstAndSetFullScreen) {
    DConsoleUtils::registerResolutionPage(tracker);
    // Read before any command changes the resolution, because the first entry names the size at
    // the start.
    const int width = Screen::width(), height = Screen::height();
    console().show();
    const auto commands = commandsOf("Change resolution");
    // One entry for the current size plus 13 fixed ones: eight wide sizes, then five in 4:3. The
    // test stops here on a mismatch, since the next lines rely on a first element.
    ASSERT_EQ(commands.size(), 14u);
    EXPECT_EQ(commands.front(), format("Default resolution: {0}x{1}", width, height));
    EXPECT_THAT(
        std::vector(commands.begin() + 1, commands.end()),
        ElementsAre("Set res to: 2560x1440", "Set res to: 1920x1080", "Set res to: 1366x768", "Set res to: 1334x750",
                    "Set res to: 1280x720", "Set res to: 1136x640", "Set res to: 854x480", "Set res to: 640x360",
                    "Set res to: 2048x1536", "Set res to: 1024x768", "Set res to: 960x720", "Set res to: 800x600",
                    "Set res to: 640x480"));
    press("Change resolution", "Set res to: 800x600");
    // The new size is checked only after a frame has passed.
    step();
    // The width follows the window's shape.
    EXPECT_EQ(Screen::height(), 600);
    EXPECT_TRUE(Screen::settings().fullScreen);
}

TEST_F(DConsoleUtilsTest, TheEditorHasNoResolutionPage) {
    // The flag is set just around the registration and is off again before the show, so the page
    // must be left out when it is registered, not when it is displayed.
    Application::flags().isEditor = true;
    DConsoleUtils::registerResolutionPage(tracker);
    Application::flags().isEditor = false;
    console().show();
    EXPECT_THAT(labels(console().groupButtons()), testing::Not(testing::Contains("Change resolution")));
}

TEST_F(DConsoleUtilsTest, LoggingTestsReportThroughTheScopedLogger) {
    DConsoleUtils::registerLoggingPage(tracker);
    console().show();
    press("Logging", "Log warn msg");
    press("Logging", "Log error msg");
    press("Logging", "Log exception");
    press("Logging", "Log nested exception");
    const auto warnings = takeWarnings();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_THAT(warnings[0], HasSubstr("DConsole test warn message."));
    const auto errors = takeErrors();
    // Three of the four presses log errors, in the order pressed: the plain error, the exception
    // and the nested exception. The warning is collected separately.
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_THAT(errors[0], HasSubstr(format("[{0}]", Application::product().name)));
    EXPECT_THAT(errors[0], HasSubstr("DConsole test error message."));
    EXPECT_THAT(errors[1], HasSubstr("DConsole test exception."));
    EXPECT_THAT(errors[1], HasSubstr("Test exception"));
    // Only the nested case may mention an outer exception, which keeps the two exception commands
    // distinct.
    EXPECT_THAT(errors[1], testing::Not(HasSubstr("Outer exception")));
    EXPECT_THAT(errors[2], HasSubstr("DConsole test exception."));
    EXPECT_THAT(errors[2], HasSubstr("Outer exception"));
}

} // namespace
} // namespace vrk
