/*
 * Checks delays, repeats, timed futures, retries and stream operators against the clocks they run
 * on. Time moves only through tick and step, so each result can be pinned to a frame, and a frame
 * of 0.125 seconds makes ticks(2) equal 250 milliseconds. Future results are written as
 * value@frame by stampWhenDone. Operator tests go through run, which pushes numbers into the
 * shared subject `events` at chosen frames and returns the transcript.
 */
#include "platform/engine/system/application.h"
#include "reactive/streams/subject.h"
#include "toolkit/async/advert_paused_clock.h"
#include "toolkit/async/async_fixture.h"
#include "toolkit/async/frame_observables.h"
#include "toolkit/async/retry.h"
#include "toolkit/async/timed_futures.h"
#include "toolkit/async/timing_ops.h"
#include "toolkit/async/waits.h"

namespace vrk {
namespace {

struct TimeTest : AsyncFixture {
    // A future that is already complete is stamped inside this call, with the current frame.
    template <class A>
    void stampWhenDone(const Future<A>& future) {
        future.onComplete([this](const A& value) { stamp(toText(value) + "@"); });
    }

    /// Follows `stream` while the number of each of `frames` is pushed in that frame.
    template <class A>
    std::string run(const Observable<A>& stream, std::initializer_list<int> frames) {
        const auto subscription = stream.subscribe(tracker, [this](const A& event) { stamp(toText(event) + "@"); });
        for (const int frame : frames) {
            // Frames are absolute and must not decrease. A repeated number ticks zero times, so
            // {0, 0, 3} pushes two events in the same frame.
            tick(frame - Time::frameCount());
            events.push(frame);
        }
        // Eight more frames let delayed output arrive before the stream is unsubscribed; the
        // longest wait pushed through here is three.
        tick(8);
        subscription->unsubscribe();
        return heard();
    }

    static std::string windowText(const EventWindow<ObservableOps::Stamped<int>>& window) {
        std::string text;
        for (const auto& event : *window) text += toText(event._1) + ';';
        return text;
    }

    // The interval is copied into the coroutine, so the loop can keep walking it across frames
    // after the caller's object is gone.
    Routine walk(FrameRoutineInterval interval) {
        for (const Percentage progress : interval) {
            note(toText(progress.value()));
            co_yield nextFrame;
        }
    }

