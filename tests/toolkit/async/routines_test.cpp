/*
 * Runs frame routines on a player loop that the tests move by hand, and compares what they did
 * with a literal transcript. A test starts its routines, calls tick for frames of 0.125 seconds,
 * then reads heard(), which returns the notes so far joined by spaces and empties them. A stamp is
 * a tag followed by the frame number, so "first2" tells both what ran and when. Routines take
 * their first step inside the starting call, which is how a transcript can begin with frame 0.
 */
#include <thread>

#include "platform/engine/content/resources.h"
#include "platform/engine/scene/lifecycle.h"
#include "platform/engine/system/application.h"
#include "support/allocations.h"
#include "toolkit/async/async_fixture.h"
#include "toolkit/async/async_operation.h"
#include "toolkit/async/delays.h"
#include "toolkit/async/object_disposable.h"
#include "toolkit/async/operation_futures.h"
#include "toolkit/async/waits.h"
#include "toolkit/log/kestrum_log.h"

namespace vrk {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

struct RoutinesTest : AsyncFixture {
    // The parameters are taken by value because the coroutine outlives the expression that creates
    // it; references to temporaries would dangle after the first suspension.
    Routine waitThenStamp(Wait wait, std::string tag) {
        co_yield wait;
        stamp(tag);
    }

