// The main menu with its server gone, or its line cut, worked with real clicks: Play ends on the error screen, whose
// close starts the game again, or on the popup that tells of the connection.
//     xvfb-run -s "-screen 0 1280x720x24" build/dev/bin/flow_tests --gtest_filter='OfflineMenuWindow*'
// With WINDOW_TEST_SHOTS set to a folder, the screens after each step are saved there.

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include "flow/support/main_scene.h"
#include "flow/window/menu_window_fixture.h"
#include "menus/framework/message_popup.h"
#include "menus/framework/simple_screens.h"
#include "menus/main/main_screen.h"
#include "menus/modes/game_modes_popup.h"
#include "online/friends/friend_service_manager.h"
#include "platform/engine/text/text.h"
#include "support/own_network.h"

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
    /// The message of the message popup that shows, if one does.
    static std::string popupText() {
        const auto& popup = controller().maybeActivePopup();
        const auto* message =
            popup.isSome() ? dynamic_cast<const menus::MessagePopup::Init*>(popup.get().get()) : nullptr;
        return message ? message->settings.message : std::string();
    }
};

TEST_F(OfflineMenuWindowTest, PlayWithTheServerGoneShowsTheErrorScreen) {
    // Read while the screen shows: its close starts the game again, with no menu controller for a while.
    std::string text;
    run({
        {"the main screen, then the server gone", atMain, [this] { server->stop(); }},
        waitFor("the friend service's connection seen lost",
                [] { return !session().friendService()->connectedAndLoggedInBoolRx.value(); }),
        click(
            "the play button", [] { return controller().screens->backing->mainScreen->buttonPlay; }, atMain),
        waitFor("the request's error on the error screen",
                [&] {
                    if (!showing(GameScreenType::Error)) return false;
                    text = errorText();
                    return !text.empty();
                }),
    });
    // A server out of reach is the connection's, not the developers' fault.
    EXPECT_TRUE(text.starts_with("Network error occured.\nCheck your internet connection.")) << text;
}

/// The game and its server in a network of their own, whose loopback the test lowers: from then on nothing arrives
/// at either end and nothing says so, as when a phone's line drops everything.
class CutLineMenuWindowTest : public OfflineMenuWindowTest {
protected:
    void SetUp() override {
        ownNetwork_ = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
        if (ownNetwork_ < 0 || !support::enterOwnNetwork()) GTEST_SKIP() << "no network of its own";
        OfflineMenuWindowTest::SetUp();
    }
    void TearDown() override {
        // Up again, so that the server's connections end as usual.
        if (ownNetwork_ >= 0) support::setLoopback(true);
        OfflineMenuWindowTest::TearDown();
        if (ownNetwork_ >= 0) {
            setns(ownNetwork_, CLONE_NEWNET);
            ::close(ownNetwork_);
        }
    }
    /// Waits for the error screen's or a popup's text, as `text`.
    static WindowStep connectionMessage(std::string& text) {
        return waitFor("the connection's message", [text = &text] {
            if (showing(GameScreenType::Error)) *text = errorText();
            if (text->empty()) *text = popupText();
            return !text->empty();
        });
    }

private:
    int ownNetwork_ = -1;
};

/// The friend service's connection notices the silence, which without its limit the system would leave unnoticed for
/// hours, and Play's request to the game server, which cannot connect, ends on an error. How soon each comes is the
/// silence limit's, which the line's own tests hold to.
TEST_F(CutLineMenuWindowTest, PlayWithTheLineCutEndsOnAnError) {
    std::string text;
    run({
        {"the main screen, then the line cut", atMain, [] { support::setLoopback(false); }},
        waitFor("the friend service's connection seen lost",
                [] { return !session().friendService()->connectedAndLoggedInBoolRx.value(); }),
        click(
            "the play button", [] { return controller().screens->backing->mainScreen->buttonPlay; }, atMain),
        connectionMessage(text),
    });
    EXPECT_THAT(text, ::testing::AnyOf(::testing::StartsWith("Network error occured.\nCheck your internet connection."),
                                       ::testing::StartsWith("No connection to server.")));
}

/// Play for a match of the matchmaking a moment after the cut, long before the friend service notices the silence,
/// with no measured ping to go on: the region pings go unanswered, and that is the connection too.
TEST_F(CutLineMenuWindowTest, PlayJustAfterTheLineIsCutSaysItIsTheConnection) {
    setAccountPreference(std::string(menus::GameModesPopup::campaignSelectedKey), 0);
    bool friendServiceUp = false;
    std::string text;
    run({
        // As soon as the friend service is up, the earliest the case can start: the menu's own measurement has most
        // likely not reached the name server yet.
        {"the menu with the friend service up, then the line cut",
         [] {
             const auto* menu = menuControllerOrNull();
             return menu && menu->session->friendService()->connectedAndLoggedInBoolRx.value();
         },
         [] { support::setLoopback(false); }},
        click(
            "the play button", [] { return controller().screens->backing->mainScreen->buttonPlay; },
            [&] {
                friendServiceUp = session().friendService()->connectedAndLoggedInBoolRx.value();
                return atMain();
            }),
        connectionMessage(text),
    });
    EXPECT_TRUE(friendServiceUp);
    EXPECT_TRUE(text.starts_with("Network error occured.\nCheck your internet connection.")) << text;
}

} // namespace
} // namespace flow::testing
