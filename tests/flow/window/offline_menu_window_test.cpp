// The main menu with its server gone, worked with real clicks: Play tells the player that it is the connection, on
// the error screen whose close starts the game again.
//     xvfb-run -s "-screen 0 1280x720x24" build/dev/bin/flow_tests --gtest_filter='OfflineMenuWindow*'
// With WINDOW_TEST_SHOTS set to a folder, the screens after each step are saved there.

#include "flow/window/menu_window_fixture.h"
#include "menus/framework/simple_screens.h"
#include "menus/main/main_screen.h"
#include "online/friends/friend_service_manager.h"
#include "platform/engine/text/text.h"

namespace flow::testing {
namespace {

class OfflineMenuWindowTest : public MenuWindowTest {
protected:
    void SetUp() override {
        MenuWindowTest::SetUp();
        if (IsSkipped()) return;
        shotPrefix = format("offline-menu-{0}-", ::testing::UnitTest::GetInstance()->current_test_info()->name());
        passMenuHighlights();
    }

    static bool atMain() { return showing(GameScreenType::Main) && controller().maybeActivePopup().isNone(); }
    static std::string errorText() {
        const auto screen = activeScreenAs<menus::ErrorScreen::Init>();
        return screen && screen->backing->message ? screen->backing->message->text() : std::string();
    }
};

TEST_F(OfflineMenuWindowTest, PlayWithTheServerGoneSaysItIsTheConnectionWithin15Seconds) {
    using Clock = std::chrono::steady_clock;
    Clock::time_point clicked{};
    Clock::duration took{};
    // Read while the screen shows: its close starts the game again, with no menu controller for a while.
    std::string text;
    run({
        {"the main screen, then the server gone", atMain, [this] { server->stop(); }},
        waitFor("the friend service's connection seen lost",
                [] { return !session().friendService()->connectedAndLoggedInBoolRx.value(); }),
        click(
            "the play button", [] { return controller().screens->backing->mainScreen->buttonPlay; },
            [&] {
                clicked = Clock::now();
                return atMain();
            }),
        waitFor("the network error on the error screen",
                [&] {
                    if (!showing(GameScreenType::Error)) return false;
                    text = errorText();
                    took = Clock::now() - clicked;
                    return !text.empty();
                }),
    });
    EXPECT_LE(took, std::chrono::seconds(15));
    EXPECT_TRUE(text.starts_with("Network error occured.\nCheck your internet connection.")) << text;
}

} // namespace
} // namespace flow::testing