    Subject<int> events;
};

TEST_F(TimeTest, ADelayFollowsItsClock) {
    // At half speed 0.25 scaled seconds take four frames, while two unscaled ticks take two.
    Time::setTimeScale(0.5f);
    ASync::WithDelay(0.25f, stamping("scaled"));
    ASync::WithDelay(ticks(2), stamping("unscaled"), {}, TimeScale::UnscaledTime);
    TimeContext::fixedTime()->after(Duration(20), [&] { note("fixed" + toText(Time::deltaTime())); });
    // With no duration the play mode clock still waits for the next frame, whereas the real time
    // clock fires inside the call.
    TimeContext::playMode()->after(Duration::zero, stamping("soon"));
    TimeContext::realTime()->after(Duration::zero, stamping("now"));
    const auto node = SceneNode::create();
    TimeContext::playMode()->withBehaviour(node)->after(ticks(1), stamping("hosted"));
    // The delay hosted on this node dies with it, so "hosted" is not stamped.
    destroy(node);
    // Given no clock, a future's delay takes the scaled game time.
    Futures::delay(ticks(2)).onComplete(stamping("future"));
    tick(5);
    EXPECT_EQ(heard(), "now0 fixed0.02 soon1 unscaled2 scaled4 future4");
    EXPECT_FLOAT_EQ(TimeScaleExts::delta(TimeScale::UnscaledTime), TimeScaleExts::delta(TimeScale::Realtime));
    EXPECT_FLOAT_EQ(TimeScaleExts::delta(TimeScale::Kestrum) * 2, TimeScaleExts::delta(TimeScale::UnscaledTime));
    EXPECT_THROW(TimeScaleExts::now(static_cast<TimeScale>(4)), ArgumentOutOfRangeException);
}

TEST_F(TimeTest, ARepeatEndsWhenItsActionSaysSoOrDisposesIt) {
    const auto refusing = TimeContext::playMode()->every(ticks(2), [&] {
        stamp("a");
        // False in frame 4 ends the repeat by itself, and the finish callback runs in the same
        // frame.
        return Time::frameCount() < 4;
    });
    refusing->onFinish(stamping("done"));
    // Declared ahead of its assignment because the action captures it by reference. That works
    // since the first call comes three frames later, when the handle is set.
    FrameRoutinePtr disposing;
    disposing = TimeContext::realTime()->every(ticks(3), [&] {
        stamp("b");
        disposing->Dispose();
    });
    TimeContext::realTime()->every(ticks(1), stamping("never"))->Dispose();
    tick(10);
    // Disposing a repeat that has already finished does not run its finish callback again.
    refusing->Dispose();
    EXPECT_EQ(heard(), "a2 b3 a4 done4");
}

TEST_F(TimeTest, ARepeatWithNoDurationRunsOnceAFrame) {
    // Zero does not fire inside the call here: the first run is in frame 1, then one follows per
    // frame.
    tracker.track(TimeContext::realTime()->every(Duration::zero, stamping("")));
    tick(3);
    EXPECT_EQ(heard(), "1 2 3");
}

TEST_F(TimeTest, TheAdvertClockStandsStillThroughOverlappingPauses) {
    const auto clock = RealTimeButPauseWhenAdIsShowing::instance();
    TimeContext::realTimeButPauseWhenAdIsShowing()->after(ticks(4), stamping("due"));
    tick(2);
    // The two pauses overlap: the second begins before the first ends, so the clock rests for 1 +
    // 2 = 3 frames. The delay of 4 ticks is therefore due in frame 7.
    Application::setPaused(true);
    tick();
    clock->setPaused(true);
    Application::setPaused(false);
    tick(2);
    EXPECT_EQ(clock->passedSinceStartup(), ticks(2));
    clock->setPaused(false);
    tick(3);
    EXPECT_EQ(heard(), "due7");
}

TEST_F(TimeTest, AnIntervalIsWalkedAsProgress) {
    const auto walked = [&](const FrameRoutineInterval& interval) {
        ASync::StartFrameRoutine(walk(interval));
        step(5, 0.5f);
        return heard();
    };
    // Frames of 500 ms give 500 / 800 = 0.625, and a closing 1 is added once the time is over.
    EXPECT_EQ(walked(FrameRoutineInterval(Duration(800))), "0 0.625 1");
    // With false as the last argument no closing 1 is added: 500 / 625 = 0.8 is the last value. A
    // duration that a frame hits exactly, as below, still shows 1.
    EXPECT_THAT(walked(FrameRoutineInterval(Duration(625), TimeScale::Realtime, false)), "0 0.8");
    EXPECT_EQ(walked(FrameRoutineInterval(Duration(1000), TimeScale::Realtime, false)), "0 0.5 1");
    EXPECT_EQ(walked(FrameRoutineInterval(Duration::zero)), "0");
}

TEST_F(TimeTest, ARoutineWaitsForAFutureUntilItsDeadline) {
    const auto waitFor = [](Wait wait) -> Routine { co_yield wait; };
    // The future completes in frame 4. A deadline of 2 ticks releases its routine earlier, and one
    // of 6 ticks does not hold its routine back.
    const auto late = Futures::delayFrames(4);
    Futures::fromFrameRoutine(waitFor(frameRoutineWait(late))).onComplete(stamping("value"));
    Futures::fromFrameRoutine(waitFor(frameRoutineWait(late, ticks(2)))).onComplete(stamping("deadline"));
    Futures::fromFrameRoutine(waitFor(frameRoutineWait(late, ticks(6)))).onComplete(stamping("early"));
    // An empty routine is over at once, so its future completes inside the call.
    Futures::fromFrameRoutine(Routine()).onComplete(stamping("empty"));
    tick(7);
    EXPECT_EQ(heard(), "empty0 deadline2 value4 early4");
}

TEST_F(TimeTest, TimedFutures) {
    const auto completeNextFrame = [](Promise<int> promise) -> Routine {
        co_yield nextFrame;
        promise.complete(9);
    };
    stampWhenDone(Futures::delayFrames(0, "now"));
    stampWhenDone(ASync::StartFrameRoutine<int>(completeNextFrame));
    // The frame number 2 plus the 250 ms measured gives 252.
    stampWhenDone(Futures::timed(Futures::delay(ticks(2), [] {
                      return Time::frameCount();
                  })).map([](const auto& timed) { return timed._1 + timed._2.millis(); }));
    stampWhenDone(Futures::fromBusyLoop([] { return Time::frameCount() == 3; }));
    // The first poll in frame 0 yields nothing. The next comes 0.5 seconds later, in frame 4,
    // which is why the result is not 1.
    stampWhenDone(Futures::fromBusyLoop([] { return some(Time::frameCount()).filter(Time::frameCount() > 0); },
                                        WaitForSeconds(0.5f)));
    tick(5);
    EXPECT_EQ(heard(), "now@0 9@1 252@2 ()@3 4@4");
}

TEST_F(TimeTest, ATimeOutRacesTheSourceWhichWinsTies) {
    const auto onTimeout = [&] {
        note("asked");
        return "late";
    };
    // The source is already complete and the timeout is zero. The source wins and the handler is
    // not asked.
    stampWhenDone(Futures::timeout(Future<>::successful(1), Duration::zero, onTimeout, TimeContext::realTime()));
    stampWhenDone(Futures::timeout(Futures::delayFrames(1, 2), ticks(2), onTimeout));
    stampWhenDone(Futures::timeout(Futures::delayFrames(3, 3), ticks(2), onTimeout));
    // Without a handler the left side carries the duration that ran out.
    const auto never = Futures::timeout(Future<int>::unfulfilled(), ticks(1));
    tick(4);
    EXPECT_EQ(heard(), "Right(1)@0 Right(2)@1 asked Left(late)@2");
    EXPECT_EQ(never.value().get().leftOrThrow(), ticks(1));
}

TEST_F(TimeTest, ARetryGivesUpWithTheLastFailure) {
    const auto attempt = [&](const auto& retry) {
        stamp("try");
        retry->failure([] { return Time::frameCount(); });
    };
    // Two retries follow the first try, 0.25 seconds or two frames apart, making tries in frames
    // 0, 2 and 4. The handler gets the failure of the last one.
    Retry<int>::a(2, 0.25f, attempt, [&](int frame) { note("failed" + toText(frame)); })->start();
    tick(8);
    EXPECT_EQ(heard(), "try0 try2 try4 failed4");
}

TEST_F(TimeTest, FrameStreamsRunWhileConnected) {
    FrameObservables::everyFrame().subscribe(tracker, stamping("a"));
    // The first subscriber gets frame 0 at once; the second joins a stream that is already running
    // and starts with frame 1.
    FrameObservables::everyFrame().subscribe(tracker, stamping("b"));
    tick();
    tracker.Dispose();
    FrameObservables::interval(ticks(2)).subscribe(tracker, stamping("i"));
    // The second argument delays the start by one tick: this one fires in frames 2 and 4, the
    // undelayed one in 1 and 3.
    FrameObservables::interval(ticks(2), ticks(1)).subscribe(tracker, stamping("d"));
    tick(3);
    tracker.Dispose();
    tick(3);
    EXPECT_EQ(heard(), "a0 a1 b1 i1 d2 i3 d4");
}

TEST_F(TimeTest, Delayed) { EXPECT_EQ(run(ObservableOps::delayed(events, ticks(2)), {0, 1}), "0@2 1@3"); }

TEST_F(TimeTest, LastWithinTimeout) {
    // Every event restarts the wait of three frames, so 0 and 1 are replaced and 2 comes out in
    // frame 5.
    EXPECT_EQ(run(ObservableOps::lastWithinTimeout(events, ticks(3)), {0, 1, 2, 6}), "2@5 6@9");
}

// Event 3 falls within four frames of 0 and is dropped. Event 4 is exactly four frames later and
// passes, which in turn shuts out 6.
TEST_F(TimeTest, OnceEvery) { EXPECT_EQ(run(ObservableOps::onceEvery(events, ticks(4)), {0, 3, 4, 6}), "0@0 4@4"); }

TEST_F(TimeTest, OncePerFrame) {
    EXPECT_EQ(run(ObservableOps::oncePerFrame(events), {0, 0, 3}), "0@1 3@4");
    ObservableOps::oncePerFrame(events).subscribe(tracker, [this](int event) { note(toText(event)); });
    events.push(7);
    events.push(8);
    tick(2);
    EXPECT_EQ(heard(), "8") << "the latest event of the frame";
}

TEST_F(TimeTest, TimeBuffer) {
    // Frame 10 still includes the event exactly ten frames old, and frame 12 has let it go. In
    // frame 13 the oldest event left is 5, eight frames back, and nothing comes out.
    EXPECT_EQ(run(ObservableOps::timeBuffer(events, ticks(10)).map(&windowText), {0, 5, 10, 12, 13}),
              "0;5;10;@10 5;10;12;@12");
}

TEST_F(TimeTest, WithinTimeframe) {
    // Three events spanning exactly ten frames count, as 0 to 10 do. The last three at frame 21
    // span eleven, from 10 to 21, and give nothing.
    EXPECT_EQ(run(ObservableOps::withinTimeframe(events, 3, ticks(10)).map(&windowText), {0, 5, 10, 12, 21}),
              "0;5;10;@10 5;10;12;@12");
}

TEST_F(TimeTest, WithinTimeframeTakesOneEventAtLeast) {
    EXPECT_EQ(run(ObservableOps::withinTimeframe(events, 1, ticks(0)).map(&windowText), {0, 5}), "0;@0 5;@5");
    // A count of zero is refused when the operator is built, before anyone subscribes.
    EXPECT_THROW((void)ObservableOps::withinTimeframe(events, 0, ticks(10)), ArgumentOutOfRangeException);
}

} // namespace
} // namespace vrk
