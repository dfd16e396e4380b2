/*
 * Covers the progress bars of the reward screens, the animated reward step and the players that
 * put pauses around a timeline. The fixture registers a step type and a one-second fade timeline,
 * then spawns a scene with two bars and a step that uses them. Bars are checked right after each
 * call. Steps and timelines run as frame routines, and the tests count frames of 0.02 s to look
 * just before and just after the moment something should end.
 */
#include "game/screens/rewards/progress_bars.h"

#include "game/screens/rewards/reward_step.h"
#include "game/screens/rewards/timeline_players.h"
#include "game/screens/rewards/wait_with_cancel.h"
#include "game/support/game_test.h"
#include "platform/engine/content/registration.h"
#include "platform/engine/loop/time.h"
#include "toolkit/async/async.h"

namespace game {
namespace {

/// A step kind for the tests.
class TestStep final : public RewardStepWithDoubler {};

/// An animated step whose inner part lasts `frames` frames.
class CountingStep final : public RewardStepAnimated::Init {
public:
    CountingStep(Handle<RewardStepAnimated> backing, int frames) : RewardStepAnimated::Init(backing), frames_(frames) {}

    Routine updateInnerFrameRoutine() override { return inner(this); }
    // The flag shows that the routine reached the end of the step; the base version must still
    // run, as this override replaces it.
    void onEnd() override {
        ended = true;
        RewardStepAnimated::Init::onEnd();
    }

