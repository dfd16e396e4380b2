/*
 * Checks nested timing scopes and the clocks built on the engine's time. A callback collects the
 * scope results in closing order, so an inner scope arrives before the one around it. The
 * engine-backed tests step frames and read the frame rate or the global time scale, which direct
 * writes and active multipliers both set.
 */
#include "toolkit/timing/timing.h"

#include "platform/engine/loop/time.h"
#include "reactive/support/recording_log.h"
#include "toolkit/support/toolkit_test.h"
#include "toolkit/timing/fps.h"
#include "toolkit/timing/multipliers.h"

namespace vrk {
namespace {

using Clocks = ToolkitTest;

TEST(Timing, ScopesNestAndAChildsNameIsKeptOnce) {
    std::vector<TimingData> closed;
    Timing timing([&](const TimingData& data) { closed.push_back(data); });
    {
        const auto outer = timing.frameScope("a");
        // The iteration is counted on the b that is open; the second b starts again from 0.
        timing.scoped("b", [&] { timing.scopeIteration(); });
        timing.scoped("b", [] {});
    }
    ASSERT_EQ(closed.size(), 3u);
    EXPECT_EQ(closed[0].scope, "a.b");
    EXPECT_EQ(std::pair(closed[0].iterations, closed[1].iterations), std::pair(1u, 0u));
    EXPECT_EQ(closed[2].childDurations.size(), 1u);
    EXPECT_THROW(timing.closeScope(), IllegalStateException);
    timing.scoped("c", [] {});
    EXPECT_EQ(closed.back().scope, "c");
    EXPECT_TRUE(closed.back().childDurations.empty()) << "a new scope has no children of an old one";
}

TEST(Timing, EachDisposeOfAScopeClosesTheInnermostAndTheEndOfTheBlockNoMore) {
    std::vector<std::string> closed;
    Timing timing([&](const TimingData& data) { closed.push_back(data.scope); });
    timing.openScope("a");
    {
        auto inner = timing.frameScope("b");
        inner.Dispose();
        // With b already closed, this closes a, and inner's destructor then closes nothing
        // further.
        inner.Dispose();
    }
    EXPECT_EQ(closed, (std::vector<std::string>{"a.b", "a"}));
    EXPECT_THROW(timing.closeScope(), IllegalStateException);
}

TEST(Timing, ALevelThatTheLoggerSkipsTimesNothing) {
    Timing timing([](const TimingData&) {});
    support::RecordingLog log;
    log.setLevel(LogLevel::WARN);
    EXPECT_EQ(&ITimingExts::ifLogLevel(timing, LogLevel::INFO, log), &TimingNoOp::instance());
    EXPECT_EQ(&ITimingExts::ifLogLevel(timing, LogLevel::WARN, log), &timing);
}

TEST(Timing, TheTextGivesAveragesAndShares) {
    // Twelve milliseconds over 4 iterations average 3ms, and the child's 3ms are 3 / 12 = 25% of
    // the whole.
    const TimingData data{"a", DateTime(), DateTime().addMilliseconds(12), 4, {{"b", Duration(3)}}};
    EXPECT_EQ(data.ToString(), "TimingData[a, 12ms, iters=4, avg iter=3ms, iscopes=[\nb = 3ms (25.00%)\n]]");
}

TEST_F(Clocks, APauseDoesNotSpoilTheFrameRate) {
    Time::setTimeScale(0);
    step();
    const auto fps = FPS::fps();
    step(10, 0.125f);
    EXPECT_EQ(fps.value(), -1);
    Time::setTimeScale(1);
    // Frames of 0.125s give 1 / 0.125 = 8, with no trace of the ten paused ones.
    step(5, 0.125f);
    EXPECT_EQ(fps.value(), 8);
}

TEST_F(Clocks, ActiveMultipliersMakeTheTimeScale) {
    const auto first = TimeScaleMultiplier::a(0.5f), second = TimeScaleMultiplier::a(0.5f);
    EXPECT_EQ(Time::timeScale(), 0.25f);
    first->setActive(false);
    first->setMultiplier(9);
    EXPECT_EQ(Time::timeScale(), 0.5f);
    second->setActive(true);
    EXPECT_EQ(Time::timeScale(), 0.5f) << "an active one counts once";
    // A direct write stands until an active multiplier changes: disposing second leaves an empty
    // product, which is 1.
    Time::setTimeScale(0.3f);
    first->setMultiplier(7);
    EXPECT_EQ(Time::timeScale(), 0.3f) << "an inactive one changes nothing";
    second->Dispose();
    EXPECT_EQ(Time::timeScale(), 1);

    const ToggleableMultiplier::Manager manager;
    // This manager keeps a product of its own, so the global time scale stays at 1.
    tracker.track(manager.createMultiplier(0.5f));
    EXPECT_EQ(std::pair(manager.totalMultiplier().value(), Time::timeScale()), std::pair(0.5f, 1.f));
    tracker.Dispose();
    EXPECT_EQ(manager.totalMultiplier().value(), 1);
}

TEST(WithValue, PutsTheOldValueBack) {
    const auto cell = Ref<>::a(1);
    {
        const WithValue<int> scope(cell, 2);
        EXPECT_EQ(cell.value(), 2);
    }
    EXPECT_EQ(cell.value(), 1);
}

} // namespace
} // namespace vrk
