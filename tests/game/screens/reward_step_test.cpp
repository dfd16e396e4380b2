/*
 * Checks the helpers that play sets of reward routines together or one after another, and the
 * cancellable wait used for pauses. Small marker routines record when they begin and last a set
 * number of frames, so order and timing can be read from one vector. playAllWithDelay() and
 * playFrameRoutines() start their work themselves and return something to ask for the end, while
 * playOneByOne() and durationPercentage() return a routine that the test has to start.
 */
#include "game/screens/rewards/reward_step.h"

#include "game/screens/rewards/wait_with_cancel.h"
#include "game/support/game_test.h"
#include "platform/engine/loop/time.h"
#include "toolkit/async/async.h"

namespace game {
namespace {

using qel::lib::Duration;
using testing::ElementsAre;

class RewardStepTest : public GameTest {
protected:
    /// Notes the unscaled time at which it begins, then lasts `frames` frames.
    Routine marker(std::vector<float>& begins, int frames) {
        // This runs when the routine is first resumed, not when marker() is called: tests build
        // several markers up front and still expect delayed entries. The vector is held by
        // reference and must outlive the routine.
        begins.push_back(Time::time());
        for (int i = 0; i < frames; ++i) co_yield nextFrame;
    }
};

TEST_F(RewardStepTest, AnEmptySetFinishesAtOnce) {
    EXPECT_TRUE(RewardStep::playAllWithDelay(std::vector<Routine>{}, None, true)->finished());
    EXPECT_TRUE(RewardStep::playAllWithDelay(std::vector<Routine>{}, some(Duration(200)), false)->finished());
    EXPECT_TRUE(RewardStep::playFrameRoutines({})->finished());
}

TEST_F(RewardStepTest, ItemIBeginsAfterIDelaysPlusTheFirstDelay) {
    std::vector<float> begins;
    std::vector<Routine> items;
    for (int i = 0; i < 3; ++i) items.push_back(marker(begins, 1));
    const float start = Time::time();
    // With a first delay of 1 s and 0.2 s between items, the three begin at 1.0, 1.2 and 1.4 s.
    // The tolerance below is one and a half frames of 0.01 s.
    const auto all = RewardStep::playAllWithDelay(std::move(items), some(Duration(200)), false, some(Duration(1000)));
    step(200, 0.01f);
    ASSERT_EQ(begins.size(), 3u);
    EXPECT_NEAR(begins[0] - start, 1.0f, 0.015f);
    EXPECT_NEAR(begins[2] - start, 1.4f, 0.015f);
    EXPECT_TRUE(all->finished());
}

TEST_F(RewardStepTest, WithoutDelaysAllBeginNowAndTheResultEndsWithTheLast) {
    std::vector<float> begins;
    std::vector<Routine> items;
    items.push_back(marker(begins, 1));
    items.push_back(marker(begins, 3));
    const auto all = RewardStep::playAllWithDelay(std::move(items), None, true);
    // Both have begun before any frame is stepped. Two frames finish the first marker but not the
    // second, which lasts three.
    EXPECT_EQ(begins.size(), 2u);
    step(2);
    EXPECT_FALSE(all->finished());
    step();
    EXPECT_TRUE(all->finished());
}

TEST_F(RewardStepTest, OneByOneCallsOnUpdateForEachStepAndPausesAfterTheLastToo) {
    std::vector<float> begins;
    int updates = 0;
    std::vector<Routine> items;
    items.push_back(marker(begins, 2));
    items.push_back(marker(begins, 3));
    // The first item takes 2 frames and the pause 5, so the second begins around frame 7 and has
    // its third update by frame 9: 2 + 3 = 5 calls, none of them from the pause. The closing pause
    // then lasts until about frame 15, between the last two checks.
    const auto routine = ASync::StartFrameRoutine(
        RewardStep::playOneByOne(std::move(items), some(Duration(500)), [&updates] { ++updates; }));
    step(5, 0.1f);
    EXPECT_EQ(begins.size(), 1u);
    step(4, 0.1f);
    EXPECT_EQ(begins.size(), 2u);
    EXPECT_EQ(updates, 5);
    step(5, 0.1f);
    EXPECT_FALSE(routine->finished());
    step(5, 0.1f);
    EXPECT_TRUE(routine->finished());
}

TEST_F(RewardStepTest, OneByOneWithoutADelayStartsTheNextInTheSameFrame) {
    std::vector<float> begins;
    std::vector<Routine> items;
    items.push_back(marker(begins, 1));
    items.push_back(marker(begins, 1));
    ASync::StartFrameRoutine(RewardStep::playOneByOne(std::move(items), None));
    step();
    EXPECT_EQ(begins.size(), 2u);
}

TEST_F(RewardStepTest, DurationPercentageReportsOneExactlyOnceAndNeverMore) {
    std::vector<float> reports;
    const auto routine = ASync::StartFrameRoutine(RewardStep::durationPercentage(
        Duration(100), [&reports](qel::lib::Percentage p) { reports.push_back(p.value()); }));
    // Frames of 35 ms pass 100 ms at 105 ms, so the raw share would be 1.05; it must be reported
    // as exactly 1, and the frames after it must add no second report.
    step(7, 0.035f);
    EXPECT_TRUE(routine->finished());
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(std::ranges::count(reports, 1.f), 1);
    EXPECT_EQ(reports.back(), 1.f);
    EXPECT_LE(std::ranges::max(reports), 1.f);
}

TEST_F(RewardStepTest, AWaitWithCancelEndsAtItsFirstCheckWhenCancelledOrOfNoLength) {
    // The arguments are the length in seconds, a callback that is true while the wait may go on,
    // and whether to use the unscaled clock.
    EXPECT_FALSE(WaitWithCancel(
                     10, [] { return false; }, false)
                     .keepWaiting());
    EXPECT_FALSE(WaitWithCancel(
                     0, [] { return true; }, false)
                     .keepWaiting());
    EXPECT_TRUE(WaitWithCancel(
                    1, [] { return true; }, false)
                    .keepWaiting());
}

TEST_F(RewardStepTest, ScaledWaitsFollowTheTimeScaleAndUnscaledOnesDoNot) {
    Time::setTimeScale(2);
    WaitWithCancel scaled(
        1, [] { return true; }, false),
        unscaled(
            1, [] { return true; }, true);
    // Six frames are 0.6 s unscaled but 1.2 s at the scale of 2, so only the scaled wait is over.
    // Five more bring the unscaled one to 1.1 s.
    step(6, 0.1f);
    EXPECT_FALSE(scaled.keepWaiting());
    EXPECT_TRUE(unscaled.keepWaiting());
    step(5, 0.1f);
    EXPECT_FALSE(unscaled.keepWaiting());
    Time::setTimeScale(1);
}

// A second's pause of each helper at a time scale of 2: half a second on the game clock, a whole one unscaled.
TEST_F(RewardStepTest, TheHelpersPausesFollowTheTimeScaleUnlessUnscaled) {
    Time::setTimeScale(2);
    for (const bool unscaled : {false, true}) {
        std::vector<float> begins;
        std::vector<Routine> one, all;
        // Markers of zero frames leave the pause as the only thing that takes time. In
        // playOneByOne() it comes after the item, in playAllWithDelay() it is the first delay
        // before it.
        one.push_back(marker(begins, 0));
        all.push_back(marker(begins, 0));
        const auto byOne =
            ASync::StartFrameRoutine(RewardStep::playOneByOne(std::move(one), some(Duration(1000)), {}, unscaled));
        const auto together = RewardStep::playAllWithDelay(std::move(all), None, unscaled, some(Duration(1000)));
        step(6, 0.1f);
        EXPECT_EQ(byOne->finished(), !unscaled) << unscaled;
        EXPECT_EQ(together->finished(), !unscaled) << unscaled;
        step(5, 0.1f);
        EXPECT_TRUE(byOne->finished()) << unscaled;
        EXPECT_TRUE(together->finished()) << unscaled;
    }
    Time::setTimeScale(1);
}

} // namespace
} // namespace game
