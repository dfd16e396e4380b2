/*
 * Checks how reward bars count experience and tokens up: labels, fills, level changes, timing and
 * the effect at a fill-up. Each test builds an Init object over a bar with the reward, the
 * starting amount and the limits. Most then call setStartValue() and step the routine from
 * updateFrameRoutine() to its end, while others jump straight to a share of the reward with
 * applySingleFillBarState(). The durations set by the fixture are the base for the times the tests
 * expect.
 */
#include "../support/menu_test.h"
#include "menus/rewards/fill_bars.h"
#include "platform/engine/content/resources.h"
#include "toolkit/async/async.h"

namespace menus {
namespace {

using game::XP;
using qel::lib::Duration;
using qel::lib::Percentage;

class FillBarTest : public testing::MenuTest {
protected:
    // Fixed durations in milliseconds keep the expected times independent of the template. Tokens
    // get no pause after a fill-up, so their times are counting time alone.
    FillBarTest() {
        xpBar->duration_ = Duration(2000);
        xpBar->delayAfterLevelUp_ = Duration(300);
        xpBar->delayHalfWay_ = Duration(200);
        tokenBar->duration_ = Duration(1000);
        tokenBar->delayAfterLevelUp_ = Duration(0);
    }

    /// 100 XP for the first level, 150 for the second, 200 after that.
    static game::LevelFormula formula() { return {{100, 150}, 200}; }

    std::string label(const FillBarControllerBase& bar) const {
        return bar.node().find("Progress")->getComponent<Text>()->text();
    }

    /// Steps the routine to its end; the seconds it took.
    float run(Routine routine) {
        // A routine may finish inside this call, in which case the loop never steps and the result
        // is 0 seconds.
        const auto started = ASync::StartFrameRoutine(std::move(routine));
        int frames = 0;
        // The limit of 1800 frames, 30 seconds at 60 a second, makes a routine that never ends
        // fail the check below instead of hanging the test.
        while (!started->finished() && frames < 60 * 30) {
            step();
            ++frames;
        }
        EXPECT_TRUE(started->finished());
        return static_cast<float>(frames) / 60;
    }