    FrameRoutinePtr start(Wait wait, std::string tag) { return ASync::StartFrameRoutine(waitThenStamp(wait, tag)); }
};

TEST_F(RoutinesTest, TheFirstStepIsInsideTheCallAndTheRestInStartOrder) {
    ASync::AfterXFrames(2, stamping("two"));
    ASync::NextFrame(stamping("next"));
    // A negative count behaves like zero: the action runs inside the call, before the action of
    // "every" gets its first turn.
    ASync::AfterXFrames(-3, stamping("now"));
    // The action runs in frames 0, 1 and 2. Returning false in frame 2 ends the routine, so frames
    // 3 and 4 add nothing.
    const auto every = ASync::EveryFrame([&] {
        stamp("every");
        return Time::frameCount() < 2;
    });
    // By the time the finish callback runs, the handle already reports finished, hence "True" at
    // the end.
    every->onFinish([&] { note(toText(every->finished())); });
    // Late update follows the routines' step of the same frame, so "late1" comes after "every1",
    // and one event uses the subscription up.
    ASync::onLateUpdate().subscribeForOneEvent(tracker, stamping("late"));
    tick(4);
    EXPECT_EQ(heard(), "now0 every0 next1 every1 late1 two2 every2 True");
}

TEST_F(RoutinesTest, NestingCostsNoFrameAndAStopSparesAYieldedHandle) {
    // Three routines are nested here. When the innermost ends in frame 1, its parents resume in
    // that same frame, so all three stamps carry a 1.
    start(waitThenStamp(waitThenStamp(nextFrame, "inner"), "middle"), "outer");
    const auto child = ASync::AfterXFrames(3, stamping("child"));
    start(child, "waiter");
    // Both routines wait on the same child. Stopping this one leaves the child running for
    // "waiter", which resumes in frame 3 right after it.
    start(child, "stopped")->stop();
    ASync::StartFrameRoutine(ASync::afterThis(waitThenStamp(WaitForSeconds(0.25f), "first"), stamping("then")));
    tick(4);
    EXPECT_EQ(heard(), "inner1 middle1 outer1 first2 then2 child3 waiter3");
}

TEST_F(RoutinesTest, AStoppedRoutineFinishesWhenItsWaitIsOver) {
    // 0.5 seconds is four ticks. Disposal keeps "ran" from being stamped, but the wait still runs
    // out, and the finish callback comes in frame 4.
    const auto routine = start(WaitForSeconds(0.5f), "ran");
    routine->onFinish(stamping("finished"));
    routine->onFinish(stamping("removed"))->unsubscribe();
    tracker.track(routine);
    tracker.Dispose();
    tick(5);
    EXPECT_EQ(heard(), "finished4");
}

TEST_F(RoutinesTest, ARoutineThatStopsItselfDoesNotEnterWhatItYields) {
    // The handle comes by pointer because the first step runs before StartFrameRoutine has
    // returned and assigned it. Yielding a frame first makes it valid by the time it is
    // dereferenced.
    const auto stopThenYield = [](FrameRoutinePtr* handle, Routine inner) -> Routine {
        co_yield nextFrame;
        (*handle)->stop();
        // The routine is already stopped when it yields this, so the inner routine does not get
        // its first step and "nested" is not stamped.
        co_yield inner;
    };
    FrameRoutinePtr self;
    self = ASync::StartFrameRoutine(stopThenYield(&self, ASync::everyFrameEnumerator(stamping("nested"))));
    tick();
    EXPECT_TRUE(self->finished());
    EXPECT_EQ(heard(), "");
}

TEST_F(RoutinesTest, ARoutineThatThrowsOrLosesItsHostNeverFinishesAndReleasesItsCaptures) {
    const auto captured = std::make_shared<int>();
    const auto node = SceneNode::create();
    const auto throwing = ASync::NextFrame([captured] { fail("boom"); });
    const auto hosted = ASync::AfterXFrames(node, 2, [captured] { ADD_FAILURE(); });
    // The callback holds the handle it is registered on, a reference cycle. It has to be broken
    // when the host goes, or the use count below would stay above one.
    hosted->onFinish([captured, hosted] {});
    const auto suicidal = ASync::EveryFrame(node, [captured, node] {
        // Destroying the host from within its own routine also ends `hosted`, one frame before its
        // action would have been due. Returning true afterwards does not revive this routine.
        if (Time::frameCount() == 1) destroyImmediate(node);
        return true;
    });
    tick(3);
    EXPECT_FALSE(throwing->finished() || hosted->finished() || suicidal->finished());
    // One owner left means that the closures of the three routines have been released, although
    // the test still holds their handles.
    EXPECT_EQ(captured.use_count(), 1);
    EXPECT_THAT(takeErrors(), ElementsAre(HasSubstr("boom")));
    EXPECT_THROW(ASync::NextFrame(node, [] {}), NullReferenceException);
}

TEST_F(RoutinesTest, TheDefaultHostOutlivesScenesAndNothingRunsOutsidePlay) {
    SceneManager::define("scenes/next", [](Scene&) {});
    ASync::NextFrame(stamping("survived"));
    SceneManager::loadSceneNow("next");
    // The routine started while playing still runs after the flag is cleared. A new one does not
    // start: even zero frames, which would otherwise run inside the call, leave it unfinished.
    Application::flags().isPlaying = false;
    EXPECT_FALSE(ASync::AfterXFrames(0, stamping("never"))->finished());
    tick();
    EXPECT_EQ(heard(), "survived1");
}

TEST_F(RoutinesTest, AnAggregateFinishesWithItsLastMember) {
    // With no members there is nothing to wait for, so the aggregate is finished from the start.
    EXPECT_TRUE(FrameRoutineExts::aggregate({})->finished());
    const auto all = FrameRoutineExts::aggregate(
        {ASync::AfterXFrames(0, [] {}), start(nextFrame, "a"), start(WaitForSeconds(0.25f), "b")});
    // This callback runs while the aggregate does not yet report itself finished, so it stamps
    // "False2", unlike the callback of a single routine.
    all->onFinish([&] { stamp(toText(all->finished())); });
    tick();
    // Disposal in frame 1 stops "b" before its stamp, yet the aggregate finishes only in frame 2,
    // when that member's wait of two ticks is over.
    all->Dispose();
    EXPECT_FALSE(all->finished());
    tick();
    EXPECT_TRUE(all->finished());
    EXPECT_EQ(heard(), "a1 False2");
}

TEST_F(RoutinesTest, EveryXSecondsFollowsRealTimeAndNeverSpins) {
    // At scale zero the scaled clock stands still, so any progress must come from real time.
    Time::setTimeScale(0);
    // The first pass stamps frames 0, 2 and 4. The second starts in frame 4 with no interval and
    // stamps 4 to 8, once a frame instead of looping within one.
    for (const float seconds : {0.25f, 0.f}) {
        const auto routine = ASync::EveryXSeconds(seconds, [&] {
            stamp("");
            return true;
        });
        tick(4);
        routine->stop();
    }
    EXPECT_EQ(heard(), "0 2 4 4 5 6 7 8");
}

TEST_F(RoutinesTest, FixedStepDelaysCountTicksAndCanBeCancelled) {
    const auto node = SceneNode::create();
    // A delay this far below one fixed step counts as none and fires inside the call.
    ASync::WithDelayFixedUpdate(*node, 0.000001f, stamping("now"));
    const auto cancelFired = ASync::WithDelayFixedUpdate(*node, 0.04f, stamping("due"));
    // The returned function cancels the delay; calling it at once keeps "cancelled" out of the
    // transcript. Its twin above is due after 0.04 / 0.02 = 2 steps.
    ASync::WithDelayFixedUpdate(*node, 0.04f, stamping("cancelled"))();
    ASync::WithDelayFixedUpdate(*node, 0.02f, [] { fail("boom"); });
    step(4, 0.02f);
    // Cancelling a delay that has already fired has no effect.
    cancelFired();
    EXPECT_EQ(heard(), "now0 due2");
    EXPECT_EQ(takeErrors().size(), 1u);
    // Whether a delay fired, was cancelled or threw, the node must be back to a single component.
    EXPECT_EQ(node->components().size(), 1u);
}

TEST_F(RoutinesTest, ACancellableDelayEndsAfterItsDurationOnItsClockOrOnceItsTrackerIsDisposed) {
    Time::setTimeScale(0.5f);
    struct Case {
        Duration duration;
        TimeScale timeScale;
        /// The frame, counted from its start, after which its tracker is disposed.
        Option<int> disposedAfter;
        // The number of ticks until the routine is finished: the duration in frames of its clock,
        // plus one. At half speed two ticks of scaled time take four frames, so that case ends in
        // 5.
        int endsIn;
    };
    const Case cases[] = {
        {ticks(0), TimeScale::UnscaledTime, None, 1},    {ticks(2), TimeScale::UnscaledTime, None, 3},
        {ticks(2), TimeScale::Kestrum, None, 5},         {ticks(8), TimeScale::UnscaledTime, some(0), 1},
        {ticks(8), TimeScale::UnscaledTime, some(3), 4}, {ticks(8), TimeScale::Kestrum, some(2), 3},
    };
    const CallerData site{"cancellableDelay", "Assets/Vendor/VRKLib/core/Extensions/IEnumeratorExts", 0};
    for (const Case& c : cases) {
        const std::string name = toText(c.duration) + " " + toText(c.timeScale) + " " + toText(c.disposedAfter);
        DisposableTracker delayTracker;
        Routine delay = IEnumeratorExts::cancellableDelay(c.duration, delayTracker, c.timeScale);
        EXPECT_EQ(delayTracker.count(), 0) << name << ": registers in its first step, not at the call";
        const FrameRoutinePtr routine = ASync::StartFrameRoutine(std::move(delay));
        ASSERT_EQ(delayTracker.count(), 1) << name;
        EXPECT_EQ(delayTracker.trackedDisposables()[0].asString(), site.asString()) << name;
        int frame = 0;
        // The limit of 20 frames turns a delay that does not end into a failed expectation instead
        // of an endless loop.
        for (; frame < 20 && !routine->finished(); ++frame) {
            // Disposal comes before the tick, so a tracker disposed after 3 frames ends its delay
            // in the 4th.
            if (c.disposedAfter == some(frame)) delayTracker.Dispose();
            tick();
        }
        EXPECT_EQ(frame, c.endsIn) << name;
        EXPECT_EQ(delayTracker.count(), c.disposedAfter ? 0 : 1) << name << ": its action stays with the tracker";
    }
}

TEST_F(RoutinesTest, WithDelayWaitsScaledSecondsThenRunsItsRoutine) {
    Time::setTimeScale(0.5f);
    // 0.25 scaled seconds at half speed are four frames. The inner routine then waits one more,
    // and "outer" resumes in the same frame 5.
    start(IEnumeratorExts::withDelay(waitThenStamp(nextFrame, "inner"), 0.25f), "outer");
    tick(8);
    EXPECT_EQ(heard(), "inner5 outer5");
}

TEST_F(RoutinesTest, AnOperationsFutureIsPolledAsItIsMadeAndThenOnceAFrame) {
    // The fake operation is done already, so the poll made during the call completes the future
    // without a frame passing.
    EXPECT_EQ(ASyncOperationExts::toFuture(ASyncOperationFake::instance()).value(),
              some(ASyncOperationFake::instance()));
    const auto loading = std::make_shared<AsyncOperation>();
    const AsyncOperationPtr wrapped = ASyncOperationExts::wrap(loading);
    const auto engines = ASyncOperationExts::toFuture(loading);
    const auto ours = ASyncOperationExts::toFuture(wrapped);
    tick();
    // Completion falls between two polls, so neither future notices before the next tick. Each
    // then yields the very object it was made from, the engine's or the wrapper.
    loading->complete();
    EXPECT_FALSE(engines.isCompleted() || ours.isCompleted()) << "until the next frame";
    tick();
    EXPECT_EQ(engines.value(), some(loading));
    EXPECT_EQ(ours.value(), some(wrapped));
}

TEST_F(RoutinesTest, PostRenderActionsCountTheCamerasRenders) {
    auto& camera = SceneNode::create()->transform();
    // Registered first but due after two renders: the count decides the order, not the
    // registration.
    ASync::NextPostRender(camera, 2, [&] { note("second"); });
    ASync::NextPostRender(camera, [&] { note("first"); });
    // Render by render: the first after one, the second after two, then nothing.
    for (const char* expected : {"first", "second", ""}) {
        Lifecycle::postRender(camera.node());
        EXPECT_EQ(heard(), expected);
    }
}

TEST_F(RoutinesTest, ACollectionIsSpreadOverPauses) {
    // Two pauses split the four characters into a, bc and d. Zero still gives one pause, after the
    // first character: a3, then b4 c4 d4.
    for (const int n : {2, 0}) {
        ASync::StartFrameRoutine(
            ASync::overNYieldInstructions(std::string("abcd"), n, [&](char c, int) { stamp({c}); }));
        tick(3);
    }
    EXPECT_EQ(heard(), "a0 b1 c1 d2 a3 b4 c4 d4");
}

TEST_F(RoutinesTest, WaitingAllocatesNothing) {
    ASync::EveryFrame([] { return true; });
    ASync::EveryXSeconds(0.25f, [] { return true; });
    start(frameRoutineWait(Future<int>::unfulfilled()), "");
    // These frames pass before the counter exists, so the cost of starting the routines is left
    // out. The ten measured ones span 1.25 seconds, long enough for the 0.25 second repeat to fire
    // again.
    tick(3);
    const support::AllocationCounter allocations;
    tick(10);
    EXPECT_EQ(allocations.count(), 0);
}

TEST_F(RoutinesTest, AJoinedOperationWaitsForEachInTurn) {
    const auto first = std::make_shared<AsyncOperation>(), second = std::make_shared<AsyncOperation>();
    const auto joined = IAsyncOperationExts::join(
        {std::make_shared<WrappedAsyncOperation>(first), std::make_shared<WrappedAsyncOperation>(second)});
    start(ASyncOperationFake::instance()->yieldInstruction(), "fake");
    start(joined->yieldInstruction(), "joined");
    joined->setPriority(2);
    first->setProgress(0.5f);
    // The second member finishes first, but the join is not done until the first one is too.
    // Progress is the mean, (0.5 + 1) / 2 = 0.75.
    second->complete();
    tick();
    EXPECT_EQ(joined->progress(), 0.75f);
    EXPECT_EQ(second->priority, 2);
    EXPECT_FALSE(joined->isDone());
    first->complete();
    tick();
    // Waiting on a join that is already done takes no frame, hence "again2" in the frame of the
    // call.
    start(joined->yieldInstruction(), "again");
    EXPECT_EQ(heard(), "fake0 joined2 again2");
    // An empty join has no progress to average and reports NaN, not 0 or 1.
    EXPECT_TRUE(std::isnan(IAsyncOperationExts::join({})->progress()));

    // A request that is done counts whole, whatever figure the engine gives it; the priority is the first one's.
    const auto request = std::make_shared<ResourceRequest>();
    const auto loading = std::make_shared<AsyncOperation>();
    request->complete();
    request->setProgress(0.2f);
    request->priority = 3;
    loading->setProgress(0.5f);
    const auto both = IAsyncOperationExts::join(
        {std::make_shared<WrappedResourceRequest>(request), std::make_shared<WrappedAsyncOperation>(loading)});
    // (1 + 0.5) / 2; taking the request's own 0.2 would give 0.35.
    EXPECT_EQ(both->progress(), 0.75f);
    EXPECT_EQ(both->priority(), 3);
}

TEST_F(RoutinesTest, TheRuntimeLogsToTheEngineAndDrainsOtherThreadsWorkEachFrame) {
    const auto node = SceneNode::create("Lamp");
    Log::d().warn("hi", logContext(node));
    EXPECT_THAT(takeWarnings(), ElementsAre(testing::ContainsRegex(R"(^\[VRKLog\]\[.*\|WARN\]> hi \(ctx=Lamp)")));
    EXPECT_THROW(Log::d().log(static_cast<LogLevel>(7), "x"), ArgumentOutOfRangeException);

    // Joining here guarantees that the action is queued before the tick. It runs in frame 1 on the
    // thread that ticks, so the transcript is not written from two threads.
    std::jthread([&] { ASync::OnMainThread(stamping("worker")); }).join();
    ASync::onAppQuit().subscribe(tracker, stamping("quit"));
    asDisposable(node)->Dispose();
    tick();
    Application::notifyQuit();
    EXPECT_EQ(heard(), "worker1 quit1");
    EXPECT_FALSE(node.exists());
}

} // namespace
} // namespace vrk