    bool innerDone = false, ended = false;

private:
    // The coroutine keeps a plain pointer to the step, so the step must outlive the routine. The
    // tests hold it as a local declared before the routine is started.
    static Routine inner(CountingStep* self) {
        for (int i = 0; i < self->frames_; ++i) co_yield nextFrame;
        self->innerDone = true;
    }
    int frames_;
};

class ProgressBarsTest : public GameTest {
protected:
    // Members are initialised in the order they are declared, so this must stay above root: the
    // scene text names both TestStep and the timeline file, and both have to exist when it is
    // spawned.
    bool registered_ = [] {
        registerObjectTypes<TestStep>();
        Resources::addFile("timelines/test_fade",
                           "type: TimelineAsset\ntracks:\n  - {node: Content/Box, alpha: [[0, 0], [1, 1]]}\n");
        return true;
    }();
    Handle<SceneNode> root = spawn(R"(
Canvas: {}
children:
  Bar:
    ProgressBarFillWithText: {_progress: Fill, _text: Label}
    children:
      Fill: {Image: {fill: Left}}
      Label: {Text: {}}
  Stretch:
    ProgressBarStretch: {_progress: Inner}
    children:
      Inner: {anchor: [0, 0, 1, 0.7]}
  Step:
    TimelinePlayer: {}
    TestStep:
      _container: Content
      _director: .:TimelinePlayer
      _playAtStart: timelines/test_fade
      _doubler: Content/Badge
    children:
      Content:
        children:
          Box: {Image: {}, CanvasGroup: {}}
          Badge: {Doubler: {}}
)");
};

TEST_F(ProgressBarsTest, TheLabelsAndFillsOfABar) {
    auto& bar = *root->find("Bar")->getComponent<ProgressBarFillWithText>();
    // With two numbers the fill is value / max. With three, the value is placed between the last
    // two: 15 from 10 to 20 gives 5 / 10 = 0.5, 25 is held at 1 and 5 at 0. An empty range such as
    // 7 to 7 gives 0 and no division by zero, and the label shows the value alone.
    bar.setProgress(5, 10);
    EXPECT_FLOAT_EQ(bar.fill(), 0.5f);
    EXPECT_EQ(bar.text().text(), "5/10");
    bar.setProgress(7, 7, 7);
    EXPECT_FLOAT_EQ(bar.fill(), 0);
    EXPECT_EQ(bar.text().text(), "7");
    bar.setProgress(15, 10, 20);
    EXPECT_FLOAT_EQ(bar.fill(), 0.5f);
    bar.setProgress(25, 10, 20);
    EXPECT_FLOAT_EQ(bar.fill(), 1);
    EXPECT_EQ(bar.text().text(), "25");
    bar.setProgress(5, 10, 20);
    EXPECT_FLOAT_EQ(bar.fill(), 0);
    bar.setProgress("Max", 1);
    EXPECT_EQ(bar.text().text(), "Max");
    // A Level counts from zero and is shown one higher, while a plain integer is shown as it is.
    ProgressBarUtills::setProgressLevelText(bar.text(), Level(0));
    EXPECT_EQ(bar.text().text(), "LVL 1");
    ProgressBarUtills::setProgressLevelText(bar.text(), 3);
    EXPECT_EQ(bar.text().text(), "LVL 3");
}

TEST_F(ProgressBarsTest, AStretchBarMovesOnlyTheUpperRightAnchorsX) {
    auto& bar = *root->find("Stretch")->getComponent<ProgressBarStretch>();
    // The inner rectangle starts with an upper anchor of (1, 0.7). Only x may follow the fill; the
    // 0.7 has to survive.
    bar.setFill(0.25f);
    EXPECT_EQ(bar.progress->anchorMax(), Vector2(0.25f, 0.7f));
    EXPECT_FLOAT_EQ(bar.fill(), 0.25f);
}

TEST_F(ProgressBarsTest, AnAnimatedStepPlaysItsEntryThenItsInnerPartAndHidesAtOnceWithoutAnExit) {
    const auto backing = root->find("Step")->getComponent<TestStep>();
    // Constructing the step is enough to hide the container and the doubler; no routine is started
    // for this one.
    RewardStepWithDoubler::Init plain(backing);
    EXPECT_FALSE(backing->container->activeSelf());
    EXPECT_FALSE(backing->doubler().node().activeSelf());

    CountingStep step_(backing, 3);
    const auto routine = ASync::StartFrameRoutine(step_.updateFrameRoutine());
    EXPECT_TRUE(backing->container->activeSelf());
    // These 30 frames are 0.6 s, inside the one-second entry, so the inner part cannot be done.
    // The next 40 bring the total to 1.4 s, enough for the rest of the entry and three inner
    // frames.
    step(30, 0.02f);
    EXPECT_FALSE(step_.innerDone);
    step(40, 0.02f);
    EXPECT_TRUE(step_.innerDone);
    EXPECT_TRUE(step_.ended);
    EXPECT_TRUE(routine->finished());
    EXPECT_FALSE(backing->container->activeSelf());
}

// The screen speeds a sequence up by the time scale, whatever clock the scene gave the step's player.
TEST_F(ProgressBarsTest, AnAnimatedStepsTimelinesFollowTheTimeScale) {
    const auto backing = root->find("Step")->getComponent<TestStep>();
    // The player is put on the unscaled clock on purpose: the step has to override this, or the
    // entry would take a full second and the last check would fail. After 20 frames the timeline
    // is at 0.8 s, after 30 it would be at 1.2 s.
    backing->director->clock = TimelineClock::Unscaled;
    CountingStep step_(backing, 1);
    Time::setTimeScale(2);
    const auto routine = ASync::StartFrameRoutine(step_.updateFrameRoutine());
    // The one-second entry takes half a second.
    step(20, 0.02f);
    EXPECT_FALSE(step_.innerDone);
    step(10, 0.02f);
    EXPECT_TRUE(step_.innerDone);
    // The time scale is global, so it is put back for the tests that follow.
    Time::setTimeScale(1);
}

TEST_F(ProgressBarsTest, ASkippedStepJumpsToTheEndOfItsTimelineAndClearsTheFlag) {
    const auto backing = root->find("Step")->getComponent<TestStep>();
    CountingStep step_(backing, 1);
    // The skip is asked for before the routine starts. It makes a ten-second wait end at its first
    // check, and the routine must clear it again so that a later step is not skipped as well.
    step_.skipOneStep();
    EXPECT_FALSE(step_.wait(10)->keepWaiting());
    const auto routine = ASync::StartFrameRoutine(step_.updateFrameRoutine());
    step(3, 0.02f);
    EXPECT_TRUE(routine->finished());
    EXPECT_FALSE(step_.skipStep());
    EXPECT_NEAR(backing->director->time(), backing->director->duration(), 1e-6);
}

TEST_F(ProgressBarsTest, ATimelineWithoutPausesOnlyPlaysAndACancelJumpsToItsEnd) {
    const auto director = root->find("Step")->getComponent<TimelinePlayer>();
    root->find("Step/Content")->setActive(true);
    TimelinePlayerAndAsset play{director, Resources::require<TimelineAsset>("timelines/test_fade"), {}, {}};
    bool keepGoing = true;
    // The callback answers whether to go on, so false means cancel. The first 10 frames reach 0.2
    // s of the fade; after the change the player must jump to the end, not stop where it is.
    const auto routine = ASync::StartFrameRoutine(play.play([&keepGoing] { return keepGoing; }));
    step(10, 0.02f);
    EXPECT_FALSE(routine->finished());
    keepGoing = false;
    step(2, 0.02f);
    EXPECT_TRUE(routine->finished());
    EXPECT_NEAR(director->time(), director->duration(), 1e-6);
}

TEST_F(ProgressBarsTest, ATimelineWithPausesWaitsBeforeAndAfterItUnlessCancelled) {
    const auto director = root->find("Step")->getComponent<TimelinePlayer>();
    root->find("Step/Content")->setActive(true);
    TimelinePlayerAndAsset play{director, Resources::require<TimelineAsset>("timelines/test_fade"),
                                qel::lib::Duration(300), qel::lib::Duration(200)};
    // The whole takes 0.3 + 1 + 0.2 = 1.5 s. The checks fall at 70 frames, 1.4 s, and at 80
    // frames, 1.6 s.
    const auto whole = ASync::StartFrameRoutine(play.play({}));
    step(70, 0.02f);
    EXPECT_FALSE(whole->finished()) << "0.3 s, the second's timeline and 0.2 s";
    step(10, 0.02f);
    EXPECT_TRUE(whole->finished());
    director->stop();
    const auto cancelled = ASync::StartFrameRoutine(play.play([] { return false; }));
    step(3, 0.02f);
    EXPECT_TRUE(cancelled->finished()) << "neither the timeline nor its pauses";
}

TEST_F(ProgressBarsTest, AnInOrOutTimelinePausesBeforeAndAfterIt) {
    const auto director = root->find("Step")->getComponent<TimelinePlayer>();
    root->find("Step/Content")->setActive(true);
    const auto fade = Resources::require<TimelineAsset>("timelines/test_fade");
    // The frame counts below assume a fade of one second, so a different length stops the test
    // here.
    ASSERT_NEAR(fade->duration(), 1, 1e-6);
    struct Case {
        bool isIn;
        float before, after;
    };
    for (const auto& [isIn, before, after] : {Case{true, 0.5f, 0}, Case{false, 0.1f, 0.4f}, Case{true, 0, 0.4f}}) {
        SCOPED_TRACE(format("{0}, {1} s before, {2} s after", isIn ? "in" : "out", before, after));
        director->stop();
        const qel::lib::Duration pauseBefore = qel::lib::Duration::fromSeconds(before),
                                 pauseAfter = qel::lib::Duration::fromSeconds(after);
        // The other direction's pauses are long enough to show if they were taken.
        const qel::lib::Duration other = qel::lib::Duration::fromSeconds(5);
        TimelinePlayerAndInOutAsset play =
            isIn ? TimelinePlayerAndInOutAsset{director, fade, fade, pauseBefore, pauseAfter, other, other}
                 : TimelinePlayerAndInOutAsset{director, fade, fade, other, other, pauseBefore, pauseAfter};
        const auto routine = ASync::StartFrameRoutine(play.play(isIn));
        // Frames of 0.02 s, to a tenth of a second short of the end and a tenth past it.
        const int frames = static_cast<int>(std::lround((before + 1 + after) / 0.02f));
        step(frames - 5, 0.02f);
        EXPECT_FALSE(routine->finished());
        step(10, 0.02f);
        EXPECT_TRUE(routine->finished());
    }
}

} // namespace
} // namespace game
