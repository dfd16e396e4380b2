/*
 * Checks that Escape leads from the settings, leaderboards and social screens back to the screen
 * below them. The key goes through the simulated input to the controller and the active screen;
 * the events that come out reach the fixture's handler, which calls the controller's `back`. Each
 * screen is opened over the same plain root, so every round has to end there before the next
 * begins.
 */
#include "../support/menu_test.h"
#include "menus/boards/leaderboards_screen.h"
#include "menus/framework/game_screen_controller.h"
#include "menus/framework/simple_screens.h"
#include "menus/settings/settings_screen.h"
#include "menus/social/sample_friends.h"
#include "menus/social/social_screen.h"
#include "platform/engine/input/input.h"
#include "progression/data/assets/game_config_asset.h"

namespace menus {
namespace {

/// A screen that does nothing of its own, to stand under another in the history.
class PlainScreen final : public GameScreen<LoadingScreen> {
public:
    using GameScreen::GameScreen;
    void Dispose() override {}
};

class LeavingScreensTest : public testing::MenuTest {
protected:
    LeavingScreensTest() {
        KestrumDB::Init();
        // The menu goes back on `Back`, and to the main screen on the battle button.
        onHandled = [this](const ScreenEventPtr& event) {
            // `Back` is a shared instance and is recognised by its address, the battle button by
            // its type. Both go one step back, which is the main screen here because just one
            // screen is opened above it.
            const auto* button = dynamic_cast<const ScreenEvents::SimpleButton*>(event.get());
            if (event.get() == ScreenEvents::Back::instance.get() ||
                (button && button->type == ScreenEvents::SimpleButton::Type::Battle))
                controller.back();
        };
    }

    /// Escape goes down in the next frame, where the controller looks for it.
    void pressEscape() {
        // The order matters: the key is pressed, a frame lets the input take it in, and the
        // controller is updated while it is still down. Releasing it afterwards gives the next
        // screen a fresh press.
        InputFeed::key(KeyCode::Escape, true);
        step();
        controller.update();
        InputFeed::key(KeyCode::Escape, false);
        step();
        nextFrame();
    }

    std::shared_ptr<PlainScreen> root =
        std::make_shared<PlainScreen>(open<LoadingScreen>("templates/menus/screens/loading"), GameScreenType::Main);
    // Takes `root` as its first screen, so it has to be declared after it.
    GameScreenController controller{root, nullptr};
    DisposableTracker tracker;
};

TEST_F(LeavingScreensTest, EscapeLeavesTheSettingsLeaderboardsAndSocialScreens) {
    const auto service = SampleFriends::service(SampleFriends::friends(3), UserId{QGuid(1, 1)});
    // Held through their common interface, so one loop can put each of them through the same
    // steps.
    const std::vector<std::shared_ptr<IUsableGameScreen>> screens{
        std::make_shared<SettingsScreen::Init>(
            open<SettingsScreen>("templates/menus/settings/screen"), tracker, game::GameSettings::instance(),
            *game::GameConfigAsset::instance(),
            SettingsSession{false, "", UnlockCostHard{1}, RxVal<bool>::constant(false)}, events),
        std::make_shared<LeaderboardsScreen::Init>(
            open<LeaderboardsScreen>("templates/menus/boards/leaderboards"), tracker,
            LeaderboardsSource{[] { return Future<LeaderboardsScreen::Result>(); },
                               [] { return Future<LeaderboardsScreen::Result>(); }},
            game::GameConfigAsset::instance(), UserId{QGuid(1, 1)}, SampleFriends::rankTable(), events),
        std::make_shared<SocialScreen::Init>(
            open<SocialScreen>("templates/menus/social/social_screen"), tracker,
            SocialSession{service, RxVal<std::string>::constant("Me"), UserId{QGuid(1, 1)}},
            [](const MessagePopup::Settings&) {}, events, [](MMR) { return Handle<Sprite>(); }),
    };
    for (const auto& screen : screens) {
        controller.goToNextScreen(screen);
        // Makes sure the screen was really entered; otherwise the root would still be active and
        // the check after Escape would pass without proving anything.
        ASSERT_EQ(controller.active().value(), screen);
        pressEscape();
        EXPECT_EQ(controller.active().value(), root) << toText(screen->screenType());
    }
}

} // namespace
} // namespace menus
