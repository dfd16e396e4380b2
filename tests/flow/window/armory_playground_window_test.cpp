// The playground's weapon picker inside a match, opened from the match's settings by real clicks in the game's
// window; the weapon picked is the one the match then gives the player.

#include "flow/support/main_scene.h"
#include "flow/window/menu_window_fixture.h"
#include "game/input/controls/game_ui.h"
#include "game/input/controls/joystick.h"
#include "game/input/touch_input.h"
#include "game/match/hud/match_hud.h"
#include "game/match/hud/match_windows.h"
#include "game/match/session/detrix_stats.h"
#include "menus/armory/playground_armory.h"
#include "menus/bars/top_bar.h"
#include "menus/framework/screen_transitions.h"
#include "menus/framework/simple_screens.h"
#include "menus/main/main_screen.h"
#include "menus/modes/game_modes_popup.h"
#include "menus/widgets/tabs.h"
#include "platform/engine/loop/frame_loop.h"
#include "platform/engine/scene/scene.h"
#include "platform/engine/text/text.h"
#include "platform/engine/ui/graphics/image.h"
#include "platform/lockstep/assets/asset_database.h"
#include "progression/data/assets/game_config_asset.h"
#include "sim/state/frame.h"
#include "sim/systems/detrix_game.h"
#include "toolkit/components/pointer_forwarders.h"

