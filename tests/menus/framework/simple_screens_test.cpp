/*
 * Exercises the error, loading, nickname and newly unlocked mode screens, and the
 * GameScreenController that keeps screens in a history. Each screen is opened from its template
 * and run by an Init, which pushes events on clicks and answers the back button. Where a click has
 * to reach the controller, onHandled passes its Back event on, as the menu would. The rest checks
 * the ticking time of day, random starting names, the pending keys animation and the names of
 * screen types.
 */
#include "menus/framework/simple_screens.h"

#include "../support/menu_test.h"
#include "menus/framework/game_screen_controller.h"
#include "platform/engine/input/input.h"
#include "platform/engine/loop/frame_loop.h"
#include "platform/engine/system/random.h"
#include "wall_clock/wall_clock_step.h"

namespace menus {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class SimpleScreensTest : public testing::MenuTest {};

TEST_F(SimpleScreensTest, TheErrorScreenRestartsFromItsButtonAndFromBack) {
    const auto screen = open<ErrorScreen>("templates/menus/screens/error");
    auto init = std::make_shared<ErrorScreen::Init>(screen, events, "first");
    init->Dispose();
    init = std::make_shared<ErrorScreen::Init>(screen, events, "second");
    EXPECT_EQ(screen->message->text(), "second");
    click(screen->closeButton);
    nextFrame();
    // True means that the screen dealt with the back button itself, here by pushing the same event
    // as its button.
    EXPECT_TRUE(init->handleBack());
    ASSERT_EQ(handled.size(), 2u);
    for (const auto& event : handled) {
        EXPECT_EQ(dynamic_cast<const ScreenEvents::SimpleButton&>(*event).type,
                  ScreenEvents::SimpleButton::Type::ExitErrorScreen);
    }
    init->Dispose();
}

TEST_F(SimpleScreensTest, TheLoadingScreenKeepsBack) {
    const LoadingScreen::Init init(open<LoadingScreen>("templates/menus/screens/loading"));
    EXPECT_EQ(init.screenType(), GameScreenType::Loading);
    // Back is answered with true and no event, so it is swallowed while loading.
    EXPECT_TRUE(const_cast<LoadingScreen::Init&>(init).handleBack());
    EXPECT_THAT(handled, IsEmpty());
}

TEST_F(SimpleScreensTest, AnEnteredScreenTellsTheTimeAtOnceAndEachSecondAndALeftOneNoLonger) {
    // The screen tells whole seconds of the time of day: the test moves that clock, by ten seconds at a time.
    struct StepBack {
        std::chrono::milliseconds by{0};
        // Puts the clock back by everything later() added, 30 seconds after three calls, also when
        // the test ends early, so that later tests do not run on a shifted clock.
        ~StepBack() { support::stepWallClock(-by); }
        void later() {
            support::stepWallClock(std::chrono::seconds(10));
            by += std::chrono::seconds(10);
        }
    } clock;
    LoadingScreen::Init screen(open<LoadingScreen>("templates/menus/screens/loading"));
    const auto told = [&screen] { return screen.secondsRx.value().secondsSinceEpoch; };
    const std::int64_t start = told();

    clock.later();
    step(90);
    // 90 frames are a second and a half, long enough for a tick, yet a screen that was not entered
    // does not tell the new time. The checks are bounds and not equalities because real time
    // passes as well.
    EXPECT_LT(told(), start + 10) << "not entered";
    screen.onEnter();
    EXPECT_GE(told(), start + 10) << "at the enter";
    clock.later();
    // The next tick is a second away from the enter: 30 frames are half a second and bring
    // nothing, 40 more make 70 and pass the full second.
    step(30);
    EXPECT_LT(told(), start + 20) << "half a second on";
    step(40);
    EXPECT_GE(told(), start + 20) << "a second on";

    screen.onLeave();
    clock.later();
    step(150);
    EXPECT_LT(told(), start + 30) << "left";
    screen.onEnter();
    EXPECT_GE(told(), start + 30) << "entered again";
    screen.onLeave();
}

TEST_F(SimpleScreensTest, TheNicknameIsCutToTheLimitAndSentTrimmed) {
    const auto screen = open<SelectUsernameScreen>("templates/menus/screens/nickname");
    // Characters, not bytes: five letters of two bytes each.
    SelectUsernameScreen::Init init(screen, 4, events, "ÄÖÜßé");
    EXPECT_EQ(screen->username->text(), "ÄÖÜß");
    EXPECT_EQ(screen->username->characterLimit, 4);
    // The message's text, or an empty string while its node is hidden, so that "" means nothing is
    // said.
    const auto said = [&] { return screen->message->node().activeSelf() ? screen->message->text() : std::string(); };
    EXPECT_EQ(said(), "");
    screen->username->setText("   ");
    EXPECT_FALSE(screen->useButton->activeSelf());
    EXPECT_EQ(said(), SelectUsernameScreen::Init::blankNameMessage) << "the hidden button is explained";
    // Emoji that a fallback font draws are names like any; a character that no font has would be a box to others.
    const std::string undrawable = SelectUsernameScreen::Init::undrawableMessage.data();
    // Each name fits the limit of 4, so the verdict rests on its characters alone: the second one
    // is three code points for two drawn emoji.
    for (const auto& [name, shown, why] : std::vector<std::tuple<std::string, bool, std::string>>{
             {"Ra\U0001F525", true, ""},
             {"\u2764\uFE0F\U0001F600", true, ""},
             {"Ra\U000F0001", false, undrawable},
             {" ", false, SelectUsernameScreen::Init::blankNameMessage.data()}}) {
        screen->username->setText(name);
        EXPECT_EQ(screen->useButton->activeSelf(), shown) << name;
        EXPECT_EQ(said(), why) << name;
    }
    // Five characters with its spaces, against a limit of 4; the blanks at either end do not reach
    // the event, which carries Rue.
    screen->username->setText(" Rue ");
    EXPECT_TRUE(screen->useButton->activeSelf());
    EXPECT_EQ(said(), "");
    EXPECT_TRUE(init.handleBack());
    click(screen->useButton);
    EXPECT_THAT(handledTexts(), ElementsAre("SetNicknameClicked(nickname: Rue)"));
    init.Dispose();
}

// A paste longer than the limit keeps its start and says why the rest is gone, until the name changes again.
TEST_F(SimpleScreensTest, ANameCutAtTheLimitSaysSo) {
    const auto screen = open<SelectUsernameScreen>("templates/menus/screens/nickname");
    SelectUsernameScreen::Init init(screen, 12, events, "");
    const auto said = [&] { return screen->message->node().activeSelf() ? screen->message->text() : std::string(); };
    EXPECT_EQ(said(), SelectUsernameScreen::Init::blankNameMessage);
    FrameLoop::stepFrames(1, 1 / 60.f);
    screen->username->focus();
    // Fed as typed input, which the focused field takes in during the next frame, unlike setText.
    InputFeed::text(std::string(200, 'w'));
    FrameLoop::stepFrames(1, 1 / 60.f);
    EXPECT_EQ(screen->username->text(), std::string(12, 'w'));
    EXPECT_EQ(said(), "A name has at most 12 characters.");
    EXPECT_TRUE(screen->useButton->activeSelf());
    // One character fewer, 11, is a change of the name, and that takes the notice away.
    InputFeed::key(KeyCode::Backspace, true);
    FrameLoop::stepFrames(1, 1 / 60.f);
    EXPECT_EQ(said(), "");
    init.Dispose();
}

TEST_F(SimpleScreensTest, ARefusedNicknameClickSendsNothingAndALaterOneSendsAgain) {
    const auto screen = open<SelectUsernameScreen>("templates/menus/screens/nickname");
    SelectUsernameScreen::Init init(screen, 16, events, "Ivo");
    // While waiting is true the queue refuses the push. The refusal must not use the button up, so
    // the same click works once waiting ends.
    waiting.setValue(true);
    click(screen->useButton);
    EXPECT_THAT(handled, IsEmpty());
    waiting.setValue(false);
    nextFrame();
    click(screen->useButton);
    EXPECT_THAT(handledTexts(), ElementsAre("SetNicknameClicked(nickname: Ivo)"));
    init.Dispose();
}

TEST(StartingNames, ANameAndANumberFromTenTo99) {
    const std::vector<std::string> names{"Pell"};
    std::set<std::string> seen;
    Random::initState(7);
    // One name and the numbers 10 to 99 make 90 different results. 2000 draws are ample to meet
    // them all, and the fixed seed makes the run repeatable.
    for (int i = 0; i < 2000; ++i) seen.insert(randomStartingName(names));
    EXPECT_EQ(seen.size(), 90u);
    EXPECT_TRUE(seen.contains("Pell10"));
    EXPECT_TRUE(seen.contains("Pell99"));
}

/// A screen that does nothing of its own, to stand under another in the history.
class PlainScreen final : public GameScreen<LoadingScreen> {
public:
    using GameScreen::GameScreen;
    void Dispose() override {}
};

TEST_F(SimpleScreensTest, TheNewModeScreenIsLeftByOkAndByBack) {
    const auto root =
        std::make_shared<PlainScreen>(open<LoadingScreen>("templates/menus/screens/loading"), GameScreenType::Main);
    GameScreenController controller(root, nullptr);
    // The menu handles `Back` as the back button.
    onHandled = [&controller](const ScreenEventPtr& event) {
        // The click on OK comes round through here: button, queue, this handler, controller, and
        // then the root is active again.
        if (event.get() == ScreenEvents::Back::instance.get()) controller.userClickedBack();
    };
    const auto screen = open<NewGameModeUnlockedScreen>("templates/menus/screens/new_game_mode");
    auto shown = std::make_shared<NewGameModeUnlockedScreen::Init>(screen, events, TeamGameMode::CaptureTheFlag);
    EXPECT_EQ(screen->gameModeText->text(), "Capture The Flag");
    int completions = 0;
    shown->okClicked.onComplete([&completions](Unit) { ++completions; });

    controller.goToNextScreen(shown);
    click(screen->okButton);
    EXPECT_EQ(controller.active().value(), root);
    EXPECT_EQ(completions, 1);

    // The back button leaves it too, and pushes nothing of its own.
    const auto again = std::make_shared<NewGameModeUnlockedScreen::Init>(screen, events, TeamGameMode::Payload);
    controller.goToNextScreen(again);
    // Drops the Back of the earlier click, so that whatever is found afterwards would come from
    // the back button.
    handled.clear();
    controller.userClickedBack();
    EXPECT_EQ(controller.active().value(), root);
    EXPECT_TRUE(again->okClicked.isCompleted());
    EXPECT_THAT(handled, IsEmpty());
}

TEST_F(SimpleScreensTest, TwoOkClicksPushBackTwiceAndCompleteOnce) {
    const auto screen = open<NewGameModeUnlockedScreen>("templates/menus/screens/new_game_mode");
    NewGameModeUnlockedScreen::Init shown(screen, events, TeamGameMode::Harvest);
    int completions = 0;
    shown.okClicked.onComplete([&completions](Unit) { ++completions; });
    // No controller takes the screen away here, so it stays open for a second click. The first one
    // completes okClicked, and the second cannot complete it again.
    click(screen->okButton);
    nextFrame();
    click(screen->okButton);
    EXPECT_THAT(handledTexts(), ElementsAre("ScreenEvent+Back", "ScreenEvent+Back"));
    EXPECT_EQ(completions, 1);
    shown.Dispose();
}

TEST_F(SimpleScreensTest, APendingKeysAnimationIsReplacedWithAnErrorAndPlayedOnce) {
    const auto root =
        std::make_shared<PlainScreen>(open<LoadingScreen>("templates/menus/screens/loading"), GameScreenType::Main);
    GameScreenController controller(root, nullptr);
    controller.setPendingKeysToChestAnimation({ChestKeys{1}, ChestKeys{2}});
    // The first pair was not played yet, so replacing it is reported as an error; the later pair
    // wins.
    controller.setPendingKeysToChestAnimation({ChestKeys{3}, ChestKeys{4}});
    EXPECT_EQ(takeErrors().size(), 1u);
    std::vector<PendingKeysToChestAnimation> played;
    const auto play = [&played](const PendingKeysToChestAnimation& animation) { played.push_back(animation); };
    controller.playPendingAddKeysAnimation(play);
    // Playing empties the pending place, so this second call finds nothing and played keeps one
    // entry.
    controller.playPendingAddKeysAnimation(play);
    EXPECT_THAT(played, ElementsAre(PendingKeysToChestAnimation{ChestKeys{3}, ChestKeys{4}}));
}

TEST(GameScreenNames, TheTypesNameIsSpacedOutForTheAnalytics) {
    EXPECT_EQ(DefaultScreen<GameScreenType>::computeBaseScreenName(GameScreenType::WeaponSkillTree),
              "Weapon Skill Tree");
    EXPECT_TRUE(GameScreenType_::isImportant(GameScreenType::Rewards));
    EXPECT_FALSE(GameScreenType_::isImportant(GameScreenType::Main));
}

} // namespace
} // namespace menus
