/*
 * Presses the commands of the developer console by group and name and checks what they change:
 * display and rendering switches, the session's settings, components in the scene, tool windows
 * and bot matches. The pages are registered first, by initialising the console, by registering the
 * bot commands or by spawning a RenderOptimizationTest and stepping. Much of the state behind the
 * commands is static, so tests put back values that would leak into later ones.
 */
#include "game/console/dconsole_game.h"
#include "game/console/lag_simulation_window.h"
#include "game/console/take_screenshot.h"
#include "game/devtools/render_optimization_test.h"
#include "game/match/session/session_config.h"
#include "game/match/world/team_components.h"
#include "game/sounds/sound_system.h"
#include "game/support/game_test.h"
#include "game/tester/bot_tests.h"
#include "game/utils/dev_switches.h"
#include "platform/engine/render/components/sprite_renderer.h"
#include "platform/engine/scene/scene.h"
#include "platform/engine/system/application.h"
#include "platform/engine/text/text.h"
#include "platform/engine/ui/layout/layout_group.h"
#include "platform/engine/ui/tools/runtime_inspector.h"
#include "sim/maps/baked_map.h"
#include "toolkit/console/dconsole.h"
#include "toolkit/prefs/pref_val_storage.h"

namespace game {
namespace {

using testing::ElementsAre;

class DevConsolePagesTest : public GameTest {
protected:
    static DConsole& console() { return DConsole::instance(); }

