// The way from a finished match back to the menu in the game's window, over a line to the server that holds the
// match's report: a campaign stage launched from the menu and played to its victory screen, whose exit is pressed
// with a real click while the report waits in the line.
//     xvfb-run -s "-screen 0 1280x720x24" build/dev/bin/flow_tests --gtest_filter='MatchExitWindow*'

#include "flow/support/main_scene.h"
#include "flow/window/holding_proxy.h"
#include "flow/window/menu_window_fixture.h"
#include "game/match/controller/game_controller.h"
#include "game/match/hud/exit_shade.h"
#include "game/match/session/detrix_stats.h"
#include "game/screens/victory/victory_screen.h"
#include "online/session/match_reports.h"
#include "platform/engine/loop/frame_loop.h"
#include "platform/engine/ui/graphics/image.h"
#include "sim/state/frame.h"

namespace flow::testing {
namespace {

using namespace std::chrono_literals;

class MatchExitWindowTest : public MenuWindowTest {
protected:
    void SetUp() override {
        MenuWindowTest::SetUp();
        if (IsSkipped()) return;
        shotPrefix = "match-exit-";
        passMenuHighlights();
        // Past the starting mode's tutorial, which the first stage would ask for first.
        editAccount([](server::PlayerState& state) {
            state.tutorialsPassed = static_cast<std::int32_t>(TutorialsPassed::Intro | TutorialsPassed::TeamDeathMatch);
        });
        // Short matches, so that one is played in moments.
        server->stop();
        server->matchmaking.timeLimitFrames = 10 * 60;
        server->start(server->gamePort, server->replayPort);
        // The game reaches its server only through the line, under the same login.
        line = std::make_unique<HoldingProxy>(server->gamePort);
        const auto token = server->tokens->get(online::LoginTokenDictKey{server->serverUrl().tokenKey()});
        server->gamePort = line->port();
        server->tokens->set(online::LoginTokenDictKey{server->serverUrl().tokenKey()}, token.get());
        // Longer than the line holds the report: it is answered, late, rather than given up.
        online::MatchReports::timing().patience = 300;
    }
    void TearDown() override {
        online::MatchReports::timing() = {};
        if (line) line->release();
        MenuWindowTest::TearDown();
        line.reset();
    }

    /// The finished match's screen and exit shade, or null outside the match.
    static Handle<game::VictoryScreen> victory() {
        const auto match = game::GameController::instance();
        return match ? match->victoryScreen : nullptr;
    }
    static Option<float> exitShade() {
        const auto match = game::GameController::instance();
        const auto shade = match ? match->exitShade : nullptr;
        return shade && shade->image ? some(shade->image->color().a) : None;
    }

    /// What one frame drew, from the finish screen's loading view on.
    struct Seen {
        /// Of the match's scene, or none once the main scene is back.
        Option<float> exitShade;
        bool loadingShown = false;
        /// The reply to the report has come.
        bool answered = false;
        /// The main scene's own shade, once it is back.
        Option<float> menuShade;
    };
    void watch() {
        const auto& global = online::GlobalSession::maybeSession();
        const auto session = global ? global->loggedIn() : nullptr;
        if (!reportLeft && session && session->matchReports().anyWaiting())
            reportLeft = some(std::chrono::steady_clock::now());
        const auto screen = victory();
        const bool loading = screen && screen->loadingDisplay && screen->loadingDisplay->activeInHierarchy();
        if (!loading && frames.empty()) return;
        // The report is kept from the match's end until the server has answered it.
        Seen seen{.exitShade = exitShade(),
                  .loadingShown = loading,
                  .answered = session && !session->matchReports().anyWaiting()};
        if (const auto menu = mainSceneObject(); menu.get() && menu->screenTransitions)
            seen.menuShade = some(menu->screenTransitions->transitionImage->color().a);
        frames.push_back(seen);
    }

