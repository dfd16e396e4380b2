/*
 * Checks three ways of tying clean-up to an owner: a tracker that disposes its entries in order, a
 * resource that is released with its last use, and a set of active instances whose changes wait
 * until a walk over it has ended. Callbacks note what they do, so that the order of calls can be
 * compared as text.
 */
#include "core/data/duration.h"
#include "reactive/support/reactive_test.h"
#include "reactive/trackers/active_instance_tracker.h"
#include "reactive/trackers/usage_counted_disposable.h"

namespace vrk {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using TrackerTest = support::ReactiveTest;

TEST_F(TrackerTest, DisposesInOrderAndCanBeUsedAgain) {
    tracker.track([&] { note("a"); });
    tracker.track([&] { tracker.Dispose(); });
    tracker.track([&] { note("b"); });
    // Must stay directly below the track call whose line it expects.
    EXPECT_EQ(tracker.trackedDisposables()[2].caller.callerLineNumber, __LINE__ - 1);
    tracker.Dispose();
    EXPECT_EQ(tracker.count(), 0);
    tracker.track([&] { note("c"); });
    tracker.Dispose();
    EXPECT_EQ(heard(), "a b c");
}

TEST_F(TrackerTest, AFailureOrAChangeStopsThePassButNotTheDestructor) {
    {
        DisposableTracker failing;
        failing.track([] { fail("boom"); });
        failing.track([&] { note("later"); });
        EXPECT_THROW(failing.Dispose(), Exception);
        // A pass that fails keeps both entries, even the one that threw. The destructor then logs
        // the failure and goes on to the next entry.
        EXPECT_EQ(failing.count(), 2);
        EXPECT_EQ(heard(), "");
    }
    EXPECT_EQ(heard(), "later");
    EXPECT_THAT(log.takeErrors(), ElementsAre(HasSubstr("boom")));

    tracker.track([&] { tracker.track([] {}); });
    EXPECT_THROW(tracker.Dispose(), InvalidOperationException);
}

TEST_F(TrackerTest, ADisposableMayDestroyTheTracker) {
    auto owned = std::make_unique<DisposableTracker>();
    owned->track([&] {
        // Destroying the tracker inside its own pass runs the entries that are left, so rest is
        // noted before reset returns and destroyed follows.
        owned.reset();
        note("destroyed");
    });
    owned->track([&] { note("rest"); });
    owned->Dispose();
    EXPECT_EQ(heard(), "rest destroyed");
}

TEST_F(TrackerTest, LogsItsCreatorAtDebugOnly) {
    DisposableTracker quiet;
    log.setLevel(LogLevel::DEBUG);
    DisposableTracker(CallerData{"m", "f", 3}).Dispose();
    EXPECT_THAT(log.lines(), ElementsAre(HasSubstr("> DisposableTracker Creating tracker at m @ f:3"),
                                         HasSubstr("> DisposableTracker Disposing tracker at m @ f:3")));
}

TEST_F(TrackerTest, ACountedResourceGoesWithItsLastUse) {
    const auto resource = UsageCountedDisposable<int>::a(7, [&](int value) { note(toText(value)); });
    auto first = resource->use(), second = resource->use();
    first.Dispose();
    // Disposing one use twice counts once, so second still holds the resource.
    first.Dispose();
    EXPECT_EQ(heard(), "");
    second.Dispose();
    EXPECT_EQ(heard(), "7");
    EXPECT_THAT([&] { (void)resource->use(); },
                testing::ThrowsMessage<IllegalStateException>("Can't use() a disposed resource '7'!"));
}

TEST_F(TrackerTest, ActiveInstancesChangeInCallOrderWhenTheOutermostWalkEnds) {
    ActiveInstanceTracker<int> instances;
    for (const int instance : {1, 2, 3, 3}) instances.onEnable(instance);
    instances.track(tracker, nullptr, [&](int instance) { note("-" + toText(instance)); });
    // Inside the walk onDisable calls its handler at once, but the set stays as it was: 2 and 3
    // are still visited and 4 is not. The nested walk applies nothing when it ends; the outermost
    // does, which gives 1 2 4. The repeated 3 was entered only once.
    instances.forEach([&](int instance) {
        note(toText(instance));
        if (instance != 1) return;
        instances.onDisable(2);
        instances.onEnable(2);
        instances.forEach([](int) {});
        instances.onDisable(3);
        instances.onEnable(4);
    });
    EXPECT_EQ(heard(), "1 -2 -3 2 3");
    EXPECT_THAT(instances.unsafeActive(), ElementsAre(1, 2, 4));
    ActiveInstanceTracker<Duration> durations;
    durations.onEnable(Duration(5));
    EXPECT_EQ(toText(durations), "1 instances of Duration");

    // The exception ends the walk after instance 1, whose removal is still applied: a later track
    // greets 2 and 4 but not 1.
    EXPECT_THROW(instances.forEach([&](int instance) {
        instances.onDisable(instance);
        fail("boom");
    }),
                 Exception);
    instances.track(tracker, [&](int instance) { note("+" + toText(instance)); });
    instances.onEnable(5);
    EXPECT_EQ(heard(), "-1 +2 +4 +5");
}

} // namespace
} // namespace vrk
