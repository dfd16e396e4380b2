// The home screen's other screens and popups, each opened by real clicks in the game's main scene over the local
// server, their tabs clicked, and left again by the Escape key or their close button:
//     xvfb-run -s "-screen 0 1280x720x24" build/dev/bin/flow_tests --gtest_filter='MenuScreensWindow*'
// With WINDOW_TEST_SHOTS set to a folder, every step's screen is saved there, to look at the screens at any window
// size (WINDOW_TEST_SIZE).

#include <filesystem>
#include <fstream>
#include <iterator>

#include "flow/window/menu_window_fixture.h"
#include "menus/armory/character_screens.h"
#include "menus/bars/sidebar.h"
#include "menus/bars/top_bar.h"
#include "menus/boards/leaderboards_screen.h"
#include "menus/boards/replays_popup.h"
#include "menus/main/main_screen.h"
#include "menus/modes/game_modes_popup.h"
#include "menus/settings/feedback_popup.h"
#include "menus/settings/settings_screen.h"
#include "menus/social/social_screen.h"
#include "menus/stats/stats_popup.h"
#include "platform/engine/render/assets/bitmap.h"
#include "platform/engine/render/graphics.h"
#include "server/game/rules.h"
#include "server/local_server.h"

namespace flow::testing {
namespace {

using menus::testing::pressKey;
using menus::testing::xdotool;

class MenuScreensWindowTest : public MenuWindowTest {
protected:
    void SetUp() override {
        MenuWindowTest::SetUp();
        if (IsSkipped()) return;
        shotPrefix = "screens-";
        passMenuHighlights();
    }

    /// The node at `path` below the first component of type `A`; throws when there is none, which fails the step.
    template <class A>
    static Handle<SceneNode> under(std::string_view path) {
        const auto root = nodeOf(findObjectOfType<A>());
        const auto found = root ? root->find(path) : Handle<SceneNode>();
        if (!found) throw std::runtime_error(format("no {0}", path));
        return found;
    }
    template <class A>
    static bool shows() {
        const auto found = findObjectOfType<A>();
        return menuSettled() && found && found->node().activeInHierarchy();
    }
    static bool atMain() { return showing(GameScreenType::Main) && controller().maybeActivePopup().isNone(); }

