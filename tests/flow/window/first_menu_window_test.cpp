// A new player's first main menu, worked with real clicks over the local server: while the play button's highlight
// holds the rest of the menu back, a press elsewhere is answered by the highlight's hint; the top bar's player block
// opens the level rewards; and the armory's highlight waits until the wheel's first prize has been taken.
//     xvfb-run -s "-screen 0 1280x720x24" build/dev/bin/flow_tests --gtest_filter='FirstMenuWindow*'
// With WINDOW_TEST_SHOTS set to a folder, the screens after each step are saved there.

#include "flow/support/main_scene.h"
#include "flow/window/menu_window_fixture.h"
#include "menus/bars/sidebar.h"
#include "menus/bars/top_bar.h"
#include "menus/framework/screen_transitions.h"
#include "menus/main/main_screen.h"
#include "menus/rewards/match_reward_screen.h"
#include "menus/wheel/spin_wheel_screen.h"
#include "menus/widgets/tutorial_click_button.h"
#include "online/progress/pending_action.h"
#include "platform/engine/loop/frame_loop.h"
#include "platform/engine/render/graphics.h"
#include "server/game/rules.h"
#include "server/local_server.h"

namespace flow::testing {
namespace {

class FirstMenuWindowTest : public MenuWindowTest {
protected:
    void SetUp() override {
        MenuWindowTest::SetUp();
        if (IsSkipped()) return;
        shotPrefix = format("first-menu-{0}-", ::testing::UnitTest::GetInstance()->current_test_info()->name());
        passMenuHighlights();
    }

