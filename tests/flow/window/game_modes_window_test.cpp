// The game modes popup in a real window, as a player alone meets it.
//     xvfb-run -s "-screen 0 1280x720x24" build/dev/bin/flow_tests --gtest_filter='GameModesWindow*'
// WINDOW_TEST_SIZE=WxH (with a display of that size) plays it at another size.

#include "flow/window/menu_window_fixture.h"
#include "menus/main/main_screen.h"
#include "menus/modes/game_modes_popup.h"
#include "online/friends/friend_service_manager.h"

namespace flow::testing {
namespace {

class GameModesWindowTest : public MenuWindowTest {
protected:
    void SetUp() override {
        MenuWindowTest::SetUp();
        if (IsSkipped()) return;
        shotPrefix = "modes-";
        passMenuHighlights();
        // Not the campaign: the popup shows its deathmatch tab.
        setAccountPreference(std::string(menus::GameModesPopup::campaignSelectedKey), 0);
    }

    static Handle<menus::GameModesPopup> popup() { return controller().screens->backing->gameModesPopup; }
    static bool popupShows() { return menuSettled() && popup()->node().activeInHierarchy(); }
};

// Deathmatch is a party's choice: a player alone who presses its tab is told so, stays alone, and is back at the
// popup once the message is closed.
TEST_F(GameModesWindowTest, TheDeathmatchTabTellsAPlayerAloneThatItIsAPartysChoice) {
    std::string message;
    bool partied = false;
    run({
        click(
            "the game modes", [] { return controller().screens->backing->mainScreen->buttonGameModes; },
            [] { return showing(GameScreenType::Main); }),
        click(
            "the deathmatch tab", [] { return nodeOf(popup()->tabDeathmatch); }, popupShows),
        waitFor("a message",
                [&] {
                    partied = partied || session().friendService()->inPartyRx.value();
                    message = messageShown();
                    return !message.empty();
                }),
        click("the message's close", [] { return controller().screens->backing->messagePopup()->closeButton; }),
        waitFor("the game modes again",
                [&] {
                    partied = partied || session().friendService()->inPartyRx.value();
                    return popupShows() && messageShown().empty();
                }),
    });
    EXPECT_EQ(message, "Deathmatch is only available in party");
    EXPECT_FALSE(partied);
}

} // namespace
} // namespace flow::testing
