// The error screen of a request that finds no server, reached by a real click on Play once the local server has
// stopped: the explanation, and under it the request's error.
//     xvfb-run -s "-screen 0 1280x720x24" build/dev/bin/flow_tests --gtest_filter='ErrorScreenWindow*'
// With WINDOW_TEST_SHOTS set to a folder, the screens after each step are saved there (WINDOW_TEST_SIZE for others).

#include "flow/window/menu_window_fixture.h"
#include "menus/framework/simple_screens.h"
#include "menus/main/main_screen.h"

namespace flow::testing {
namespace {

class ErrorScreenWindowTest : public MenuWindowTest {
protected:
    void SetUp() override {
        MenuWindowTest::SetUp();
        if (IsSkipped()) return;
        shotPrefix = "error-screen-";
        passMenuHighlights();
    }

    static bool atMain() { return showing(GameScreenType::Main) && controller().maybeActivePopup().isNone(); }
};

TEST_F(ErrorScreenWindowTest, PlayWithTheServerGoneShowsTheExplanationAndTheCauseUnderIt) {
    std::string message, technical;
    bool technicalShows = false;
    run({
        {"the server stops", atMain, [this] { server->stop(); }},
        click("Play", [] { return controller().screens->backing->mainScreen->buttonPlay; }),
        waitFor("the error screen",
                [&] {
                    const auto screen = findObjectOfType<menus::ErrorScreen>();
                    if (!showing(GameScreenType::Error) || !screen) return false;
                    message = screen->message->text();
                    technical = screen->technical->text();
                    technicalShows = screen->technical->node().activeInHierarchy();
                    return true;
                }),
    });
    // A server that cannot be reached is told as the connection's failure; the cause under it says which.
    EXPECT_EQ(message, "Network error occured.\nCheck your internet connection.");
    EXPECT_TRUE(technicalShows);
    EXPECT_THAT(technical, ::testing::StartsWith("RequestError(WebRequestError(url: "));
}

} // namespace
} // namespace flow::testing
