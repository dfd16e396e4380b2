// The playground's weapon picker inside the playground itself, started as the menu starts it: its tabs, its picks and
// the question whether to leave reach the match, which gives the weapon and ends when asked.

#include "menus/armory/playground_armory.h"

#include "../../game/match/session/session_fixture.h"
#include "game/match/hud/match_hud.h"
#include "game/match/hud/match_windows.h"
#include "game/match/loading/game_map_data.h"
#include "game/match/loading/map_loading_controller.h"
#include "game/match/session/replay_recorder.h"
#include "menus/registration.h"
#include "platform/engine/input/input.h"
#include "platform/engine/ui/layout/layout.h"
#include "platform/engine/ui/layout/rect_transform.h"
#include "platform/lockstep/assets/asset_database.h"
#include "progression/data/assets/game_config_asset.h"
#include "sim/data/assets/weapon_data.h"

namespace menus {
namespace {

using game::GameConfigAsset;
using game::MapLoadingController;

class PlaygroundArmoryTest : public game::SessionTest {
protected:
    PlaygroundArmoryTest() {
        registerMenuTypes();
        game::defineMapScenes();
    }

    static bool shown(Handle<SceneNode> root, std::string_view path) { return root->find(path)->activeInHierarchy(); }

    /// The local player's character in the verified frame.
    const Character* player() const {
        const Frame* f = verified();
        return f ? f->findCharacterById(me) : nullptr;
    }
};

TEST_F(PlaygroundArmoryTest, ThePlaygroundPlaysAndItsPickerChangesTheWeaponAndLeavesTheMatch) {
    const auto config = GameConfigAsset::instance();
    ASSERT_EQ(map, config->playgroundMap);
    const auto& weapons = config->weapons;
    const auto starting = PlaygroundArmoryScreen::Init::inPriceOrder(weapons.startingWeapons);
    const auto normal = PlaygroundArmoryScreen::Init::inPriceOrder(weapons.normalWeapons);
    ASSERT_GE(starting.size(), 2u);

    // As the menu starts it: the tutorial mode against three bots, through the match loader.
    SkinData skin;
    skin.character = KestrumDB::content().characters().at(0);
    auto playground = game::Local::createPlayground(map, me, skin, "Tester", Level(1), MMR{}, starting.front()->link(),
                                                    game::control::ReplayRecorder::withSender(None, Log::d()), {});
    Option<Future<Unit>> finished;
    auto settings = game::MatchSettings::empty();
    settings.onGameFinished =
        game::MatchSettings::gameFinished([&finished](const game::MatchResults&, const Future<Unit>& closed) {
            finished = some(closed);
            return Future<Unit>::successful(Unit());
        });
    const auto launched = MapLoadingController::loadMapAndLaunchGame(std::move(playground), settings, config);
    ASSERT_TRUE(stepUntilLoaded([&] { return launched.isCompleted(); }));
    ASSERT_TRUE(launched.value().get().isRight()) << toText(launched.value().get().unsafeGetLeft());
    ASSERT_TRUE(stepUntil([&] { return verified() && verified()->gameStarted() && player(); }));
    step(60, tick);
    EXPECT_THAT(takeErrors(), ::testing::IsEmpty()) << "the simulation plays the playground's mode";
    EXPECT_EQ(verified()->GetAllCharacters().count(), 4);

    // The match's settings hold the picker's button.
    const auto hud = findObjectOfType<game::MatchHudParts>();
    ASSERT_TRUE(hud && hud->settingsUI && hud->settingsUI->armory);
    ASSERT_TRUE(hud->settingsUI->armory->node().activeSelf());
    const auto picker = findObjectOfType<PlaygroundArmoryScreen>(true);
    ASSERT_TRUE(picker);
    // The picker's own template, which holds the question whether to leave beside it.
    Handle<SceneNode> root(&picker->node());
    while (root && !root->find("ExitTutorial")) root = root->parent();
    ASSERT_TRUE(root);
    // A press and release over the control, as the window feeds them; the match's canvas lies under a world node.
    const auto press = [&](Handle<SceneNode> node) {
        ASSERT_TRUE(node);
        Handle<SceneNode> canvas = node;
        for (auto up = node->parent(); up && up->getComponent<RectTransform>(); up = up->parent()) canvas = up;
        Layout::rebuildNow(*canvas->getComponent<RectTransform>());
        const auto corners = node->getComponent<RectTransform>()->worldCorners();
        InputFeed::mouseMove({(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2});
        step(1, tick);
        InputFeed::key(KeyCode::Mouse0, true);
        step(1, tick);
        InputFeed::key(KeyCode::Mouse0, false);
        step(20, tick);
    };
    const auto escape = [&] {
        InputFeed::key(KeyCode::Escape, true);
        step(1, tick);
        InputFeed::key(KeyCode::Escape, false);
        step(1, tick);
    };
    const auto open = [&] {
        hud->settingsUI->armory->onClick.emit();
        step(2, tick);
        ASSERT_TRUE(picker->node().activeInHierarchy());
    };
    /// The tile of a weapon, by its name.
    const auto tileOf = [&](const RangedWeaponDataAsset& weapon) {
        for (const auto& button : picker->node().getComponentsInChildren<PlaygroundArmoryButton>(false))
            if (button->weaponName->text() == weapon.displayName) return Handle<SceneNode>(&button->node());
        return Handle<SceneNode>();
    };
    const auto idOf = [](const RangedWeaponDataAsset& weapon) {
        const auto* found = AssetDatabase::current().find(weapon.link().guid);
        return found ? found->id : -1;
    };

    // Escape while the picker is hidden asks whether to leave; the exit button only closes the question.
    EXPECT_FALSE(picker->background->activeSelf());
    escape();
    EXPECT_TRUE(shown(root, "ExitTutorial"));
    EXPECT_TRUE(picker->background->activeSelf()) << "the backdrop stands behind the question too";
    press(root->find("ExitTutorial/Panel/Buttons/Exit"));
    EXPECT_FALSE(shown(root, "ExitTutorial"));
    EXPECT_FALSE(picker->background->activeSelf());

    // The tabs choose their sections, and Escape leaves the question alone while the picker shows.
    open();
    escape();
    EXPECT_FALSE(shown(root, "ExitTutorial"));
    press(root->find("Picker/Panel/Tabs/Normal"));
    EXPECT_TRUE(shown(root, "Picker/Panel/Tabs/Normal/Selected"));
    press(root->find("Picker/Panel/Tabs/Starting"));
    EXPECT_TRUE(shown(root, "Picker/Panel/Tabs/Starting/Selected"));

    // A starting weapon's tile stands on the starters' background, a found one's on the plain one.
    for (const auto& [weapon, starter] : {std::pair{starting[1], true}, std::pair{normal.front(), false}}) {
        const auto tile = tileOf(*weapon)->getComponent<PlaygroundArmoryButton>();
        EXPECT_EQ(tile->weaponBackground->sprite(),
                  starter ? tile->weaponBackgroundStarter : tile->weaponBackgroundSimple)
            << weapon->displayName;
    }
    // Another starting weapon goes into the player's hands at once.
    ASSERT_EQ(player()->inventory.ranged.weapon.id, idOf(*starting.front()));
    press(tileOf(*starting[1]));
    EXPECT_FALSE(picker->node().activeInHierarchy()) << "a pick closes the picker";
    step(10, tick);
    EXPECT_EQ(player()->starterWeaponOverride.id, idOf(*starting[1]));
    EXPECT_EQ(player()->inventory.ranged.weapon.id, idOf(*starting[1]));

    // A found weapon goes onto the match's weapon spawner.
    open();
    const auto spawner = picker->itemSpawner;
    ASSERT_TRUE(spawner);
    press(root->find("Picker/Panel/Tabs/Normal"));
    press(tileOf(*normal.front()));
    step(10, tick);
    const auto& state = verified()->Global().itemSpawnerState[spawner->bakedInstanceId];
    EXPECT_TRUE(state.isWeapon);
    const auto* given = AssetDatabase::current().find(state.spawnItemOverride.id);
    ASSERT_TRUE(given) << "the spawner hands out what the picker chose";
    EXPECT_EQ(given->guid, normal.front()->Settings().item.guid);

    // Yes closes the question and ends the match, which hands its end to the menu.
    escape();
    ASSERT_TRUE(shown(root, "ExitTutorial"));
    press(root->find("ExitTutorial/Panel/Buttons/Yes"));
    EXPECT_FALSE(shown(root, "ExitTutorial"));
    ASSERT_TRUE(stepUntil([&] { return finished.isSome(); }, 600));
    EXPECT_TRUE(FrameExts::matchEnded(*verified()));
    EXPECT_THAT(takeErrors(), ::testing::IsEmpty());
    launched.value().get().unsafeGetRight()->gameControllerFuture().value().get()->Dispose();
    MapLoadingController::disposeLastSession();
}

} // namespace
} // namespace menus
