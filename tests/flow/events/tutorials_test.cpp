// Tutorial matches started from the menu: what they hand to the match client and what they leave for the menu.
#include "events_fixture.h"
#include "game/binding/conversions.h"
#include "online/progress/ui_tutorial.h"
#include "online/records/state/game_state.h"
#include "progression/data/assets/map_asset.h"

namespace flow::testing {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::StartsWith;
using namespace ScreenEvents;

class TutorialsTest : public EventsTest {
protected:
    TutorialsTest() { PendingActionSlot::maybePendingAction() = None; }
    ~TutorialsTest() override { PendingActionSlot::maybePendingAction() = None; }

    /// Until the match hand-over, one frame after the loading screen.
    void untilStarted() {
        EXPECT_EQ(host->current(), "Loading");
        stepUntil([&] { return host->started.isSome() || !host->errorMessages.empty(); });
        ASSERT_TRUE(host->started.isSome()) << ::testing::PrintToString(host->errorMessages);
    }
    /// The match ends and its finish screen is closed.
    void finishMatch() { (*host->started.get().finished)(MatchResults{}, Future<Unit>::successful(Unit())); }
};

TEST_F(TutorialsTest, TheEndOfAPlaygroundReportsNothingAndStillBringsTheMenuBack) {
    const auto map = s->gameConfig()->playgroundMap;
    ASSERT_TRUE(map);
    EXPECT_TRUE(push(makeEvent<LoadPlayground>(MapGuid::fromString(*map))));
    untilStarted();
    ASSERT_EQ(host->reporters.size(), 1u) << "the match end goes through the menu's return";
    EXPECT_TRUE(host->reporters[0](MatchResults{}).isCompleted()) << "at once, sending nothing";
    finishMatch();
    EXPECT_THAT(host->calls, Contains("reload main scene"));
    EXPECT_EQ(PendingActionSlot::maybePendingAction(), None);
}

TEST_F(TutorialsTest, TheIntroPlaysTheSlideshowAndLeavesItsRewardsWhenPassed) {
    const GameProgress& progress = s->serverGameConfig().gameProgress;
    ASSERT_NE(progress.intro.rewards, Rewards{});
    handling->playTutorial(
        PendingAction::RunTutorial(std::make_shared<const TutorialDefinition>(progress.intro), TutorialsPassed::Intro));
    EXPECT_THAT(host->calls, ElementsAre("slideshow"));
    untilStarted();
    EXPECT_THAT(host->calls, ElementsAre("slideshow", "localSessionInit")) << "no auto-move in a tutorial";
    ASSERT_EQ(host->reporters.size(), 1u);
    EXPECT_FALSE(TutorialsPassed_::introPassed(s->gameState()->user()->tutorialsPassed));

    // The menu's scene is gone by the time the report runs.
    handling.reset();
    await(host->reporters[0](MatchResults{}));
    EXPECT_TRUE(TutorialsPassed_::introPassed(s->gameState()->user()->tutorialsPassed));
    const auto pending = PendingActionSlot::maybePendingAction();
    ASSERT_TRUE(pending.isSome());
    const auto* rewards = dynamic_cast<const PendingAction::TutorialMatchRewards*>(pending.get().get());
    ASSERT_NE(rewards, nullptr);
    EXPECT_EQ(rewards->rewards, progress.intro.rewards);
    handling = std::make_unique<EventStreamHandling>(*host, [this] { return frame; });
    host->handling = handling.get();
}

// The server's bot data must convert, or the match would quietly run without its teacher.
TEST_F(TutorialsTest, TheStartingModesTutorialPlaysItsOwnMapAgainstTheServersTeacher) {
    const GameProgress& progress = s->serverGameConfig().gameProgress;
    EXPECT_NE(progress.startingGameModeTutorial.map, progress.intro.map) << "not the intro once more";
    handling->playTutorial(handling->createStartingGameModeTutorial());
    EXPECT_THAT(host->calls, ::testing::Not(Contains("slideshow")));
    untilStarted();
    const auto& local = *host->started.get().local;
    EXPECT_EQ(local.map()->guid, progress.startingGameModeTutorial.map);
    const IServerGameData& match = *local.serverData();
    EXPECT_EQ(match.gameMode(), GameMode::Tutorial);
    EXPECT_EQ(match.userCount(), 1);
    ASSERT_EQ(match.botCount(), 1);
    for (const auto& [id, teacher] : match.asNonTeamBased()->composition().bots) {
        EXPECT_EQ(teacher.name, "Teacher");
        EXPECT_EQ(teacher.skinnedCharacter.character.guid, QGuid::fromName("characters/pip").asString());
    }

    ASSERT_EQ(host->reporters.size(), 1u);
    await(host->reporters[0](MatchResults{}));
    EXPECT_TRUE(
        TutorialsPassed_::isModeTutorialPassed(s->gameState()->user()->tutorialsPassed, progress.startingGameMode));
}

TEST_F(TutorialsTest, LetsGoOnAModeTutorialClosesTheReopenedModesPopupAndStartsIt) {
    const auto& tutorials = s->serverGameConfig().gameProgress.gameModeTutorials;
    ASSERT_FALSE(tutorials.empty());
    const auto& [mode, tutorial] = *tutorials.begin();
    EXPECT_TRUE(push(makeEvent<UnlockGameMode>(mode, tutorial)));
    EXPECT_TRUE(popupShows(format("To unlock {0} you need to play a short tutorial first",
                                  detrix_bind::GameModeExts::asString(TeamGameModeExts::toGameMode(mode)))));
    EXPECT_EQ(popup()->okButtonText->text(), "Lets go!");
    confirm();
    EXPECT_THAT(host->calls, ElementsAre("show gameModes", "closed gameModes"));
    EXPECT_EQ(host->activePopupName(), "");
    untilStarted();
    EXPECT_THAT(host->calls, Contains("localSessionInit"));

    ASSERT_EQ(host->reporters.size(), 1u);
    await(host->reporters[0](MatchResults{}));
    EXPECT_TRUE(TutorialsPassed_::isModeTutorialPassed(s->gameState()->user()->tutorialsPassed, mode));
    EXPECT_TRUE(host->selectedModes.value().contains(mode)) << "the unlocked mode joins the local choice";
}

TEST_F(TutorialsTest, AMissingMapEndsOnTheErrorScreen) {
    handling->playTutorial(LoadPlayground(MapGuid::fromString("0badc0de-0000-4000-8000-000000000001")));
    ASSERT_EQ(host->errorMessages.size(), 1u);
    EXPECT_THAT(host->errorMessages[0], ::testing::StartsWith("An error occurred.\n"));
    EXPECT_TRUE(logged("Can't initialize: ")) << "the cause goes to the log";
    EXPECT_EQ(host->current(), "Error");
}

TEST(UiTutorialTest, EachRecordIsFinishedOnlyInItsLastStateAndComparesByState) {
    EXPECT_FALSE(UiTutorial(ResearchTalentTutorial{ResearchTalentTutorial::State::ConfirmResearch}).isFinished());
    EXPECT_TRUE(UiTutorial(ResearchTalentTutorial{ResearchTalentTutorial::State::Finished}).isFinished());
    EXPECT_FALSE(UiTutorial(BuyStartingWeaponTutorial{BuyStartingWeaponTutorial::State::BuyFirstLockedStarterWeapon})
                     .isFinished());
    EXPECT_TRUE(UiTutorial(BuyStartingWeaponTutorial{BuyStartingWeaponTutorial::State::Finished}).isFinished());
    for (const UiTutorial& first :
         {UiTutorial(FirstTimePlayTutorial{}), UiTutorial(SpinWheelOfFortuneTutorial{}),
          UiTutorial(ClaimDailyMissionTutorial{}), UiTutorial(LevelRewardCharacterTutorial{})}) {
        EXPECT_FALSE(first.isFinished()) << toText(first);
    }
    EXPECT_TRUE(UiTutorial(LevelRewardCharacterTutorial{LevelRewardCharacterTutorial::State::Finished}).isFinished());
    const UiTutorial a(SpinWheelOfFortuneTutorial{SpinWheelOfFortuneTutorial::State::Finished});
    const UiTutorial b(SpinWheelOfFortuneTutorial{SpinWheelOfFortuneTutorial::State::Finished});
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.GetHashCode(), b.GetHashCode());
    EXPECT_NE(UiTutorial(FirstTimePlayTutorial{FirstTimePlayTutorial::State::Finished}),
              UiTutorial(ClaimDailyMissionTutorial{ClaimDailyMissionTutorial::State::Finished}))
        << "another class with the same state number";
    EXPECT_EQ(toText(UiTutorial(LevelRewardCharacterTutorial{})),
              "LevelRewardCharacterTutorial(state: ClaimLevelReward)");
}

} // namespace
} // namespace flow::testing
