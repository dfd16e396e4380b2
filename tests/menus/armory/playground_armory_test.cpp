// The playground's weapon picker, driven by real input over a local match on the playground's map: its tabs, its
// picks and the question whether to leave reach the match as commands.

#include "menus/armory/playground_armory.h"

#include <set>

#include "../../game/match/session/session_fixture.h"
#include "game/data/assets/game_config_asset.h"
#include "game/match/session/detrix_callbacks.h"
#include "game/match/session/detrix_runner.h"
#include "menus/registration.h"
#include "menus/support/real_click.h"
#include "platform/engine/content/resources.h"
#include "platform/engine/input/input.h"
#include "sim/systems/commands.h"

namespace menus {
namespace {

/// The commands that reach the match, each simulated frame once.
class CommandWatcher final : public game::DetrixCallbacks {
public:
    void OnSimulateFinished(DetrixGame& game, const Frame& frame) override {
        if (game.GetLocalPlayers().empty() || !seen.insert(frame.Number()).second) return;
        const auto* command = frame.GetPlayerCommand(game.GetLocalPlayers().front());
        if (!command) return;
        if (const auto* pick = commandCast<SetRangedWeapon>(*command))
            commands.push_back(format("SetRangedWeapon({0}, {1})", pick->spawnerId, pick->weaponData.guid));
        else if (commandCast<ExitTutorial>(*command))
            commands.push_back("ExitTutorial");
    }

    std::vector<std::string> commands;

protected:
    void onEnable() override { DetrixCallbacks::onEnable(); }
    void onDisable() override { DetrixCallbacks::onDisable(); }

private:
    std::set<std::int32_t> seen;
};

/// The playground's weapon picker over a local match on the playground's map: its controls reach the match.
class PlaygroundArmoryTableTest : public game::SessionTest {
protected:
    PlaygroundArmoryTableTest() { registerMenuTypes(); }

    static bool shown(Handle<SceneNode> root, std::string_view path) { return root->find(path)->activeInHierarchy(); }
};

TEST_F(PlaygroundArmoryTableTest, ItsTabsPicksAndTheExitQuestionReachTheMatch) {
    ASSERT_EQ(map, game::GameConfigAsset::instance()->playgroundMap);
    const auto& weapons = game::GameConfigAsset::instance()->weapons;
    game::DetrixSession session(localMatch(), nullptr);
    ASSERT_TRUE(
        stepUntil([&] { return verified() && verified()->gameStarted() && verified()->findCharacterById(me); }));
    auto& match = DetrixRunner::Default()->Game();
    const auto watcher = spawn("")->addComponent<CommandWatcher>();

    DisposableTracker tracker;
    const auto root = instantiate(Resources::require<SceneNode>("templates/menus/armory/playground_armory"));
    const auto picker = root->getComponentInChildren<PlaygroundArmoryScreen>(true);
    const Handle<SceneNode> holder = SceneNode::create("PlaygroundItemSpawner");
    picker->itemSpawner = holder->addComponent<BakedDetrixObject>();
    picker->itemSpawner->bakedInstanceId = 3;
    const PlaygroundArmoryScreen::Init init(picker, tracker, match);
    const auto press = [&](Handle<SceneNode> node) {
        (void)testing::pressAndRelease(node);
        step(20, tick);
    };
    const auto& commands = watcher->commands;
    const auto escape = [&] {
        InputFeed::key(KeyCode::Escape, true);
        step(1, tick);
        InputFeed::key(KeyCode::Escape, false);
        step(1, tick);
    };
    /// The first tile of a grid, and its weapon, in price order.
    const auto firstTile = [](const PlaygroundArmoryButtonsGrid& grid) {
        return Handle<SceneNode>(&grid.node().getComponentsInChildren<PlaygroundArmoryButton>(false).at(0)->node());
    };
    const auto firstOf = [](const std::vector<Handle<RangedWeaponDataAsset>>& list) {
        return PlaygroundArmoryScreen::Init::inPriceOrder(list).front()->link().guid;
    };

    // Escape while the picker is hidden asks whether to leave; the exit button only closes the question.
    escape();
    EXPECT_TRUE(shown(root, "ExitTutorial"));
    press(root->find("ExitTutorial/Panel/Buttons/Exit"));
    EXPECT_FALSE(shown(root, "ExitTutorial"));

    // The match opens the picker; the tabs choose their sections, and Escape now leaves the question alone.
    picker->node().setActive(true);
    step(2, tick);
    escape();
    EXPECT_FALSE(shown(root, "ExitTutorial"));
    press(root->find("Picker/Panel/Tabs/Normal"));
    EXPECT_TRUE(shown(root, "Picker/Panel/Tabs/Normal/Selected"));
    EXPECT_FALSE(shown(root, "Picker/Panel/Tabs/Starting/Selected"));
    press(root->find("Picker/Panel/Tabs/Starting"));
    EXPECT_TRUE(shown(root, "Picker/Panel/Tabs/Starting/Selected"));
    EXPECT_TRUE(commands.empty());

    // Each pick goes to the match's spawner and closes the picker.
    press(firstTile(*picker->weapons));
    EXPECT_FALSE(init.isActive().value());
    picker->node().setActive(true);
    step(2, tick);
    press(firstTile(*picker->startingWeapons));
    EXPECT_FALSE(init.isActive().value());

    // Yes closes the question and asks the match to end the playground.
    escape();
    ASSERT_TRUE(shown(root, "ExitTutorial"));
    press(root->find("ExitTutorial/Panel/Buttons/Yes"));
    EXPECT_FALSE(shown(root, "ExitTutorial"));
    EXPECT_EQ(commands, (std::vector<std::string>{format("SetRangedWeapon(3, {0})", firstOf(weapons.normalWeapons)),
                                                  format("SetRangedWeapon(3, {0})", firstOf(weapons.startingWeapons)),
                                                  "ExitTutorial"}));
    tracker.Dispose();
    session.Dispose();
}

} // namespace
} // namespace menus