    static Handle<SceneNode> under(Handle<SceneNode> root, std::string_view path) {
        const auto found = root ? root->find(path) : Handle<SceneNode>();
        if (!found) throw std::runtime_error(format("no {0}", path));
        return found;
    }
    static Handle<menus::UiTutorialClickButton> playHighlight() {
        return controller().screens->backing->mainScreen->playButtonTutorial;
    }
    static Handle<SceneNode> player() { return under(nodeOf(controller().screens->backing->topBar), "Bar/Player"); }
    static bool atMain() { return showing(GameScreenType::Main) && controller().maybeActivePopup().isNone(); }
};

TEST_F(FirstMenuWindowTest, APressThePlayHighlightHoldsBackIsAnsweredByItsHint) {
    // No match started yet: the play button's highlight is the menu's first step.
    setAccountPreference("counter:matchesStarted", 0);
    run({
        waitFor("the play highlight on the main screen",
                [] { return atMain() && playHighlight() && playHighlight()->node().activeInHierarchy(); }),
        click("the side bar's social tab",
              [] { return under(nodeOf(findObjectOfType<menus::Sidebar>()), "Tabs/Social"); }),
        waitFor("the highlight's hint", [] { return playHighlight()->refusedHintShows(); }),
        waitFor("the hint gone again, the menu still at the main screen with the highlight",
                [] { return !playHighlight()->refusedHintShows() && atMain(); }),
        click("the top bar's player", player),
        waitFor("the hint again, and no level rewards",
                [] {
                    return playHighlight()->refusedHintShows() && showing(GameScreenType::Main) &&
                           playHighlight()->node().activeInHierarchy();
                }),
    });
}

TEST_F(FirstMenuWindowTest, AfterTheStartingModesTutorialThePlayHighlightHoldsNothingBack) {
    // The first Play asked for the starting mode's tutorial, which the player passed: no match was matched yet.
    setAccountPreference("counter:matchesStarted", 0);
    editAccount([](server::PlayerState& state) {
        state.tutorialsPassed |= std::int32_t(TutorialsPassed::Intro) | std::int32_t(TutorialsPassed::TeamDeathMatch);
    });
    run({
        waitFor("the main screen", atMain),
        click("the side bar's shop tab", [] { return under(nodeOf(findObjectOfType<menus::Sidebar>()), "Tabs/Shop"); }),
        waitFor(
            "the shop, with no hint of the play highlight",
            [] { return showing(GameScreenType::Shop) && !(playHighlight() && playHighlight()->refusedHintShows()); }),
    });
}

TEST_F(FirstMenuWindowTest, TheTopBarsPlayerOpensTheLevelRewards) {
    run({
        click("the top bar's player", player, atMain),
        waitFor("the level rewards", [] { return showing(GameScreenType::LevelRewards); }),
        click("the top bar's back button", [] { return controller().screens->backing->topBar->backButton; }),
        waitFor("back at the main screen", atMain),
    });
}

TEST_F(FirstMenuWindowTest, TheArmorysHighlightWaitsUntilTheWheelsFirstPrizeIsTaken) {
    // Before the wheel's highlight and the first research, with a spin's keys and the tokens for a research: the
    // research highlight is due as soon as the wheel's tutorial ends, which is when its spin starts.
    setAccountPreference("wheel-of-fortune-tutorial-completed", 0);
    const auto content =
        server::GameContent::load(server::defaultContentDir(), server::defaultContentDir().parent_path());
    editAccount([&](server::PlayerState& state) {
        state.technologies.clear();
        state.chestKeys.spinKeys = content->chestRules.keysToSpin;
        state.researchTokens = 10;
    });
    const auto sidebar = [] { return findObjectOfType<menus::Sidebar>(); };
    const auto wheel = [] { return controller().screens->spinWheelScreen(); };
    const auto armoryHighlighted = [sidebar] {
        return sidebar() && sidebar()->goToArmoryTutorial->node().activeInHierarchy();
    };
    const auto prizeShown = [wheel] {
        if (!showing(GameScreenType::SpinWheel)) return false;
        const auto state = wheel()->visualsStateOverride().value();
        return state.isSome() && state.get().currentState == menus::SpinWheelScreen::State::CantSpin;
    };
    int spinningFrames = 0, highlightedWhileSpinning = 0;
    const auto hook = FrameLoop::hooks(Phase::Input).add([&] {
        auto* c = menuControllerOrNull();
        if (!c || !c->screens || !c->screens->spinWheelScreenCreated()) return;
        if (!c->screens->spinWheelScreen()->isSpinning().value()) return;
        ++spinningFrames;
        if (armoryHighlighted()) ++highlightedWhileSpinning;
    });
    run({
        click("the wheel tab's highlight",
              [sidebar] { return nodeOf(sidebar()->goToWheelOfFortuneTutorial->clickReceiver); }),
        click(
            "the spin button's highlight",
            [wheel] { return nodeOf(wheel()->backing->spinWheelTutorial->clickReceiver); },
            [] { return showing(GameScreenType::SpinWheel); }),
        click(
            "take the prize", [wheel] { return wheel()->backing->confirmButton; }, prizeShown),
        waitFor("the armory's highlight, once the wheel has stopped",
                [&] { return showing(GameScreenType::SpinWheel) && armoryHighlighted(); }),
    });
    FrameLoop::hooks(Phase::Input).remove(hook);
    EXPECT_GT(spinningFrames, 0);
    EXPECT_EQ(highlightedWhileSpinning, 0) << "of " << spinningFrames << " frames of the spin and its prize";
}

// A message that comes unasked over what holds the menu back, as the end of a party with the server's restart: the
// wheel tab's highlight, then the wheel's prize that waits to be taken. Its X closes it each time, and neither the
// highlight's hint nor the wheel's answers the press.
TEST_F(FirstMenuWindowTest, AMessageOverTheWheelsGuidedStepAndItsPrizeClosesByItsX) {
    setAccountPreference("wheel-of-fortune-tutorial-completed", 0);
    const auto content =
        server::GameContent::load(server::defaultContentDir(), server::defaultContentDir().parent_path());
    editAccount([&](server::PlayerState& state) { state.chestKeys.spinKeys = content->chestRules.keysToSpin; });
    const auto sidebar = [] { return findObjectOfType<menus::Sidebar>(); };
    const auto wheel = [] { return controller().screens->spinWheelScreen(); };
    const auto wheelTab = [sidebar] {
        return sidebar() ? sidebar()->goToWheelOfFortuneTutorial : Handle<menus::UiTutorialClickButton>();
    };
    const auto prizeShown = [wheel] {
        if (!showing(GameScreenType::SpinWheel)) return false;
        const auto state = wheel()->visualsStateOverride().value();
        return state.isSome() && state.get().currentState == menus::SpinWheelScreen::State::CantSpin;
    };
    const auto partyEnded = [] {
        controller().showMessagePopup(
            "Your party has ended.",
            "The connection to the server was lost. Invite your friends again once it is back.");
    };
    const auto theX = [] { return controller().screens->backing->messagePopup()->closeButton; };
    const auto messageUp = [] { return messageShown() == "Your party has ended."; };
    const auto messageGone = [] { return controller().maybeActivePopup().isNone(); };
    // What answered the press, once one did: the message went, or what holds the menu back told its hint.
    std::string answered;
    const auto answer = [&](std::function<bool()> hintShows) {
        return [&answered, hintShows, messageGone] {
            if (messageGone())
                answered = "closed";
            else if (hintShows())
                answered = "the hint";
            return !answered.empty();
        };
    };
    run({
        {"the wheel tab's highlight on the main screen",
         [wheelTab] { return atMain() && wheelTab() && wheelTab()->node().activeInHierarchy(); }, partyEnded},
        click("the message's X over the highlight", theX, messageUp),
        waitFor("the press answered", answer([wheelTab] { return wheelTab()->refusedHintShows(); })),
        {"the message closed, the highlight still up", [&] { return !answered.empty(); },
         [&] {
             if (answered != "closed") throw std::runtime_error("the X was answered by the highlight's hint");
             EXPECT_TRUE(wheelTab()->node().activeInHierarchy());
             EXPECT_FALSE(wheelTab()->refusedHintShows());
             answered.clear();
         }},
        click(
            "the wheel tab's highlight", [wheelTab] { return nodeOf(wheelTab()->clickReceiver); }, atMain),
        click(
            "the spin button's highlight",
            [wheel] { return nodeOf(wheel()->backing->spinWheelTutorial->clickReceiver); },
            [] { return showing(GameScreenType::SpinWheel); }),
        {"the prize, waiting to be taken", prizeShown, partyEnded},
        click("the message's X over the prize", theX, messageUp),
        waitFor("the press answered",
                answer([wheel] { return wheel()->backing->collectFirstHint->activeInHierarchy(); })),
        {"the message closed, the prize still waiting", [&] { return !answered.empty(); },
         [&] {
             if (answered != "closed") throw std::runtime_error("the X was answered by the wheel's hint");
             EXPECT_FALSE(wheel()->backing->collectFirstHint->activeInHierarchy());
         }},
        click(
            "take the prize", [wheel] { return wheel()->backing->confirmButton; }, prizeShown),
        waitFor("the wheel, its prize taken",
                [wheel] {
                    return showing(GameScreenType::SpinWheel) && !wheel()->isSpinning().value() &&
                           !wheel()->backing->confirmButton->activeInHierarchy();
                }),
    });
}

TEST_F(FirstMenuWindowTest, ATutorialsRewardsLeaveNoEmptyPlateAndHandOverWithNoEmptyFrame) {
    // Each frame from the rewards on: whether the screen shows nothing but the backdrop (no screen, shade lifted).
    int emptyFrames = 0, frames = 0;
    bool rewardsSeen = false;
    // And each drawn frame: one of a single colour over the whole window, such as the bare clear of the camera, while
    // the shade does not cover it whole.
    int flatFrames = 0;
    std::array<float, 3> shades{};
    const auto sampler = FrameLoop::hooks(Phase::Render).add([&] {
        const auto scene = mainSceneObject();
        const float shade =
            scene && scene->screenTransitions ? scene->screenTransitions->transitionImage->color().a : 0;
        // The shade's colour reaches the drawing up to two frames after it is set.
        shades = {shades[1], shades[2], shade};
        if (!rewardsSeen) return;
        const Bitmap shot = Graphics::readPixels();
        if (shot.pixels.empty()) return;
        // The spread of the brightness over a grid of 32 by 18 points.
        int darkest = 255 * 3, brightest = 0;
        for (int y = 0; y < 18; ++y) {
            for (int x = 0; x < 32; ++x) {
                const Color32 p = shot.at(x * (shot.width - 1) / 31, y * (shot.height - 1) / 17);
                darkest = std::min(darkest, p.r + p.g + p.b);
                brightest = std::max(brightest, p.r + p.g + p.b);
            }
        }
        // Nearly one colour while the shade covers less than half: a bare window, or a screen faded to nothing.
        if (brightest - darkest <= 48 && std::ranges::max(shades) < 0.5f) {
            ++flatFrames;
            std::printf("a flat frame: brightness %d to %d under a shade of %.2f\n", darkest, brightest, shade);
        }
    });
    const auto hook = FrameLoop::hooks(Phase::Input).add([&] {
        auto* c = menuControllerOrNull();
        if (!c || !c->screens) return;
        const auto rewards = c->screens->matchRewardScreen();
        if (rewards && rewards->node().activeInHierarchy()) rewardsSeen = true;
        if (!rewardsSeen) return;
        ++frames;
        if (const char* shots = std::getenv("WINDOW_TEST_SHOTS"); shots && frames % 20 == 0)
            Graphics::captureScreenshot(format("{0}/{1}frame{2}.png", shots, shotPrefix, frames));
        const auto& active = c->activeScreen().value();
        if (active.isNone() && !screenTransitionRunning()) ++emptyFrames;
    });
    run({
        {"the main screen", atMain,
         [] {
             menus::testing::focusGameWindow();
             // A passed tutorial as its report leaves it: the rewards wait for the main scene's next start.
             PendingActionSlot::maybePendingAction() =
                 some<PendingActionPtr>(std::make_shared<const PendingAction::TutorialMatchRewards>(
                     Rewards{.softCurrency = 200, .hardCurrency = 10, .doublers = 1, .researchTokens = 5}));
             const auto finished =
                 MainEntryPoint::gameFinished([](const MatchResults&) { return Future<Unit>::successful(Unit()); });
             (*finished)(MatchResults{}, Future<Unit>::successful(Unit()));
         }},
        waitFor("the tutorial's rewards", [] { return showing(GameScreenType::Rewards); }),
        waitFor("back at the main screen", [] { return atMain() && !screenTransitionRunning(); }),
    });
    FrameLoop::hooks(Phase::Input).remove(hook);
    FrameLoop::hooks(Phase::Render).remove(sampler);
    EXPECT_TRUE(rewardsSeen);
    EXPECT_EQ(emptyFrames, 0);
    EXPECT_EQ(flatFrames, 0) << "from the reward screen to the main screen, each frame shows a screen or the shade";
}

} // namespace
} // namespace flow::testing