namespace flow::testing {
namespace {

using menus::PlaygroundArmoryButton;
using menus::PlaygroundArmoryScreen;

class PlaygroundArmoryWindowTest : public MenuWindowTest {
protected:
    /// From the main screen through the game modes' playground tab into the playground.
    static std::vector<WindowStep> toThePlayground() {
        const auto screens = [] { return controller().screens->backing; };
        const auto gameModes = [screens] { return screens()->gameModesPopup; };
        return {
            waitFor("the main screen", [] { return showing(GameScreenType::Main); }),
            click("the game modes", [screens] { return screens()->mainScreen->buttonGameModes; }),
            click(
                "the playground's tab", [gameModes] { return nodeOf(gameModes()->tabPlayground); },
                [gameModes] { return gameModes()->node().activeInHierarchy(); }),
            click(
                "the playground's start", [gameModes] { return nodeOf(gameModes()->startPlayground); },
                [gameModes] { return gameModes()->node().activeInHierarchy(); }),
        };
    }
    /// A step that presses the control once, in the first frame that it shows in.
    static WindowStep pressOnce(std::string what, std::function<Handle<SceneNode>()> control) {
        auto target = std::make_shared<Handle<SceneNode>>();
        return {std::move(what),
                [control, target] {
                    *target = control();
                    return clickable(*target);
                },
                [target] { menus::testing::clickAt(*target); }};
    }
};

/// The local player's character in the match's current frame, or null.
const detrix::Character* localCharacter() {
    const detrix::Frame* frame = game::QELDetrixGame::currentFrame();
    const DetrixGame* match = game::QELDetrixGame::currentGame();
    if (!frame || !match || match->GetLocalPlayers().empty()) return nullptr;
    const int player = match->GetLocalPlayers().front();
    for (const detrix::Character& character : frame->GetAllCharacters())
        if (character.type.isAssignedPlayer().exists(player)) return &character;
    return nullptr;
}

/// The match's id of a weapon asset.
std::int32_t matchIdOf(const RangedWeaponDataAsset& weapon) {
    const auto* found = AssetDatabase::current().tryFind(weapon.link().guid);
    return found ? found->id : 0;
}

Handle<game::MatchHudParts> hud() { return findObjectOfType<game::MatchHudParts>(); }
bool inMatch() { return hud() && localCharacter(); }
bool settingsShown() { return hud() && hud()->settingsUI->node().activeInHierarchy(); }
/// The question whether to leave, while it shows.
Handle<menus::ExitTutorialPopup> exitPopup() {
    const auto popup = findObjectOfType<menus::ExitTutorialPopup>();
    return popup && popup->node().activeInHierarchy() ? popup : Handle<menus::ExitTutorialPopup>();
}

/// The picker's button of the weapon, while the picker shows.
Handle<SceneNode> pickerButton(const RangedWeaponDataAsset& weapon) {
    const auto picker = findObjectOfType<PlaygroundArmoryScreen>();
    if (!picker) return nullptr;
    for (const auto& button : picker->node().getComponentsInChildren<PlaygroundArmoryButton>())
        if (button->node().activeInHierarchy() && button->weaponName->text() == weapon.displayName)
            return Handle<SceneNode>(&button->node());
    return nullptr;
}

TEST_F(PlaygroundArmoryWindowTest, ThePickerOpensFromTheMatchSettingsAndChangesTheWeapon) {
    Handle<RangedWeaponDataAsset> starting, normal;
    const auto pickerShown = [] {
        const auto picker = findObjectOfType<PlaygroundArmoryScreen>();
        return picker && picker->node().activeInHierarchy();
    };
    const auto openPicker = [&](const std::string& also) {
        return std::vector<WindowStep>{
            clickUntil(
                "the match's settings" + also, [&] { return inMatch() ? nodeOf(hud()->settingsButton) : nullptr; },
                settingsShown),
            clickUntil(
                "the weapon picker's button" + also,
                [&] { return settingsShown() ? nodeOf(hud()->settingsUI->armory) : nullptr; }, pickerShown),
        };
    };

    std::vector<WindowStep> steps = toThePlayground();
    steps.front() = waitFor("the main screen", [&] {
        if (!showing(GameScreenType::Main)) return false;
        const auto& weapons = GameConfigAsset::instance()->weapons;
        // Weapons that the player has not got: the picker lists them all the same.
        for (const auto& w : weapons.startingWeapons)
            if (!session().gameState()->upgradableState(w->guid).unlocked) starting = w;
        normal = weapons.normalWeapons.back();
        EXPECT_TRUE(starting);
        return true;
    });
    for (auto& step : openPicker("")) steps.push_back(std::move(step));
    // Each press is made once, as soon as what it presses shows: a player presses once.
    steps.push_back(pressOnce("a starting weapon in the picker", [&] { return pickerButton(*starting); }));
    steps.push_back(waitFor("the player holds it", [&] {
        const auto* character = localCharacter();
        return character && character->starterWeaponOverride.id == matchIdOf(*starting) && !pickerButton(*starting);
    }));
    for (auto& step : openPicker(", again")) steps.push_back(std::move(step));
    steps.push_back({"the found weapons' tab", [&] { return clickable(pickerButton(*starting)); },
                     [] { menus::testing::clickAt(nodeOf(findObjectOfType<PlaygroundArmoryScreen>()->tabWeapons)); }});
    steps.push_back(pressOnce("a found weapon in the picker", [&] { return pickerButton(*normal); }));
    steps.push_back(waitFor("the spawner offers it", [&] {
        const detrix::Frame* frame = game::QELDetrixGame::currentFrame();
        if (!frame || pickerButton(*normal)) return false;
        for (const auto& spawner : frame->Global().itemSpawnerState)
            if (spawner.isWeapon && spawner.spawnItemOverride.id != 0) {
                const auto* item = AssetDatabase::current().find(spawner.spawnItemOverride.id);
                return item && item->guid == normal->Settings().item.guid;
            }
        return false;
    }));
    // Escape outside the picker asks whether to leave the tutorial; the popup's cross keeps the player in the match.
    steps.push_back({"the exit popup", [&] { return inMatch() && !pickerShown() && !settingsShown(); },
                     [] { menus::testing::pressKey("Escape"); }});
    steps.push_back(
        pressOnce("its cross", [&] { return exitPopup() ? nodeOf(exitPopup()->exitButton()) : Handle<SceneNode>(); }));
    steps.push_back(waitFor("the player, still in the match", [&] { return !exitPopup() && inMatch(); }));
    run(std::move(steps));
}

// The settings over the playground offer the way out, and the question whether to leave takes their place, whether
// their button or Escape asks it: it showed under them.
TEST_F(PlaygroundArmoryWindowTest, TheSettingsLeaveButtonAndEscapeAskWhetherToLeaveOverTheSettings) {
    const auto openSettings = [](const std::string& also) {
        return clickUntil(
            "the match's settings" + also, [] { return inMatch() ? nodeOf(hud()->settingsButton) : nullptr; },
            settingsShown);
    };
    const auto asked = [] { return exitPopup() && !settingsShown(); };
    std::vector<WindowStep> steps = toThePlayground();
    steps.push_back(openSettings(""));
    steps.push_back({"Escape over the settings", settingsShown, [] { menus::testing::pressKey("Escape"); }});
    steps.push_back(waitFor("the question, with the settings gone", asked));
    steps.push_back(pressOnce("its cross", [] { return exitPopup() ? nodeOf(exitPopup()->exitButton()) : nullptr; }));
    steps.push_back(waitFor("the player, still in the match", [] { return !exitPopup() && inMatch(); }));
    steps.push_back(openSettings(", again"));
    steps.push_back(pressOnce("the settings' leave button",
                              [] { return settingsShown() ? nodeOf(hud()->settingsUI->leave) : nullptr; }));
    steps.push_back(waitFor("the question again, with the settings gone", asked));
    steps.push_back(pressOnce("its yes", [] { return exitPopup() ? nodeOf(exitPopup()->yesButton()) : nullptr; }));
    steps.push_back(waitFor("the playground over", [] {
        const detrix::Frame* frame = game::QELDetrixGame::currentFrame();
        return !frame || frame->Global().gameModeState.tutorial().endReached;
    }));
    run(std::move(steps));
}

// Back from the playground, the main screen comes with its top bar: it faded in bare, the bar coming only once the
// shade had gone, as it never did after an ordinary match.
TEST_F(PlaygroundArmoryWindowTest, TheMainScreenComesBackFromThePlaygroundWithItsTopBar) {
    // Every drawn frame, once the player has left, in which some of the main screen shows through the shade but not
    // the top bar over it.
    bool left = false;
    std::size_t bareFrames = 0;
    const auto hook = FrameLoop::hooks(Phase::Render).add([&left, &bareFrames] {
        const auto main = findObjectOfType<menus::MainScreen>();
        const auto menu = mainSceneObject();
        if (!left || !main || !main->node().activeInHierarchy() || !menu.get() || !menu->screenTransitions) return;
        const auto& shade = *menu->screenTransitions;
        if (shade.transitionImage->color().a >= shade.screensTransitionCurve.evaluate(1)) return;
        const auto bar = findObjectOfType<menus::TopBar>();
        if (!bar || !bar->topBar->activeInHierarchy()) ++bareFrames;
    });
    std::vector<WindowStep> steps = toThePlayground();
    steps.push_back(clickUntil(
        "the match's settings", [] { return inMatch() ? nodeOf(hud()->settingsButton) : nullptr; }, settingsShown));
    steps.push_back(pressOnce("the settings' leave button",
                              [] { return settingsShown() ? nodeOf(hud()->settingsUI->leave) : nullptr; }));
    steps.push_back(pressOnce("its yes", [] { return exitPopup() ? nodeOf(exitPopup()->yesButton()) : nullptr; }));
    steps.push_back({"the playground over", [] { return !exitPopup(); }, [&left] { left = true; }});
    steps.push_back(clickUntil(
        "the finish window's continue",
        [] {
            const auto window = hud() ? hud()->finishGameWindow : nullptr;
            return window ? window->exitGame : nullptr;
        },
        [] { return !hud(); }));
    steps.push_back(waitFor("the main screen again, settled", [] {
        const auto menu = mainSceneObject();
        return showing(GameScreenType::Main) && menu->screenTransitions->transitionImage->color().a <= 0;
    }));
    run(std::move(steps));
    FrameLoop::hooks(Phase::Render).remove(hook);
    EXPECT_EQ(bareFrames, 0u) << "frames of the main screen without its top bar";
}

/// The match's on-screen controls, kept once found: hidden, they are found no more.
Handle<game::TouchInput> touchControls() {
    const auto found = findObjectOfType<game::TouchInput>();
    static Handle<game::TouchInput> kept;
    if (found) kept = found;
    return kept;
}

// The fire stick held as Escape asks whether to leave lets its touch go under the question: it kept it, so that its
// ring stayed and the player's weapon went on firing under the question, and after it until the stick was read again.
// Once the player stays, a new press of the stick aims and fires at once.
TEST_F(PlaygroundArmoryWindowTest, TheFireStickHeldAsTheQuestionComesLetsGoAndWorksAgainAfterIt) {
    const auto fire = [] { return inMatch() && touchControls() ? nodeOf(touchControls()->ranged) : nullptr; };
    const auto hold = [fire] {
        const auto [x, y] = menus::testing::screenPoint(fire());
        menus::testing::xdotool(format("mousemove {0} {1} mousedown 1", x, y));
    };
    const auto clock = [] { return game::QELDetrixGame::currentFrame()->NumberGame(); };
    const auto ringShown = [] { return touchControls()->joystickRanged->bounds->node().activeSelf(); };
    // The last shot once the stick has let go, and the game's clock then.
    auto shotBefore = std::make_shared<std::int32_t>(0), since = std::make_shared<std::int32_t>(0);
    const auto noShotFor = [=](std::int32_t frames) {
        return [=] {
            EXPECT_EQ(localCharacter()->lastShootFrame, *shotBefore) << "a shot of the stale touch";
            return clock() >= *since + frames;
        };
    };

    std::vector<WindowStep> steps = toThePlayground();
    steps.push_back({"a hold of the fire stick", [fire] { return clickable(fire()); }, hold});
    steps.push_back({"Escape while it is held and fires",
                     [] { return touchControls()->ranged->isDown() && localCharacter()->lastShootFrame > 0; },
                     [] { menus::testing::pressKey("Escape"); }});
    steps.push_back({"the question, with the stick let go and its ring gone",
                     [=] {
                         const auto controls = touchControls();
                         return exitPopup() && controls->ranged->touchPosition().isNone() &&
                                !controls->ranged->isDown() && !ringShown();
                     },
                     [=] {
                         *shotBefore = localCharacter()->lastShootFrame;
                         *since = clock();
                     }});
    steps.push_back(waitFor("a second under the question, with no shot", noShotFor(60)));
    steps.push_back({"the button let go under it", [] { return true; }, [] { menus::testing::xdotool("mouseup 1"); }});
    steps.push_back(pressOnce("its cross", [] { return exitPopup() ? nodeOf(exitPopup()->exitButton()) : nullptr; }));
    steps.push_back({"the player, still in the match", [fire] { return !exitPopup() && clickable(fire()); },
                     [=] { *since = clock(); }});
    steps.push_back({"half a second in it with no shot", noShotFor(30), hold});
    steps.push_back(waitFor("the new press, aiming", [=] {
        const auto controls = touchControls();
        return controls->ranged->isDown() && controls->ranged->touchPosition().isSome() && ringShown();
    }));
    steps.push_back({"its shot", [=] { return localCharacter()->lastShootFrame > *since; },
                     [] { menus::testing::xdotool("mouseup 1"); }});
    run(std::move(steps));
}

} // namespace
} // namespace flow::testing
