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

// Fixture for matches started from the menu. The pending action slot is reached by a static call
// and so outlives a test; clearing it on both construction and destruction keeps rewards or an
// error left by one test from being read as the result of the next.
class TutorialsTest : public EventsTest {
protected:
    // The hook is handed on to EventsTest unchanged. Derived fixtures use it to alter the served
    // content or to install a fake.
    explicit TutorialsTest(const std::function<void()>& beforeSession = nullptr) : EventsTest(beforeSession) {
        PendingActionSlot::maybePendingAction() = None;
    }
    ~TutorialsTest() override { PendingActionSlot::maybePendingAction() = None; }

    /// Until the match hand-over, one frame after the loading screen.
    void untilStarted() {
        // playTutorial has to bring up the loading screen by itself, so this is checked before any
        // frame is stepped.
        EXPECT_EQ(host->current(), "Loading");
        // An error message ends the wait as well, so a start that fails shows its messages at the
        // assertion below.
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
    // The future is complete without a single step, unlike a tutorial's report, which the other
    // tests have to await.
    EXPECT_TRUE(host->reporters[0](MatchResults{}).isCompleted()) << "at once, sending nothing";
    finishMatch();
    EXPECT_THAT(host->calls, Contains("reload main scene"));
    EXPECT_EQ(PendingActionSlot::maybePendingAction(), None);
}

TEST_F(TutorialsTest, TheIntroPlaysTheSlideshowAndLeavesItsRewardsWhenPassed) {
    const GameProgress& progress = s->serverGameConfig().gameProgress;
    // The rewards must differ from a default value, or the comparison at the end would also hold
    // for rewards that were never filled in.
    ASSERT_NE(progress.intro.rewards, Rewards{});
    handling->playTutorial(
        PendingAction::RunTutorial(std::make_shared<const TutorialDefinition>(progress.intro), TutorialsPassed::Intro));
    // The slideshow is requested within playTutorial itself, before the first frame; the local
    // session follows during loading.
    EXPECT_THAT(host->calls, ElementsAre("slideshow"));
    untilStarted();
    EXPECT_THAT(host->calls, ElementsAre("slideshow", "localSessionInit")) << "no auto-move in a tutorial";
    ASSERT_EQ(host->reporters.size(), 1u);
    // Starting the match must not set the flag. It changes once the reporter has run.
    EXPECT_FALSE(TutorialsPassed_::introPassed(s->gameState()->user()->tutorialsPassed));

    // The menu's scene is gone by the time the report runs.
    handling.reset();
    // With the handling destroyed above, the reporter may use nothing that belongs to it. What it
    // learns reaches the next menu through the static slot.
    await(host->reporters[0](MatchResults{}));
    EXPECT_TRUE(TutorialsPassed_::introPassed(s->gameState()->user()->tutorialsPassed));
    const auto pending = PendingActionSlot::maybePendingAction();
    ASSERT_TRUE(pending.isSome());
    // The slot holds the base type, so the cast tells which kind of action was left; another kind
    // gives null and stops the test before the rewards are read.
    const auto* rewards = dynamic_cast<const PendingAction::TutorialMatchRewards*>(pending.get().get());
    ASSERT_NE(rewards, nullptr);
    EXPECT_EQ(rewards->rewards, progress.intro.rewards);
    // The host keeps a plain pointer to the handling, which the reset left pointing at a destroyed
    // object. Both the owner and that pointer are renewed before the fixture is torn down.
    handling = std::make_unique<EventStreamHandling>(*host, [this] { return frame; });
    host->handling = handling.get();
}

// The server's bot data must convert, or the match would quietly run without its teacher.
TEST_F(TutorialsTest, TheStartingModesTutorialPlaysItsOwnMapAgainstTheServersTeacher) {
    const GameProgress& progress = s->serverGameConfig().gameProgress;
    // If both tutorials shared a map, the guid check below could not tell which of them had
    // started.
    EXPECT_NE(progress.startingGameModeTutorial.map, progress.intro.map) << "not the intro once more";
    handling->playTutorial(handling->createStartingGameModeTutorial());
    EXPECT_THAT(host->calls, ::testing::Not(Contains("slideshow")));
    untilStarted();
    const auto& local = *host->started.get().local;
    EXPECT_EQ(local.map()->guid, progress.startingGameModeTutorial.map);
    const IServerGameData& match = *local.serverData();
    EXPECT_EQ(match.gameMode(), GameMode::Tutorial);
    EXPECT_EQ(match.userCount(), 1);
    // Exactly one bot is asserted first, since the loop below would pass without checking anything
    // on an empty composition.
    ASSERT_EQ(match.botCount(), 1);
    for (const auto& [id, teacher] : match.asNonTeamBased()->composition().bots) {
        EXPECT_EQ(teacher.name, "Teacher");
        EXPECT_EQ(teacher.skinnedCharacter.character.guid, QGuid::fromName("characters/pip").asString());
    }

    ASSERT_EQ(host->reporters.size(), 1u);
    await(host->reporters[0](MatchResults{}));
    // The flag is looked up by the starting game mode; the tutorial action was created without
    // naming that mode here.
    EXPECT_TRUE(
        TutorialsPassed_::isModeTutorialPassed(s->gameState()->user()->tutorialsPassed, progress.startingGameMode));
}

TEST_F(TutorialsTest, LetsGoOnAModeTutorialClosesTheReopenedModesPopupAndStartsIt) {
    const auto& tutorials = s->serverGameConfig().gameProgress.gameModeTutorials;
    ASSERT_FALSE(tutorials.empty());
    // Takes whichever mode comes first in the server's table, so the test does not depend on a
    // particular mode being configured.
    const auto& [mode, tutorial] = *tutorials.begin();
    // The event only raises a question. The match starts after the confirmation further down.
    EXPECT_TRUE(push(makeEvent<UnlockGameMode>(mode, tutorial)));
    EXPECT_TRUE(popupShows(format("To unlock {0} you need to play a short tutorial first",
                                  detrix_bind::GameModeExts::asString(TeamGameModeExts::toGameMode(mode)))));
    EXPECT_EQ(popup()->okButtonText->text(), "Lets go!");
    confirm();
    // The exact list also shows that no local session was started yet at this point.
    EXPECT_THAT(host->calls, ElementsAre("show gameModes", "closed gameModes"));
    EXPECT_EQ(host->activePopupName(), "");
    untilStarted();
    EXPECT_THAT(host->calls, Contains("localSessionInit"));

    ASSERT_EQ(host->reporters.size(), 1u);
    await(host->reporters[0](MatchResults{}));
    EXPECT_TRUE(TutorialsPassed_::isModeTutorialPassed(s->gameState()->user()->tutorialsPassed, mode));
    // Apart from the flag on the player, the report changes the menu's own selection, which is
    // held by the host.
    EXPECT_TRUE(host->selectedModes.value().contains(mode)) << "the unlocked mode joins the local choice";
}

// The server pays a tutorial once: passed again, it adds nothing and the menu comes back without a reward screen.
TEST_F(TutorialsTest, APassedTutorialAddsItsFlagToTheOthersAndOnePaidBeforeLeavesNothingPending) {
    const GameProgress& progress = s->serverGameConfig().gameProgress;
    handling->playTutorial(
        PendingAction::RunTutorial(std::make_shared<const TutorialDefinition>(progress.intro), TutorialsPassed::Intro));
    untilStarted();
    // Reporters pile up in the host in order of the starts: index 0 belongs to the intro, index 1
    // to the tutorial started next.
    await(host->reporters.at(0)(MatchResults{}));
    ASSERT_TRUE(PendingActionSlot::maybePendingAction().isSome());

    // Without this reset untilStarted would find the intro's hand-over still there and return
    // before the second match had started.
    host->started = None;
    handling->playTutorial(handling->createStartingGameModeTutorial());
    untilStarted();
    await(host->reporters.at(1)(MatchResults{}));
    // A copy by value, so that it can be compared with the state after the repeated report.
    const TutorialsPassed passed = s->gameState()->user()->tutorialsPassed;
    EXPECT_TRUE(TutorialsPassed_::introPassed(passed)) << "kept beside the new one";
    EXPECT_TRUE(TutorialsPassed_::isModeTutorialPassed(passed, progress.startingGameMode));
    ASSERT_TRUE(PendingActionSlot::maybePendingAction().isSome()) << "the first pass pays";

    // Running the same reporter again stands for passing the tutorial a second time. The slot was
    // filled just before, so None means that it was emptied and not merely left alone.
    await(host->reporters.at(1)(MatchResults{}));
    EXPECT_EQ(PendingActionSlot::maybePendingAction(), None);
    EXPECT_EQ(s->gameState()->user()->tutorialsPassed, passed);
}

TEST_F(TutorialsTest, AReportThatFailsLeavesAFatalErrorAndTheFlagUnset) {
    handling->playTutorial(handling->createStartingGameModeTutorial());
    untilStarted();
    const TutorialsPassed before = s->gameState()->user()->tutorialsPassed;
    // The server goes away after the match has started, so loading succeeds and the report is the
    // step that fails.
    stopServer();
    // The await still comes to an end: the failure is passed on as a pending action for the menu
    // to show.
    await(host->reporters.at(0)(MatchResults{}));
    const auto pending = PendingActionSlot::maybePendingAction();
    ASSERT_TRUE(pending.isSome());
    const auto* fatal = dynamic_cast<const PendingAction::FatalError*>(pending.get().get());
    ASSERT_NE(fatal, nullptr) << pending.get()->ToString();
    // Only the prefix is compared, as the rest of the text comes from the cause of the failure.
    EXPECT_THAT(fatal->error, StartsWith("tutorial completed failed: "));
    EXPECT_EQ(s->gameState()->user()->tutorialsPassed, before);
}

// A team mode's tutorial is played with its own sides.
TEST_F(TutorialsTest, AModeTutorialsSidesAreItsOwnBots) {
    const auto& tutorials = s->serverGameConfig().gameProgress.gameModeTutorials;
    ASSERT_FALSE(tutorials.empty());
    const auto& [mode, tutorial] = *tutorials.begin();
    // The total alone must expose a side used twice. With 1 player bot and 2 enemy bots the sum is
    // 3, while doubling a side gives 2 or 4; with 2 and 2 each of these would be 4.
    ASSERT_NE(tutorial.playerBots.size(), tutorial.enemyBots.size()) << "so that the sides tell apart";
    // Passing the event straight to playTutorial skips the question that pushing it would raise.
    handling->playTutorial(UnlockGameMode(mode, tutorial));
    untilStarted();
    const IServerGameData& match = *host->started.get().local->serverData();
    EXPECT_EQ(match.botCount(), static_cast<int>(tutorial.playerBots.size() + tutorial.enemyBots.size()));
}

/// A server that offers the auto-move button.
class AutoMoveTest : public TutorialsTest {
protected:
    // The edit is made in the hook so that the session already reads the changed configuration.
    AutoMoveTest()
        : TutorialsTest(
              [this] { serveEditedContent("config.yaml", "showAutoRunButton: false", "showAutoRunButton: true"); }) {}
};

TEST_F(AutoMoveTest, ThePlaygroundOffersTheAutoMoveButtonAsTheServerSaysAndATutorialNever) {
    // Confirms that the edited text reached the session; otherwise the first expected call below
    // would be missing its suffix for the wrong reason.
    ASSERT_TRUE(s->serverGameConfig().showAutoRunButton);
    const auto map = s->gameConfig()->playgroundMap;
    ASSERT_TRUE(map);
    handling->playTutorial(LoadPlayground(MapGuid::fromString(*map)));
    untilStarted();
    host->started = None;
    handling->playTutorial(handling->createStartingGameModeTutorial());
    untilStarted();
    // One list covers both starts in order: the playground's call carries the autoMove suffix, the
    // tutorial's does not, though the server setting is the same for both.
    EXPECT_THAT(host->calls, ElementsAre("localSessionInit autoMove", "localSessionInit"));
}

// The analytics base is listed first because bases are constructed in that order: it must exist
// before TutorialsTest receives a hook that calls its install().
class TutorialAnalyticsTest : protected SentAnalyticsFirst, public TutorialsTest {
protected:
    TutorialAnalyticsTest() : TutorialsTest([this] { install(); }) {}

