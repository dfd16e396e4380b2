#include "game/rendering/resolution_adjuster.h"

#include "game/support/game_test.h"
#include "platform/engine/system/application.h"
#include "platform/engine/window/screen.h"

namespace game {
namespace {

using qel::lib::Duration;
using testing::ElementsAre;

class ResolutionAdjusterTest : public GameTest {
protected:
    ResolutionAdjuster make(std::vector<float> factors, std::int32_t minimumFrames = 10) {
        ResolutionAdjuster adjuster({1000, 500}, 20, 55, Duration(1000), minimumFrames, std::move(factors));
        adjuster.onResolutionDropped().subscribe(tracker, [this](const ResolutionAdjuster::Dropped& dropped) {
            drops.push_back(dropped.factor);
            dropRates.push_back(dropped.averageFps);
        });
        return adjuster;
    }

    std::vector<float> drops;
    /// The average rate of the window that made each drop.
    std::vector<std::uint16_t> dropRates;
};

TEST_F(ResolutionAdjusterTest, SlowWindowsStepDownAndFastOnesStepBackUp) {
    auto adjuster = make({1, 0.75f, 0.5f, 0.25f}, 30);
    // Factor 1 is the initial resolution, which counts as set already: the screen is not touched.
    EXPECT_EQ(Screen::height(), 720);
    // 18 of 60 frames (0.3) are slow: down a step.
    for (int i = 0; i < 60; ++i) adjuster.update(i < 18 ? 1 / 20.f : 1 / 59.f);
    EXPECT_EQ(adjuster.resolutionFactorIndex(), 1);
    EXPECT_EQ(adjuster.currentResolution(), (ScreenResolution{750, 375}));
    EXPECT_EQ(Screen::height(), 375);
    // 17 of 60 are not enough, and the mean is below the high target: stay.
    for (int i = 0; i < 60; ++i) adjuster.update(i < 17 ? 1 / 20.f : 1 / 59.f);
    EXPECT_EQ(adjuster.resolutionFactorIndex(), 1);
    // All fast: up again, without an event.
    for (int i = 0; i < 70; ++i) adjuster.update(1 / 60.f);
    EXPECT_EQ(adjuster.resolutionFactorIndex(), 0);
    EXPECT_EQ(adjuster.averageFps(), 60);
    EXPECT_THAT(drops, ElementsAre(0.75f));
}

// A step decided while a press is held reaches the screen only once the press ends; one back to where the screen is
// meanwhile leaves it alone.
TEST_F(ResolutionAdjusterTest, AStepWaitsForTheHeldPressToEnd) {
    auto adjuster = make({1, 0.5f}, 30);
    adjuster.setPressHeld(true);
    for (int i = 0; i < 61; ++i) adjuster.update(1 / 20.f);
    EXPECT_EQ(adjuster.resolutionFactorIndex(), 1);
    EXPECT_EQ(Screen::height(), 720) << "held";
    EXPECT_THAT(drops, ElementsAre(0.5f));
    adjuster.setPressHeld(false);
    EXPECT_EQ(adjuster.currentResolution(), (ScreenResolution{500, 250}));
    EXPECT_EQ(Screen::height(), 250);

    adjuster.setPressHeld(true);
    adjuster.resetResolution();
    EXPECT_EQ(Screen::height(), 250) << "held";
    adjuster.setResolution({500, 250});
    adjuster.setPressHeld(false);
    EXPECT_EQ(Screen::height(), 250) << "the wait ended where the screen is";
    EXPECT_EQ(adjuster.currentResolution(), (ScreenResolution{500, 250}));
}

TEST_F(ResolutionAdjusterTest, TheLastFactorNeverStepsBackUp) {
    auto adjuster = make({1, 0.5f}, 30);
    for (int i = 0; i < 61; ++i) adjuster.update(1 / 20.f);
    EXPECT_EQ(adjuster.resolutionFactorIndex(), 1);
    for (int i = 0; i < 200; ++i) adjuster.update(1 / 60.f);
    EXPECT_EQ(adjuster.resolutionFactorIndex(), 1);
    EXPECT_EQ(adjuster.averageFps(), 60);
    adjuster.resetResolution();
    EXPECT_EQ(adjuster.resolutionFactorIndex(), 0);
    EXPECT_EQ(adjuster.currentResolution(), (ScreenResolution{1000, 500}));
}

TEST_F(ResolutionAdjusterTest, AWindowWaitsForItsMinimumFramesAndMeasuresExactSlowFrames) {
    auto adjuster = make({1, 0.5f}, 15);
    // 2.1 s in 14 frames of exactly 1 / 20 s each (the slow limit itself) would be slow, but is not a window yet.
    for (int i = 0; i < 14; ++i) adjuster.update(0.15f);
    EXPECT_EQ(adjuster.resolutionFactorIndex(), 0);
    adjuster.update(1 / 20.f);
    EXPECT_EQ(adjuster.resolutionFactorIndex(), 1);
    EXPECT_EQ(adjuster.lowestFPS(), 7);
}

TEST_F(ResolutionAdjusterTest, ThreeSlowFramesInTenStepDownAndAnAverageAtTheHighTargetStepsBackUp) {
    auto adjuster = make({1, 0.5f, 0.25f}, 10);
    // 7 quick frames, then 3 of 0.3 s: 1.04 s in all, exactly 0.3 of them slow.
    for (int i = 0; i < 10; ++i) adjuster.update(i < 7 ? 0.02f : 0.3f);
    EXPECT_EQ(adjuster.resolutionFactorIndex(), 1);
    EXPECT_EQ(adjuster.lowestFPS(), 3);
    EXPECT_EQ(adjuster.averageFps(), 10);
    EXPECT_THAT(dropRates, ElementsAre(10));
    // 56 frames at exactly 55 a second, the high target.
    for (int i = 0; i < 56; ++i) adjuster.update(1 / 55.f);
    EXPECT_EQ(adjuster.averageFps(), 55);
    EXPECT_EQ(adjuster.resolutionFactorIndex(), 0);
}

TEST_F(ResolutionAdjusterTest, AStepsSizeRoundsHalvesToEven) {
    ResolutionAdjuster adjuster({1003, 1001}, 20, 55, Duration(1000), 10, {0.5f});
    EXPECT_EQ(adjuster.currentResolution(), (ScreenResolution{502, 500}));
}

TEST_F(ResolutionAdjusterTest, AMatchAtSixtyFramesASecondStepsUpAtFiftyFive) {
    auto& flags = Application::flags();
    const int before = flags.targetFrameRate;
    flags.targetFrameRate = 60;
    const auto adjuster = ResolutionAdjuster::forMatch({1, 0.5f, 0.25f});
    flags.targetFrameRate = before;
    // A window lasts 2 s and 15 frames: 15 frames of 0.15 s are slow.
    for (int i = 0; i < 15; ++i) adjuster->update(0.15f);
    EXPECT_EQ(adjuster->resolutionFactorIndex(), 1);
    for (int i = 0; i < 120; ++i) adjuster->update(1 / 54.f);
    EXPECT_EQ(adjuster->averageFps(), 54);
    EXPECT_EQ(adjuster->resolutionFactorIndex(), 1);
    adjuster->reset();
    for (int i = 0; i < 120; ++i) adjuster->update(1 / 55.f);
    EXPECT_EQ(adjuster->averageFps(), 55);
    EXPECT_EQ(adjuster->resolutionFactorIndex(), 0);
}

TEST_F(ResolutionAdjusterTest, AStepReachedBeforeIsNotReportedAgain) {
    auto adjuster = make({1, 0.8f, 0.6f, 0.4f}, 30);
    const auto slowWindow = [&adjuster] {
        for (int i = 0; i < 30; ++i) adjuster.update(1 / 20.f);
    };
    slowWindow();
    slowWindow();
    EXPECT_EQ(adjuster.resolutionFactorIndex(), 2);
    adjuster.resetResolution();
    slowWindow();
    slowWindow();
    EXPECT_THAT(drops, ElementsAre(0.8f, 0.6f));
    slowWindow();
    EXPECT_THAT(drops, ElementsAre(0.8f, 0.6f, 0.4f));
}

TEST_F(ResolutionAdjusterTest, OneFactorSetsTheResolutionOnceAndResetRestoresTheTargetRate) {
    Screen::setResolution(640, 360);
    ResolutionAdjuster adjuster({1000, 500}, 20, 55, Duration(1000), 0, {0.5f});
    EXPECT_EQ(Screen::height(), 250);
    for (int i = 0; i < 100; ++i) adjuster.update(1 / 10.f);
    EXPECT_EQ(adjuster.currentResolution(), (ScreenResolution{500, 250}));
    EXPECT_EQ(adjuster.averageFps(), 10);
    adjuster.reset();
    EXPECT_EQ(adjuster.averageFps(), 60);
    EXPECT_EQ(adjuster.lowestFPS(), 60);
    EXPECT_EQ(adjuster.calculateWorstFrameTime(), 0);
}

TEST_F(ResolutionAdjusterTest, AMatchStartsFromTheScreensSize) {
    const auto adjuster = ResolutionAdjuster::forMatch({1, 0.5f});
    EXPECT_EQ(adjuster->currentResolution(), (ScreenResolution{Screen::width(), Screen::height()}));
    EXPECT_EQ(adjuster->resolutionFactor(), 1);
}

} // namespace
} // namespace game