    Handle<FillXPBarController> xpBar = instantiate(Resources::require<SceneNode>("templates/menus/rewards/xp_bar"))
                                            ->getComponent<FillXPBarController>();
    Handle<SceneNode> tokens = spawn(R"(
FillTokensBarController: {_barDefault: Default, _barAdded: Added, _barAddedDoubled: Doubled, _plusText: Plus, _progressText: Progress}
children:
  Default: {Image: {}, ProgressBarFill: {_progress: .}}
  Added: {Image: {}, ProgressBarFill: {_progress: .}}
  Doubled: {Image: {}, ProgressBarFill: {_progress: .}}
  Plus: {Text: {}}
  Progress: {Text: {}}
)");
    Handle<FillTokensBarController> tokenBar = tokens->getComponent<FillTokensBarController>();
    DisposableTracker sideRoutines;
};

TEST_F(FillBarTest, ExperienceCountsToTheBoundaryFillsUpAndStartsTheNextLevelEmpty) {
    std::vector<std::uint32_t> levels;
    // 80 + 50 = 130 XP: 20 fill level 1 up to its 100, and the other 30 count towards the 150 of
    // level 2.
    FillXPBarController::Init bar(xpBar, XP{50}, formula(), XP{80}, false, sideRoutines, true,
                                  [&](std::uint32_t level) { levels.push_back(level); });
    bar.setStartValue();
    EXPECT_EQ(label(*xpBar), "80/100");
    EXPECT_FLOAT_EQ(xpBar->barDefault().fill(), 0.8f);
    // The callback also reports the starting level, before anything has been counted.
    EXPECT_EQ(levels, std::vector<std::uint32_t>{1});

    const auto started = ASync::StartFrameRoutine(bar.updateFrameRoutine());
    // 20 of the 50 fill the level in 0.8 s; the label holds 100/100 through the pause.
    step(54);
    EXPECT_EQ(label(*xpBar), "100/100");
    EXPECT_FLOAT_EQ(xpBar->barAdded().fill(), 1);
    // 72 frames make 1.2 s, just past the 0.8 s of counting and the 0.3 s pause, so level 2 has
    // begun.
    step(18);
    EXPECT_EQ(levels, (std::vector<std::uint32_t>{1, 2}));
    EXPECT_EQ(xpBar->node().find("Level")->getComponent<Text>()->text(), "LVL 2");
    while (!started->finished()) step();
    EXPECT_EQ(label(*xpBar), "30/150");
    // What was there before the reward belonged to level 1, so in level 2 the whole fill, 30/150,
    // is on the added bar.
    EXPECT_FLOAT_EQ(xpBar->barDefault().fill(), 0);
    EXPECT_FLOAT_EQ(xpBar->barAdded().fill(), 0.2f);
}

TEST_F(FillBarTest, ARewardThatLandsExactlyOnTheNextLevelLevelsUp) {
    std::vector<std::uint32_t> levels;
    // 80 + 20 is exactly 100, which counts as level 2 with nothing in it and not as a full level
    // 1.
    FillXPBarController::Init bar(xpBar, XP{20}, formula(), XP{80}, false, sideRoutines, true,
                                  [&](std::uint32_t level) { levels.push_back(level); });
    bar.setStartValue();
    run(bar.updateFrameRoutine());
    EXPECT_EQ(levels, (std::vector<std::uint32_t>{1, 2}));
    EXPECT_EQ(xpBar->node().find("Level")->getComponent<Text>()->text(), "LVL 2");
    EXPECT_EQ(label(*xpBar), "0/150");
}

TEST_F(FillBarTest, ADoubledRewardCountsItsHalvesOnTwoBars) {
    // Doubling gives the 50 twice: the first half ends at 130 in total, or 30/150 in level 2, and
    // the second at 180, or 80/150.
    FillXPBarController::Init bar(xpBar, XP{50}, formula(), XP{80}, true, sideRoutines, true, nullptr);
    bar.setStartValue();
    // Each half in half the time, the pause after a fill-up and the half-way pause on top: 2 + 0.3 + 0.2 s.
    EXPECT_NEAR(run(bar.updateFrameRoutine()), 2.5f, 0.1f);
    EXPECT_EQ(label(*xpBar), "80/150");
    EXPECT_FLOAT_EQ(xpBar->barAdded().fill(), 0.2f);
    // The doubled bar is measured from the start of the level, so it covers 80/150 and not just
    // its own 50.
    EXPECT_NEAR(xpBar->barAddedDoubled().fill(), 80.f / 150, 1e-6f);
}

TEST_F(FillBarTest, ASkippedRewardEndsAtOnceInTheSameState) {
    FillXPBarController::Init bar(xpBar, XP{50}, formula(), XP{80}, false, sideRoutines, true, nullptr);
    bar.setStartValue();
    // A condition that is false from the start cuts the counting short; the routine still has to
    // leave the label and fill of a full run.
    EXPECT_LE(run(bar.updateFrameRoutine([] { return false; })), 2.f / 60);
    EXPECT_EQ(label(*xpBar), "30/150");
    EXPECT_FLOAT_EQ(xpBar->barAdded().fill(), 0.2f);

    // With nothing to add the routine ends before its first frame and the starting label stays.
    FillXPBarController::Init nothing(xpBar, XP{0}, formula(), XP{80}, false, sideRoutines, true, nullptr);
    nothing.setStartValue();
    EXPECT_EQ(run(nothing.updateFrameRoutine()), 0);
    EXPECT_EQ(label(*xpBar), "80/100");
}

TEST_F(FillBarTest, ATokenBarStopsAtItsFirstFillUpClampedOrNot) {
    struct Case {
        bool clampToMax;
        std::string label;
        float seconds;
    };
    // From 7, the first 3 of 5 tokens reach the maximum, 3/5 of a second in. Clamped, the bar
    // stops there at 0.6 s; otherwise the label counts on to 12 for the full second while the fill
    // stays at 1.
    for (const auto& [clamp, expected, seconds] : {Case{true, "10/10", 0.6f}, Case{false, "12/10", 1.f}}) {
        FillTokensBarController::Init bar(tokenBar, 5, 7, 10, false, sideRoutines, clamp, nullptr);
        bar.setStartValue();
        EXPECT_NEAR(run(bar.updateFrameRoutine()), seconds, 0.05f) << clamp;
        EXPECT_EQ(label(*tokenBar), expected);
        EXPECT_FLOAT_EQ(tokenBar->barAdded().fill(), 1);
    }
    EXPECT_EQ(tokens->find("Plus")->getComponent<Text>()->text(), "+5");
    // Constructing the Init is enough to set the plus text, and a reward of 0 leaves it empty.
    FillTokensBarController::Init none(tokenBar, 0, 7, 10, false, sideRoutines, true, nullptr);
    EXPECT_EQ(tokens->find("Plus")->getComponent<Text>()->text(), "");
}

TEST_F(FillBarTest, WithoutAMaximumTheBarShowsTheCountAlone) {
    // 12 + 5 gives 17; with no maximum there is no share to show, so the added bar stays empty.
    FillTokensBarController::InitWithNoMax bar(tokenBar, 5, 12, false, sideRoutines);
    bar.setStartValue();
    run(bar.updateFrameRoutine());
    EXPECT_EQ(label(*tokenBar), "17");
    EXPECT_LT(tokenBar->barAdded().fill(), 1e-6f);
}

/// Counts its fill-up effects.
class CountingTokens final : public FillTokensBarController::Init {
public:
    using Init::Init;
    // Counts the call and still returns the base class's effect, so the bar behaves as usual.
    Routine filledBarEffect() override {
        ++effects;
        return FillTokensBarController::Init::filledBarEffect();
    }
    int effects = 0;
};

TEST_F(FillBarTest, JumpingThroughARewardFiresTheFillUpOnceOnTheCallThatCrossesIt) {
    CountingTokens bar(tokenBar, 5, 5, 10, false, sideRoutines, true, nullptr);
    // Half of 5 tokens on top of 5 is 7.5, shown rounded as 8 and still short of 10.
    bar.applySingleFillBarState(Percentage(0), Percentage(0.5f));
    EXPECT_EQ(bar.effects, 0);
    EXPECT_EQ(label(*tokenBar), "8/10");
    bar.applySingleFillBarState(Percentage(0.5f), Percentage(1));
    // Starts and ends at the full reward, so it crosses nothing and must not fire the effect
    // again.
    bar.applySingleFillBarState(Percentage(1), Percentage(1));
    EXPECT_EQ(bar.effects, 1);
    EXPECT_EQ(label(*tokenBar), "10/10");
}

TEST_F(FillBarTest, TokensThatLandExactlyOnTheMaximumFillTheBarOnce) {
    int filled = 0;
    // 7 + 3 meets the maximum with nothing left over, a case that could be missed or counted
    // twice.
    FillTokensBarController::Init bar(tokenBar, 3, 7, 10, false, sideRoutines, true, [&] { ++filled; });
    bar.setStartValue();
    run(bar.updateFrameRoutine());
    EXPECT_EQ(filled, 1);
    EXPECT_EQ(label(*tokenBar), "10/10");
    EXPECT_FLOAT_EQ(tokenBar->barAdded().fill(), 1);

    CountingTokens jumped(tokenBar, 3, 7, 10, false, sideRoutines, true, nullptr);
    // One call covers the whole reward, so the crossing lies at the very end of its range.
    jumped.applySingleFillBarState(Percentage(0), Percentage(1));
    EXPECT_EQ(jumped.effects, 1);
}

TEST_F(FillBarTest, CountingTimeIsTheShareOfTheTotalInWholeMilliseconds) {
    using Core = FillBarControllerBase::InitCore;
    // A third of 1000 is 333.3 and two thirds are 666.7, so the result is rounded to the nearest
    // millisecond, not cut off.
    EXPECT_EQ(Core::countingUpTime(1, 3, Duration(1000)), Duration(333));
    EXPECT_EQ(Core::countingUpTime(2, 3, Duration(1000)), Duration(667));
    EXPECT_EQ(Core::countingUpTime(20, 50, Duration(2000)), Duration(800));
    EXPECT_EQ(Core::countingUpTime(0, 5, Duration(2000)), Duration(0));
}

} // namespace
} // namespace menus