    // Keeps the events in the order they were sent and drops those without the tutorial prefix, so
    // the tests can compare whole lists.
    std::vector<std::string> tutorialEvents() const {
        std::vector<std::string> found;
        for (const auto& event : sent->events)
            if (event.starts_with("tutorial_")) found.push_back(event);
        return found;
    }
};

TEST_F(TutorialAnalyticsTest, ATutorialTellsItsStartItsMapAndItsEnd) {
    handling->playTutorial(handling->createStartingGameModeTutorial());
    untilStarted();
    const std::string name = host->started.get().local->map()->analyticsName;
    // Doubled braces in the format string stand for literal ones: a map named x gives
    // "tutorial_progress {name: x, stage: started}".
    EXPECT_THAT(tutorialEvents(), ElementsAre(format("tutorial_progress {{name: {0}, stage: started}}", name)));
    // No real client loads the map here, so the test calls the callback itself. It must come
    // before the report to give the order expected below.
    const auto mapLoaded = host->started.get().mapLoaded;
    ASSERT_TRUE(mapLoaded);
    (*mapLoaded)();
    await(host->reporters.at(0)(MatchResults{}));
    EXPECT_THAT(tutorialEvents(), ElementsAre(format("tutorial_progress {{name: {0}, stage: started}}", name),
                                              format("tutorial_map_loaded {{map: {0}}}", name),
                                              format("tutorial_progress {{name: {0}, stage: finished}}", name)));
}

class TutorialPartyTest : protected FakeFriendService, public TutorialsTest {
protected:
    /// The service's login, with `party` as the player's.
    void partyIs(const std::string& party) {
        serviceLogsIn(party);
        // The conditions rely on their order: the state is read after the call has reported a
        // login, and the party after it is known to be there. Comparing the leader keeps an
        // earlier party from ending the wait too soon.
        stepFriendsUntil([&] {
            FriendServiceManager::ConnectedPtr connected;
            Option<FriendServiceManager::State> state;
            return s->friendService()->connectedAndLoggedIn_out(connected, state) && state.get().maybeParty.isRight() &&
                   state.get().maybeParty.unsafeGetRight().state.users.leader().userId == leader;
        });
    }
    // The leader that partyIs waits for. Set it before each call, to match the party text passed
    // in.
    UserId leader;
};

// The party plays what its leader chose: a leader's newly unlocked mode joins that choice, a member's does not.
TEST_F(TutorialPartyTest, AModeUnlockedByThePartysLeaderJoinsThePartysModesAndAMembersDoesNot) {
    const auto& tutorials = s->serverGameConfig().gameProgress.gameModeTutorials;
    Option<TeamGameMode> found;
    // Picks the first mode other than Harvest. Harvest is already in the party's choice, so
    // unlocking it could not be seen to add anything.
    for (const auto& [each, unused] : tutorials)
        if (each != TeamGameMode::Harvest && !found) found = some(each);
    ASSERT_TRUE(found.isSome()) << "a mode beside the party's";
    const TeamGameMode mode = found.get();
    const GameModeTutorial tutorial = *tutorials.find(mode);
    const UserId other{QGuid::random()};
    leader = s->userId();
    partyIs(partyJson({s->userId(), other}));
    handling->playTutorial(UnlockGameMode(mode, tutorial));
    untilStarted();
    await(host->reporters.at(0)(MatchResults{}));
    const auto sent = link->sentOf<OutMsg::SetGameModes>();
    ASSERT_EQ(sent.size(), 1u);
    const auto* team = std::get_if<GameModes::TeamGameModes>(&sent[0].gameModes.v);
    ASSERT_NE(team, nullptr);
    // The message carries the whole new choice, not just the added mode; the order of the modes
    // does not matter.
    EXPECT_TRUE(team->modes.a().setEquals(std::vector<TeamGameMode>{TeamGameMode::Harvest, mode}));

    leader = other;
    partyIs(partyJson({other, s->userId()}));
    // The same reporter runs again, now with the player as a member. The list of sent messages
    // still holds the leader's one, so a size of 1 means that none was added.
    await(host->reporters.at(0)(MatchResults{}));
    EXPECT_EQ(link->sentOf<OutMsg::SetGameModes>().size(), 1u) << "nothing more";
}

TEST_F(TutorialsTest, LetsGoOnTheTournamentTutorialLeavesTheCampaignAndStartsTheStartingModesTutorial) {
    EXPECT_TRUE(push(LoadStartingTournamentGameModeTutorial::instance));
    EXPECT_TRUE(popupShows("To unlock Tournament you need to play a short tutorial first"));
    EXPECT_EQ(popup()->okButtonText->text(), "Lets go!");
    confirm();
    // Other calls and another order are allowed here, unlike the exact lists above.
    EXPECT_THAT(host->calls,
                ::testing::IsSupersetOf({"show gameModes", "closed gameModes", "deselectCampaignAndPlayground"}));
    EXPECT_EQ(host->activePopupName(), "");
    untilStarted();
    // Tournament brings no map of its own into play: the match uses the starting mode's tutorial
    // map.
    EXPECT_EQ(host->started.get().local->map()->guid, s->serverGameConfig().gameProgress.startingGameModeTutorial.map);
}

TEST_F(TutorialsTest, AMissingMapEndsOnTheErrorScreen) {
    handling->playTutorial(LoadPlayground(MapGuid::fromString("0badc0de-0000-4000-8000-000000000001")));
    // The failure is reported within playTutorial, so no frame is stepped before the checks.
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
    // Default-built records stand in their first state, which must not count as finished. The
    // record's text in the message tells which one failed.
    for (const UiTutorial& first :
         {UiTutorial(FirstTimePlayTutorial{}), UiTutorial(SpinWheelOfFortuneTutorial{}),
          UiTutorial(ClaimDailyMissionTutorial{}), UiTutorial(LevelRewardCharacterTutorial{})}) {
        EXPECT_FALSE(first.isFinished()) << toText(first);
    }
    EXPECT_TRUE(UiTutorial(LevelRewardCharacterTutorial{LevelRewardCharacterTutorial::State::Finished}).isFinished());
    // Two separately built records: equality must come from their contents, and equal records must
    // also hash alike to work as keys.
    const UiTutorial a(SpinWheelOfFortuneTutorial{SpinWheelOfFortuneTutorial::State::Finished});
    const UiTutorial b(SpinWheelOfFortuneTutorial{SpinWheelOfFortuneTutorial::State::Finished});
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.GetHashCode(), b.GetHashCode());
    EXPECT_NE(UiTutorial(FirstTimePlayTutorial{FirstTimePlayTutorial::State::Finished}),
              UiTutorial(ClaimDailyMissionTutorial{ClaimDailyMissionTutorial::State::Finished}))
        << "another class with the same state number";
    // The text names both the record and its state, and shows which state a default-built one
    // begins in.
    EXPECT_EQ(toText(UiTutorial(LevelRewardCharacterTutorial{})),
              "LevelRewardCharacterTutorial(state: ClaimLevelReward)");
}

} // namespace
} // namespace flow::testing
