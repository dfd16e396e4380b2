#include "game/console/dconsole_game.h"
#include "game/console/lag_simulation_window.h"
#include "game/console/take_screenshot.h"
#include "game/devtools/render_optimization_test.h"
#include "game/match/session/session_config.h"
#include "game/match/world/team_components.h"
#include "game/sounds/sound_system.h"
#include "game/support/game_test.h"
#include "game/utils/dev_switches.h"
#include "platform/engine/render/components/sprite_renderer.h"
#include "platform/engine/scene/scene.h"
#include "platform/engine/system/application.h"
#include "platform/engine/ui/tools/runtime_inspector.h"
#include "toolkit/console/dconsole.h"

namespace game {
namespace {

using testing::ElementsAre;

class DevConsolePagesTest : public GameTest {
protected:
    static DConsole& console() { return DConsole::instance(); }

    static std::vector<std::string> commandsOf(const std::string& group) {
        std::vector<std::string> names;
        if (const auto* commands = console().commands().find(group)) {
            for (const auto& command : *commands) names.push_back(command.name);
        }
        return names;
    }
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
    const auto before = *config;
    press("Detrix", "Simulation rate=60");
    press("Detrix", "Checksum interval=0");
    press("Detrix", "Background thread priority=Highest");
    EXPECT_EQ(config->simulationRate, 60);
    EXPECT_EQ(config->checksumInterval, 0);
    EXPECT_EQ(config->backgroundThreadPriority, lockstep::ThreadPriority::Highest);
    *config = before;
    EXPECT_THAT(DConsoleGame::frameSize(), testing::MatchesRegex("Entities [0-9]+, Globals [0-9]+, Both [0-9]+"));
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
    const auto pressThrice = [&]<class Tool>(const char* group, const char* command) {
        std::vector<std::size_t> counts;
        std::vector<Handle<Tool>> seen;
        for (int press = 0; press < 3; ++press) {
            DevConsolePagesTest::press(group, command);
            step();
            const auto found = findObjectsOfType<Tool>();
            counts.push_back(found.size());
            for (const auto& tool : found) {
                seen.push_back(tool);
                EXPECT_EQ(&tool->node().root().scene(), &SceneManager::persistentScene());
            }
        }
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
    DConsoleGame::registerRunVsBots(tracker, [&](int bots) { started.push_back(bots); });
    console().show();
    EXPECT_THAT(commandsOf("Run VS Bots"), ElementsAre("1 vs 0", "1 vs 1", "2 vs 2", "3 vs 3", "4 vs 4"));
    for (const auto* name : {"1 vs 0", "1 vs 1", "2 vs 2", "4 vs 4"}) press("Run VS Bots", name);
    EXPECT_THAT(started, ElementsAre(0, 1, 3, 7));
    // The page goes with its owner.
    tracker.Dispose();
    EXPECT_TRUE(commandsOf("Run VS Bots").empty());
}

class RenderingTestPageTest : public DevConsolePagesTest {
protected:
    RenderingTestPageTest() { RenderOptimizationTest::initialized() = false; }
    ~RenderingTestPageTest() override { RenderOptimizationTest::initialized() = false; }
};

TEST_F(RenderingTestPageTest, OnlyTheFirstInstanceRegistersAndTogglesTouchWhatIsThere) {
    (void)spawn("{RenderOptimizationTest: }");
    (void)spawn("{RenderOptimizationTest: }");
    const auto before = spawn("{SpriteRenderer: }");
    step();
    console().show();
    const auto commands = commandsOf("Rendering Test");
    EXPECT_EQ(std::ranges::count(commands, "Toggle Sprites"), 1);
    EXPECT_THAT(commandsOf("Headless"), ElementsAre("Run test"));

    press("Rendering Test", "Toggle Sprites");
    EXPECT_FALSE(before->getComponent<SpriteRenderer>()->enabled());
    const auto after = spawn("{SpriteRenderer: }");
    step();
    EXPECT_TRUE(after->getComponent<SpriteRenderer>()->enabled());
    after->getComponent<SpriteRenderer>()->setEnabled(false);
    press("Rendering Test", "Toggle Sprites");
    EXPECT_TRUE(before->getComponent<SpriteRenderer>()->enabled());
    EXPECT_TRUE(after->getComponent<SpriteRenderer>()->enabled());

    press("Rendering Test", "Toggle Enable main camera");
    EXPECT_FALSE(RenderingSwitches::enableMainCamera().value());
    RenderingSwitches::enableMainCamera().setValue(true);
    press("Rendering Test", "Toggle Ease clear of controls");
    EXPECT_FALSE(RenderingSwitches::easeClearOfControls().value());
    RenderingSwitches::easeClearOfControls().setValue(true);

    const auto event = SceneNode::create("Modes")->addComponent<GameModeCodeEvent>();
    const auto background = SceneNode::create("Background");
    event->backgroundVisuals.push_back(background);
    press("Rendering Test", "Disable Backgrounds");
    EXPECT_FALSE(background->activeSelf());
    press("Rendering Test", "Enable Backgrounds");
    EXPECT_TRUE(background->activeSelf());

    ASSERT_TRUE(SoundSystem::enabled);
    press("Rendering Test", "Toggle Sound System");
    EXPECT_FALSE(SoundSystem::enabled);
    press("Rendering Test", "Toggle Sound System");
    EXPECT_TRUE(SoundSystem::enabled);
}

TEST_F(RenderingTestPageTest, RunSimulationWithoutARunnerFailsAndChangesNothing) {
    (void)spawn("{RenderOptimizationTest: }");
    step();
    console().show();
    EXPECT_ANY_THROW(press("Rendering Test", "Toggle Run simulation"));
}

} // namespace
} // namespace game