    // Gives the names in their order on the page. An unknown group yields an empty list, which
    // lets a test check that a page has gone.
    static std::vector<std::string> commandsOf(const std::string& group) {
        std::vector<std::string> names;
        if (const auto* commands = console().commands().find(group)) {
            for (const auto& command : *commands) names.push_back(command.name);
        }
        return names;
    }
    // Runs the first command of that name and leaves at once. A missing group or command is
    // reported as a test failure, but the caller goes on, because an ASSERT returns just from this
    // helper. What the command throws passes through, which the tests for refused commands rely
    // on.
    static void press(const std::string& group, const std::string& name) {
        const auto* commands = console().commands().find(group);
        ASSERT_NE(commands, nullptr) << group;
        for (const auto& command : *commands) {
            if (command.name == name) return (*command.run)();
        }
        ADD_FAILURE() << "no command " << name << " in " << group;
    }
};

TEST_F(DevConsolePagesTest, TheMatchPagesToggleTheSwitchesAndTheSimulationSettings) {
    // The platform has to be set before Initialize, which decides by it whether to create the
    // screenshot tool.
    Application::flags().platform = RuntimePlatform::LinuxPlayer;
    DConsoleGame::Initialize(tracker);
    console().show();
    EXPECT_EQ(findObjectsOfType<TakeScreenshot>().size(), 1u);
    EXPECT_THAT(commandsOf("Game tests"),
                ElementsAre("Show FPS and Ping?", "Toggle Show FPS and Ping", "Toggle Runtime Inspector", "Player UI?",
                            "Toggle Player UI", "Game UI?", "Toggle Game UI", "Input UI?", "Toggle Input UI",
                            "Disable layout groups", "Disable layout controllers", "Disable Glyphwork"));
    press("Game tests", "Toggle Input UI");
    EXPECT_FALSE(DisplaySwitches::showInputUI().value());
    press("Detrix", "Toggle Show detrix stats");
    EXPECT_TRUE(DisplaySwitches::showDetrixStats().value());

    const auto config = DetrixSessionConfig::deterministicConfig();
    // A copy of the values, not of the pointer: it serves to compare against and to put the shared
    // configuration back once the presses have been checked.
    const auto before = *config;
    press("Detrix", "Simulation rate=60");
    press("Detrix", "Checksum interval=0");
    press("Detrix", "Send rate=2");
    press("Detrix", "Background thread priority=Highest");
    press("Detrix", "Toggle Run in background thread");
    EXPECT_EQ(config->simulationRate, 60);
    EXPECT_EQ(config->checksumInterval, 0);
    // The command called Send rate writes the inputPacking field.
    EXPECT_EQ(config->inputPacking, 2);
    EXPECT_EQ(config->backgroundThreadPriority, lockstep::ThreadPriority::Highest);
    // Compared with the earlier value, since a toggle is correct whichever way the setting stood.
    EXPECT_NE(config->runInBackgroundThread, before.runInBackgroundThread);
    *config = before;
    std::size_t entities = 0, globals = 0, both = 0;
    // sscanf returns how many fields it read, so 3 means the text has the expected form and all
    // three numbers can be used.
    ASSERT_EQ(std::sscanf(DConsoleGame::frameSize().c_str(), "Entities %zu, Globals %zu, Both %zu", &entities, &globals,
                          &both),
              3)
        << DConsoleGame::frameSize();
    EXPECT_GT(entities, 0u);
    EXPECT_GT(globals, 0u);
    EXPECT_EQ(both, entities + globals);
}

TEST_F(DevConsolePagesTest, EachToggleOfGameTestsTurnsItsOwnSwitchAndTheFrameRateOneIsStored) {
    DConsoleGame::Initialize(tracker);
    console().show();
    const std::vector<std::pair<std::string, const RxRef<bool>*>> switches{
        {"Show FPS and Ping", &DisplaySwitches::showGameStats()},
        {"Player UI", &DisplaySwitches::showPlayerUI()},
        {"Game UI", &DisplaySwitches::showGameUI()},
        {"Input UI", &DisplaySwitches::showInputUI()},
    };
    const auto values = [&] {
        std::vector<bool> now;
        for (const auto& entry : switches) now.push_back(entry.second->value());
        return now;
    };
    // The starting values, in the order of the list above. The stats display is off and the three
    // UI layers are on.
    EXPECT_THAT(values(), ElementsAre(false, true, true, true));
    EXPECT_FALSE(DisplaySwitches::showDetrixStats().value());
    for (std::size_t i = 0; i < switches.size(); ++i) {
        auto expected = values();
        // Flips one entry and compares the whole list, so a command wired to a neighbour's switch
        // fails even if its own switch changed as well.
        expected[i] = !expected[i];
        press("Game tests", "Toggle " + switches[i].first);
        EXPECT_EQ(values(), expected) << switches[i].first;
        // The second press undoes the first, so the next round starts from the same values.
        press("Game tests", "Toggle " + switches[i].first);
    }
    press("Game tests", "Toggle Show FPS and Ping");
    // The fallback passed here is false, so reading true shows that the press reached the stored
    // preferences.
    EXPECT_TRUE(PrefValStorage::player().boolean("show-game-stats", false).value());
}

TEST_F(DevConsolePagesTest, TheDisableCommandsTurnOffOnlyTheirOwnKind) {
    DConsoleGame::Initialize(tracker);
    console().show();
    // One node carries a layout group and a layout controller, and its child a text, so a command
    // that disables too much shows at once.
    const auto node = spawn("HorizontalLayout: {}\nSizeFitter: {}\nchildren:\n  Label: {Text: {}}");
    const auto group = node->getComponent<HorizontalLayout>();
    const auto fitter = node->getComponent<SizeFitter>();
    const auto text = node->find("Label")->getComponent<Text>();
    ASSERT_TRUE(group && fitter && text);
    // Listed as group, fitter, text. Nothing is enabled again between the presses, so the false
    // entries add up from left to right.
    const auto enabled = [&] { return std::vector<bool>{group->enabled(), fitter->enabled(), text->enabled()}; };
    press("Game tests", "Disable layout groups");
    EXPECT_THAT(enabled(), ElementsAre(false, true, true));
    press("Game tests", "Disable layout controllers");
    EXPECT_THAT(enabled(), ElementsAre(false, false, true));
    press("Game tests", "Disable Glyphwork");
    EXPECT_THAT(enabled(), ElementsAre(false, false, false));
}

TEST_F(DevConsolePagesTest, APhoneHasNoScreenshotTool) {
    Application::flags().platform = RuntimePlatform::Android;
    DConsoleGame::Initialize(tracker);
    EXPECT_TRUE(findObjectsOfType<TakeScreenshot>().empty());
}

TEST_F(DevConsolePagesTest, TheRuntimeInspectorAndTheLagWindowComeAndGoWithEachPressAndOutliveScenes) {
    DConsoleGame::Initialize(tracker);
    console().show();
    EXPECT_THAT(commandsOf("Corvex Lag"), ElementsAre("Lag simulation window?", "Toggle Lag simulation window"));
    // The tool type appears in no parameter and cannot be deduced, which is why the calls below
    // name it through operator().
    const auto pressThrice = [&]<class Tool>(const char* group, const char* command) {
        std::vector<std::size_t> counts;
        std::vector<Handle<Tool>> seen;
        for (int press = 0; press < 3; ++press) {
            // The class name is needed because the loop counter press hides the helper of the same
            // name.
            DevConsolePagesTest::press(group, command);
            // Lets the engine finish creating or destroying the tool before it is counted.
            step();
            const auto found = findObjectsOfType<Tool>();
            counts.push_back(found.size());
            for (const auto& tool : found) {
                seen.push_back(tool);
                // Belonging to the persistent scene is what keeps a tool alive when the game
                // changes scenes.
                EXPECT_EQ(&tool->node().root().scene(), &SceneManager::persistentScene());
            }
        }
        // Open, closed, open again. The presses that open leave one tool each in seen, hence the
        // size of 2 checked next.
        EXPECT_THAT(counts, ElementsAre(1, 0, 1)) << command;
        // The third press makes a new one.
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_NE(seen[0], seen[1]);
    };
    pressThrice.operator()<RuntimeInspector>("Game tests", "Toggle Runtime Inspector");
    pressThrice.operator()<LagSimulationWindow>("Corvex Lag", "Toggle Lag simulation window");
}

TEST_F(DevConsolePagesTest, QuickBotMatchesCountTheBotsOfBothSides) {
    std::vector<int> started;
    // The callback stands in for starting a match and notes the number of bots it was asked for.
    DConsoleGame::registerRunVsBots(tracker, [&](int bots) { started.push_back(bots); });
    console().show();
    EXPECT_THAT(commandsOf("Run VS Bots"), ElementsAre("1 vs 0", "1 vs 1", "2 vs 2", "3 vs 3", "4 vs 4"));
    for (const auto* name : {"1 vs 0", "1 vs 1", "2 vs 2", "4 vs 4"}) press("Run VS Bots", name);
    // The player fills one place, so 2 vs 2 needs 2 + 2 - 1 = 3 bots and 4 vs 4 needs 7. In 1 vs 0
    // no place is left for a bot.
    EXPECT_THAT(started, ElementsAre(0, 1, 3, 7));
    // The page goes with its owner.
    tracker.Dispose();
    EXPECT_TRUE(commandsOf("Run VS Bots").empty());
}

class RenderingTestPageTest : public DevConsolePagesTest {
protected:
    // The flag is static and lets one instance register the page. It is cleared before a test, so
    // that its instance can register, and again after it.
    RenderingTestPageTest() { RenderOptimizationTest::initialized() = false; }
    ~RenderingTestPageTest() override { RenderOptimizationTest::initialized() = false; }
};

TEST_F(RenderingTestPageTest, OnlyTheFirstInstanceRegistersAndTogglesTouchWhatIsThere) {
    (void)spawn("{RenderOptimizationTest: }");
    (void)spawn("{RenderOptimizationTest: }");
    // Present before the toggle, unlike the sprite spawned later, which must not be affected by
    // the earlier press.
    const auto before = spawn("{SpriteRenderer: }");
    step();
    console().show();
    const auto commands = commandsOf("Rendering Test");
    // Two instances were spawned, so a second registration would show up here as a count of 2.
    EXPECT_EQ(std::ranges::count(commands, "Toggle Sprites"), 1);
    EXPECT_THAT(commandsOf("Headless"), ElementsAre("Run test"));

    press("Rendering Test", "Toggle Sprites");
    EXPECT_FALSE(before->getComponent<SpriteRenderer>()->enabled());
    const auto after = spawn("{SpriteRenderer: }");
    step();
    EXPECT_TRUE(after->getComponent<SpriteRenderer>()->enabled());
    // With one sprite off by the toggle and one by hand, the next press turns both on. This shows
    // that the command applies one common value and does not flip each sprite by itself.
    after->getComponent<SpriteRenderer>()->setEnabled(false);
    press("Rendering Test", "Toggle Sprites");
    EXPECT_TRUE(before->getComponent<SpriteRenderer>()->enabled());
    EXPECT_TRUE(after->getComponent<SpriteRenderer>()->enabled());

    press("Rendering Test", "Toggle Enable main camera");
    EXPECT_FALSE(RenderingSwitches::enableMainCamera().value());
    // The switch is static, so it is set back by hand before the test goes on.
    RenderingSwitches::enableMainCamera().setValue(true);
    press("Rendering Test", "Toggle Ease clear of controls");
    EXPECT_FALSE(RenderingSwitches::easeClearOfControls().value());
    RenderingSwitches::easeClearOfControls().setValue(true);

    // Every mode event's backgrounds, not the first event's only.
    std::vector<Handle<SceneNode>> backgrounds;
    for (const auto* name : {"Deathmatch", "Harvest"}) {
        const auto event = SceneNode::create(name)->addComponent<GameModeCodeEvent>();
        backgrounds.push_back(SceneNode::create("Background"));
        // Each event gets a background of its own, so handling the first event alone would leave
        // the second list entry unchanged.
        event->backgroundVisuals.push_back(backgrounds.back());
    }
    const auto shown = [&] {
        std::vector<bool> active;
        for (const auto& background : backgrounds) active.push_back(background->activeSelf());
        return active;
    };
    press("Rendering Test", "Disable Backgrounds");
    EXPECT_THAT(shown(), ElementsAre(false, false));
    press("Rendering Test", "Enable Backgrounds");
    EXPECT_THAT(shown(), ElementsAre(true, true));

    // The expectations below hold only if sound starts enabled. The two presses leave it that way
    // for later tests.
    ASSERT_TRUE(SoundSystem::enabled);
    press("Rendering Test", "Toggle Sound System");
    EXPECT_FALSE(SoundSystem::enabled);
    press("Rendering Test", "Toggle Sound System");
    EXPECT_TRUE(SoundSystem::enabled);
}

TEST_F(RenderingTestPageTest, TheHeadlessRunPlaysEightBotsByThemselvesOnTheTestsMapAndMode) {
    KestrumDB::Init();
    Handle<MapAsset> map;
    // Any map that supports the mode will do, and the loop keeps the last one it finds.
    for (const Handle<MapAsset>& candidate : KestrumDB::AllOf<MapAsset>()) {
        if (candidate->baked().supports(GameMode::TeamDeathmatch)) map = candidate;
    }
    ASSERT_TRUE(map);
    const auto test = spawn("{RenderOptimizationTest: }")->getComponent<RenderOptimizationTest>();
    // Map and mode are filled in before the first step, so they are in place when the page
    // registers.
    test->map = map;
    test->gameMode = TeamGameMode::TeamDeathmatch;
    step();
    console().show();
    EXPECT_THAT(commandsOf("Headless"), ElementsAre("Run test"));
    // The match is asked for and refused: what it asks for is what counts here, and the refusal leaves the command.
    std::vector<BotTests::RandomLocalMatch> asked;
    // Replaces the static start function with one that records the request and then throws, so no
    // match is ever started.
    BotTests::randomLocalStart() = [&](const BotTests::RandomLocalMatch& match) -> BotTests::StartParameters {
        asked.push_back(match);
        fail("no match here");
    };
    EXPECT_THROW(press("Headless", "Run test"), Exception);
    // The real start function goes back before the ASSERT below, which could end the test early
    // and leave the replacement in place.
    BotTests::randomLocalStart() = BotTests::sessionRandomLocal;
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].map, map);
    // The component holds a TeamGameMode, while the request must carry the matching GameMode.
    EXPECT_EQ(asked[0].gameMode, GameMode::TeamDeathmatch);
    EXPECT_EQ(asked[0].bots, 8);
}

TEST_F(RenderingTestPageTest, RunSimulationWithoutARunnerFailsAndChangesNothing) {
    (void)spawn("{RenderOptimizationTest: }");
    step();
    console().show();
    // There is no running session whose simulation could be switched, so the command has to throw
    // and not appear to succeed.
    EXPECT_ANY_THROW(press("Rendering Test", "Toggle Run simulation"));
}

} // namespace
} // namespace game