    /// Opens an entry of the top bar's drop-down menu from the main screen.
    static std::vector<WindowStep> fromMenu(const std::string& entry, std::function<bool()> opened) {
        return {click(
                    "the top bar's menu", [] { return under<menus::TopBar>("Bar/MenuButton/Hit"); }, atMain),
                click("the menu's " + entry,
                      [entry] { return under<menus::TopBar>("Menu/Panel/Entries/" + entry + "/Visual"); }),
                waitFor(entry + " shows", std::move(opened))};
    }
    /// Clicks each tab below `A` at `paths` in turn, waiting after each until it shows as selected.
    template <class A>
    static std::vector<WindowStep> tabs(const std::vector<std::string>& paths) {
        std::vector<WindowStep> steps;
        for (const auto& path : paths) {
            steps.push_back(click("the tab " + path, [path] { return under<A>(path); }));
            steps.push_back(waitFor("the tab " + path + " selected",
                                    [path] { return menuSettled() && bool(findActive(under<A>(path), "Selected")); }));
        }
        return steps;
    }
};

TEST_F(MenuScreensWindowTest, EachScreenAndPopupOfTheHomeScreenOpensByClicksAndIsLeftAgain) {
    std::vector<WindowStep> steps;
    const auto add = [&](std::vector<WindowStep> more) {
        for (auto& step : more) steps.push_back(std::move(step));
    };
    const auto escape = [&](std::string what, std::function<bool()> ready) {
        steps.push_back({"Escape from " + what, std::move(ready), [] { pressKey("Escape"); }});
        steps.push_back(waitFor("back at the main screen from " + what, atMain));
    };

    // Escape closes the drop-down menu itself, one layer, as it closes a popup: no quit question comes up over it.
    const auto menuOpen = [] { return controller().maybeTopBarInit.get()->dropDownMenu->isOpen(); };
    steps.push_back(click(
        "the top bar's menu", [] { return under<menus::TopBar>("Bar/MenuButton/Hit"); }, atMain));
    steps.push_back(waitFor("the menu open", [menuOpen] { return menuSettled() && menuOpen(); }));
    steps.push_back({"Escape from the menu", [] { return true; }, [] { pressKey("Escape"); }});
    steps.push_back(waitFor("the menu closed at the main screen", [menuOpen] { return atMain() && !menuOpen(); }));

    add(fromMenu("Leaderboards", [] { return showing(GameScreenType::Leaderboards); }));
    add(tabs<menus::LeaderboardsScreen>({"Content/Tabs/Casual", "Content/Tabs/Ranked"}));
    escape("the leaderboards", [] { return showing(GameScreenType::Leaderboards); });

    add(fromMenu("Settings", [] { return showing(GameScreenType::Settings); }));
    add(tabs<menus::SettingsScreen>(
        {"Panel/Tabs/Controls", "Panel/Tabs/Display", "Panel/Tabs/Account", "Panel/Tabs/Links", "Panel/Tabs/Sound"}));
    escape("the settings", [] { return showing(GameScreenType::Settings); });

    add(fromMenu("Feedback", shows<menus::FeedbackPopup>));
    steps.push_back(click("a rating", [] { return under<menus::FeedbackPopup>("Panel/Ratings/Good"); }));
    steps.push_back(
        waitFor("the comment field", [] { return bool(findActive(under<menus::FeedbackPopup>("Panel"), "Comment")); }));
    escape("the feedback", shows<menus::FeedbackPopup>);

    steps.push_back(click(
        "the side bar's social tab", [] { return under<menus::Sidebar>("Tabs/Social"); }, atMain));
    steps.push_back(waitFor("the social screen", [] { return showing(GameScreenType::Social); }));
    add(tabs<menus::SocialScreen>({"Content/Header/Tabs/AddFriends", "Content/Header/Tabs/MyFriends"}));
    steps.push_back(click("the side bar's battle tab", [] { return under<menus::Sidebar>("Tabs/Battle"); }));
    steps.push_back(waitFor("back at the main screen from social", atMain));

    steps.push_back(click(
        "the game modes", [] { return under<menus::MainScreen>("PlayArea/GameModes"); }, atMain));
    steps.push_back(waitFor("the game modes popup", shows<menus::GameModesPopup>));
    // A new player's team modes wait for a tutorial, and deathmatch for a later level.
    add(tabs<menus::GameModesPopup>({"Panel/Tabs/Playground", "Panel/Tabs/Campaign"}));
    steps.push_back(click("close the game modes", [] { return under<menus::GameModesPopup>("Panel/Close"); }));
    steps.push_back(waitFor("back at the main screen from the game modes",
                            [] { return atMain() && !shows<menus::GameModesPopup>(); }));

    // A character's stats open over the top bar, and their own close button, not Escape, closes them.
    steps.push_back(click(
        "the character switch", [] { return controller().screens->backing->mainScreen->buttonSwitch; }, atMain));
    steps.push_back(click(
        "a character's stats",
        [] {
            const auto screen = controller().screens->characterSelectionScreen();
            for (const auto& card : nodeOf(screen->backing)->getComponentsInChildren<menus::CharacterSelectionButton>())
                if (clickable(card->statsButton)) return card->statsButton;
            return Handle<SceneNode>();
        },
        [] { return showing(GameScreenType::CharacterSelection); }));
    steps.push_back(click(
        "the stats' close button", [] { return under<menus::StatsPopup>("Panel/Close"); }, shows<menus::StatsPopup>));
    steps.push_back(waitFor("back at the characters from the stats",
                            [] { return showing(GameScreenType::CharacterSelection) && !shows<menus::StatsPopup>(); }));
    steps.push_back(
        click("the top bar's back button", [] { return controller().screens->backing->topBar->backButton; }));
    steps.push_back(waitFor("back at the main screen from the characters", atMain));

    steps.push_back(click(
        "the replays", [] { return under<menus::MainScreen>("Replays"); }, atMain));
    escape("the replays", [] { return shows<menus::ReplaysPopup>() && controller().maybeActivePopup().isSome(); });
    run(std::move(steps));
}

// Every button answers a press: the side bar's tabs, the selected one too, and the top bar's balances each look
// otherwise while the button is held on them than while the pointer only rests there, as the window shows them.
TEST_F(MenuScreensWindowTest, EachSideBarTabAndBalanceLooksPressedWhileHeld) {
    shotPrefix = "presses-";
    const auto folder = std::filesystem::temp_directory_path() / format("stravelle_presses_{0}", getpid());
    std::filesystem::create_directories(folder);
    struct Press {
        std::string control;
        std::function<bool()> before;
    };
    const auto tab = [](const char* name) { return format("Tabs/{0}", name); };
    const auto balance = [](const char* name) { return format("Bar/Balances/{0}", name); };
    // The battle tab is the selected one at the main screen; the shop's is pressed again once it is selected.
    const std::vector<Press> presses{
        {tab("Battle"), atMain},
        {tab("Shop"), atMain},
        {tab("Shop"), [] { return showing(GameScreenType::Shop); }},
        {tab("Social"), [] { return showing(GameScreenType::Shop); }},
        {tab("Chests"), [] { return showing(GameScreenType::Social); }},
        {tab("Armory"), [] { return showing(GameScreenType::SpinWheel); }},
        {tab("Battle"), [] { return showing(GameScreenType::Armory); }},
        {balance("Soft"), atMain},
        {balance("Hard"), menuSettled},
        {balance("Research"), menuSettled},
        {balance("Skin"), menuSettled},
        {balance("Doublers"), menuSettled},
    };
    const auto control = [](const std::string& path) {
        return path.starts_with("Tabs") ? under<menus::Sidebar>(path) : under<menus::TopBar>(path);
    };
    // The share of the control's pixels that differ between two screenshots by more than a trace.
    auto changed = std::make_shared<std::vector<std::pair<std::string, double>>>();
    auto area = std::make_shared<PixelRect>();
    const auto compare = [folder, changed, area](std::string what, int index) {
        const auto read = [&](const char* name) {
            std::ifstream file(folder / format("{0}_{1}.png", name, index), std::ios::binary);
            return Bitmap::decode(std::string(std::istreambuf_iterator<char>(file), {}));
        };
        const Bitmap resting = read("resting"), held = read("held");
        int differing = 0, all = 0;
        for (int y = area->y; y < area->y + area->height; ++y)
            for (int x = area->x; x < area->x + area->width; ++x) {
                if (x < 0 || y < 0 || x >= resting.width || y >= resting.height) continue;
                const auto a = resting.at(x, y), b = held.at(x, y);
                ++all;
                differing += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 24;
            }
        changed->emplace_back(std::move(what), all ? static_cast<double>(differing) / all : 0);
    };
    const auto saved = [folder](const char* name, int index) {
        return [file = folder / format("{0}_{1}.png", name, index)] {
            return std::filesystem::exists(file) && std::filesystem::file_size(file) > 0;
        };
    };

    std::vector<WindowStep> steps;
    for (int i = 0; i < static_cast<int>(presses.size()); ++i) {
        const auto& press = presses[i];
        const std::string path = press.control;
        const auto target = std::make_shared<Handle<SceneNode>>();
        steps.push_back({"rest on " + path,
                         [before = press.before, path, control, target] {
                             if (!before()) return false;
                             *target = control(path);
                             return clickable(*target);
                         },
                         [target, area] {
                             const auto [x, y] = menus::testing::screenPoint(*target);
                             xdotool(format("mousemove {0} {1}", x, y));
                             // The picture's pixels, rows from the bottom as a bitmap keeps them.
                             const auto corners = (*target)->getComponent<RectTransform>()->worldCorners();
                             *area = {static_cast<int>(corners[0].x), static_cast<int>(corners[0].y),
                                      static_cast<int>(corners[2].x - corners[0].x),
                                      static_cast<int>(corners[2].y - corners[0].y)};
                         }});
        steps.push_back(
            {"the resting look of " + path, [] { return true; },
             [folder, i] { Graphics::captureScreenshot((folder / format("resting_{0}.png", i)).string()); }});
        steps.push_back({"hold on " + path, saved("resting", i), [] { xdotool("mousedown 1"); }});
        steps.push_back({"the held look of " + path, [] { return true; },
                         [folder, i] { Graphics::captureScreenshot((folder / format("held_{0}.png", i)).string()); }});
        steps.push_back({"let go of " + path, saved("held", i), [compare, path, i] {
                             compare(path, i);
                             xdotool("mouseup 1");
                         }});
    }
    // Sixty steps of a few frames each: room for a busy machine.
    run(std::move(steps), std::chrono::seconds(300));
    std::filesystem::remove_all(folder);
    ASSERT_EQ(changed->size(), presses.size());
    for (const auto& [what, share] : *changed) EXPECT_GT(share, 0.25) << what << " while held";
}

} // namespace
} // namespace flow::testing