    /// Whether the line has held the report long enough: a second of frames of the loading view, but no longer than the
    /// server gives a connection to finish its handshake (5 s from when the report left, which a loaded machine's
    /// frames could outlast), since over a line slower than that the report is lost and kept to be sent again.
    bool heldLongEnough() const {
        return frames.size() >= 60 || (frames.size() >= 2 && reportLeft &&
                                       std::chrono::steady_clock::now() - reportLeft.get() > std::chrono::seconds(3));
    }

    std::unique_ptr<HoldingProxy> line;
    std::vector<Seen> frames;
    /// When the match's report began to wait for its reply.
    Option<std::chrono::steady_clock::time_point> reportLeft;
};

TEST_F(MatchExitWindowTest, TheLoadingViewShowsWhileTheReportTravelsAndTheShadeComesOnlyOnceItIsAnswered) {
    const auto hook = FrameLoop::hooks(Phase::Render).add([this] { watch(); });
    const auto exit = [] {
        const auto screen = victory();
        return screen ? screen->exitGame : Handle<SceneNode>();
    };
    std::size_t heldFor = 0;
    run(
        {
            {"the main screen", [] { return showing(GameScreenType::Main); },
             [] {
                 menus::testing::focusGameWindow();
                 EXPECT_TRUE(
                     controller().handleEventForced(std::make_shared<ScreenEvents::StartGame>(some(CampaignStage{0}))));
             }},
            {"the first stage, under way",
             [] {
                 const detrix::Frame* frame = game::QELDetrixGame::currentFrame();
                 return frame && frame->gameStarted();
             },
             [this] { line->hold(); }},
            clickUntil("the victory screen's exit", exit, [this] { return !frames.empty(); }),
            {"a second of the loading view, the report held", [this] { return heldLongEnough(); },
             [this, &heldFor] {
                 heldFor = frames.size();
                 EXPECT_TRUE(PendingActionSlot::maybePendingAction().isNone()) << "no reply has come through the line";
                 line->release();
             }},
            waitFor("the rewards of the match", [] { return showing(GameScreenType::MatchRewards); }),
        },
        240s);
    FrameLoop::hooks(Phase::Render).remove(hook);
    ASSERT_GE(heldFor, 2u);

    // Until the reply, the match's scene shows its loading view with no shade over it.
    std::size_t answered = 0;
    while (answered < frames.size() && !frames[answered].answered) ++answered;
    ASSERT_LT(answered, frames.size()) << "the reply came";
    EXPECT_GE(answered, heldFor);
    std::vector<std::string> shaded;
    for (std::size_t i = 0; i < answered; ++i) {
        if (frames[i].loadingShown && frames[i].exitShade == some(0.f)) continue;
        shaded.push_back(format("frame {0}: loading view {1}, shade {2}", i, frames[i].loadingShown,
                                frames[i].exitShade.getOrElse(-1)));
    }
    EXPECT_THAT(shaded, ::testing::IsEmpty()) << "of the " << answered << " frames before the reply";
    // Then the shade comes over it, from nothing to its fullest, and the main scene comes up under its own at that
    // depth and fades it out over the rewards.
    std::vector<float> exitShades, menuShades;
    for (std::size_t i = answered; i < frames.size(); ++i) {
        if (frames[i].menuShade) {
            menuShades.push_back(frames[i].menuShade.get());
        } else if (frames[i].exitShade) {
            exitShades.push_back(frames[i].exitShade.get());
        }
    }
    ASSERT_FALSE(exitShades.empty());
    EXPECT_TRUE(std::ranges::is_sorted(exitShades)) << ::testing::PrintToString(exitShades);
    EXPECT_FLOAT_EQ(exitShades.back(), 0.9f) << ::testing::PrintToString(exitShades);
    ASSERT_FALSE(menuShades.empty());
    EXPECT_FLOAT_EQ(menuShades.front(), 0.9f) << ::testing::PrintToString(menuShades);
    EXPECT_TRUE(std::ranges::is_sorted(menuShades, std::greater<>())) << ::testing::PrintToString(menuShades);
    EXPECT_FLOAT_EQ(menuShades.back(), 0);
}

} // namespace
} // namespace flow::testing
