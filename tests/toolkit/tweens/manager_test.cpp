/*
 * Drives tween managers in two ways: by calling update() directly, which moves one manager by an
 * exact time, and by stepping frames, which lets the shared runner move those registered with it.
 * The fixture's tweens write their progress into one float, and start and end callbacks leave
 * short notes that heard() returns and empties, so each check covers what happened since the last
 * one. The direct tests cover loops, direction, leftover time and restarts. The stepped ones cover
 * the clocks and what happens when managers are started, stopped, dropped or fail while a pass is
 * running.
 */
#include <gmock/gmock.h>

#include "platform/engine/scene/scene.h"
#include "toolkit/support/toolkit_test.h"
#include "toolkit/tweens/tween.h"
#include "toolkit/tweens/tween_runner.h"

namespace vrk {
namespace {

class Managers : public ToolkitTest {
protected:
    /// A timeline that writes a linear 0..`length` into `value`.
    ITweenTimelinePtr timeline(float length) {
        // The tween runs from 0 to length in length seconds on a linear curve, so value reads as
        // the seconds passed on the timeline. The setter captures the fixture, which therefore has
        // to outlive the timeline.
        auto tweener = std::make_shared<Tweener<float, Unit>>(
            TweenOps::tween(TweenOps::float_, 0.f, length, false, Eases::linear, length), Unit(),
            [this](const float& v, const Unit&, bool) { value = v; });
        return TweenTimeline::single(tweener);
    }
    TweenManagerPtr manager(float length, TweenManager::Loop loop, TweenTime time = TweenTime::OnUpdate) {
        auto made = TweenManagerExts::managed(timeline(length), loop, time);
        // The arrow in a note gives the direction at the moment of the event, so a yoyo that
        // starts forwards and finishes backwards reads "start> end<".
        made->addOnStartCallback([this](TweenCallback::Event e) { note(e.playingForwards ? "start>" : "start<"); });
        made->addOnEndCallback([this](TweenCallback::Event e) { note(e.playingForwards ? "end>" : "end<"); });
        return made;
    }
    static bool playing(const TweenManagerPtr& manager) {
        // The runner keeps a set for each TweenTime, so the search has to use the manager's own.
        // This goes through instance(), which is why the test about having no runner asks
        // hasActiveInstance() instead.
        const auto& current = TweenManagerRunner::instance().lookupSet(manager->time).current();
        return std::find(current.begin(), current.end(), manager) != current.end();
    }

    // Starts at -1, outside the range of the fixture's tweens, so a value that was never written
    // can be told from a tween standing at 0.
    float value = -1;
};

TEST_F(Managers, ASinglePassReportsItsStartAndEndAndStops) {
    const auto once = manager(1, TweenManager::Loop::single());
    once->play();
    once->update(0.4f);
    EXPECT_EQ(heard(), "start>");
    once->update(0.4f);
    // The three updates add up to 1.2 s on a 1 s timeline; the surplus must not push the value
    // past 1.
    once->update(0.4f);
    EXPECT_EQ(heard(), "end>");
    EXPECT_FALSE(playing(once));
    EXPECT_EQ(value, 1);
}

TEST_F(Managers, LoopsRepeatOrTurnAndReportTheEndAfterTheLastPass) {
    const auto thrice = manager(1, TweenManager::Loop::times(3));
    thrice->play();
    for (int i = 0; i < 6; ++i) thrice->update(0.5f);
    EXPECT_EQ(heard(), "start> end>");
    // Iterations count from 0, and the number stays on the last pass once the loop has ended.
    EXPECT_EQ(thrice->currentIteration, 2u);

    const auto yoyo = manager(1, TweenManager::Loop::singleYoYo());
    yoyo->play();
    // One yoyo is a pass forth and a pass back, so the 1 s timeline takes 2 s and ends at 0.
    for (int i = 0; i < 4; ++i) yoyo->update(0.5f);
    EXPECT_EQ(heard(), "start> end<");
    EXPECT_EQ(value, 0);
}

TEST_F(Managers, TimeLeftOverAtTheEndGoesIntoTheNextPass) {
    const auto scaled = manager(1, TweenManager::Loop::forever());
    scaled->timescale = 2;
    scaled->play(0.9f);
    scaled->update(0.1f);
    // At double speed the 0.1 s step counts as 0.2 s: half of it finishes the first pass and the
    // other half opens the second.
    EXPECT_FLOAT_EQ(scaled->timeline->timePassed(), 0.1f);
    EXPECT_EQ(scaled->currentIteration, 1u);

    const auto yoyo = manager(1, TweenManager::Loop::foreverYoYo());
    yoyo->play(0.9f);
    yoyo->update(0.3f);
    // From 0.9, a step of 0.3 overshoots the end by 0.2, and the turned pass spends that going
    // back from 1 to 0.8.
    EXPECT_FLOAT_EQ(yoyo->timeline->timePassed(), 0.8f);
    EXPECT_FALSE(yoyo->forwards);
}

TEST_F(Managers, ARelativeTweenAddsItsChangeOnEveryPassOfALoop) {
    float total = 0;
    const auto tweener = std::make_shared<Tweener<float, Unit>>(
        TweenOps::tween(TweenOps::float_, 0.f, 10.f, true, Eases::linear, 1), Unit(),
        [&](const float& change, const Unit&, bool) { total += change; });
    const auto thrice = TweenManagerExts::managed(tweener, TweenManager::Loop::times(3));
    thrice->play();
    for (const float expected : {5.f, 10.f, 15.f, 20.f, 25.f, 30.f}) {
        thrice->update(0.5f);
        EXPECT_FLOAT_EQ(total, expected) << "the jump back to the start of each pass undoes nothing";
    }
}

TEST_F(Managers, PlayOrRewindAfterTheEndStartsAllPassesAfresh) {
    const std::pair<const char*, void (*)(TweenManager&)> restarts[] = {
        {"play", [](TweenManager& m) { m.play(); }},
        {"rewind and resume", [](TweenManager& m) { m.rewind().resume(); }},
    };
    // Both ways have to reset the pass count as well as the time. With a count left on the last
    // pass, the end would already be reported after two updates, and the check after three would
    // see it.
    for (const auto& [how, restart] : restarts) {
        const auto twice = manager(1, TweenManager::Loop::times(2));
        twice->play();
        for (int i = 0; i < 4; ++i) twice->update(0.5f);
        EXPECT_EQ(heard(), "start> end>") << how;
        restart(*twice);
        for (int i = 0; i < 3; ++i) twice->update(0.5f);
        EXPECT_EQ(heard(), "start>") << how << ": started again, the second pass is under way";
        twice->update(0.5f);
        EXPECT_EQ(heard(), "end>") << how;
    }
}

TEST_F(Managers, PlayingFromATimeGoesForwardsFromThere) {
    const auto back = manager(1, TweenManager::Loop::single());
    // Played backwards, the timeline begins at its end, so half a second leads from 1 down to 0.5.
    back->play(false);
    back->update(0.5f);
    EXPECT_FLOAT_EQ(value, 0.5f);
    back->play(0.25f);
    EXPECT_TRUE(back->forwards);
    back->update(0.25f);
    EXPECT_FLOAT_EQ(value, 0.5f);
    // The value was 0.5 before the replay too, so the previous check alone could not show that
    // anything was written; reaching 0.75 does.
    back->update(0.25f);
    EXPECT_FLOAT_EQ(value, 0.75f);
    heard();
}

TEST_F(Managers, AnElementManagedWithADelayWaitsForIt) {
    const auto late = TweenManagerExts::managed(timeline(1), TweenTime::OnUpdate, 0.5f);
    // The delay becomes part of the timeline: 0.5 s of waiting plus 1 s of tween. After 0.75 s in
    // all, the tween is 0.25 s in.
    EXPECT_FLOAT_EQ(late->timeline->duration(), 1.5f);
    late->play();
    late->update(0.25f);
    EXPECT_FLOAT_EQ(value, -1) << "not yet begun";
    late->update(0.5f);
    EXPECT_FLOAT_EQ(value, 0.25f);
}

TEST_F(Managers, AnEndlessLoopOverNothingMakesOnePassAStep) {
    // A timeline with no length uses up no time, so carrying the leftover into the next pass would
    // repeat without end inside a single update.
    const auto empty = TweenManagerExts::managed(TweenTimeline::builder().build(), TweenManager::Loop::forever());
    empty->play();
    empty->update(0.1f);
    EXPECT_EQ(empty->currentIteration, 1u);
    empty->update(0.1f);
    EXPECT_EQ(empty->currentIteration, 2u);
}

TEST_F(Managers, TheRunnerAdvancesEachStageByItsClock) {
    const auto scaled = manager(10, TweenManager::Loop::single());
    const auto unscaled = manager(10, TweenManager::Loop::single(), TweenTime::OnUpdateUnscaled);
    const auto lateScaled = manager(10, TweenManager::Loop::single(), TweenTime::OnLateUpdate);
    const auto lateUnscaled = manager(10, TweenManager::Loop::single(), TweenTime::OnLateUpdateUnscaled);
    const auto fixed = manager(10, TweenManager::Loop::single(), TweenTime::OnFixedUpdate);
    for (const auto& each : {scaled, unscaled, lateScaled, lateUnscaled, fixed}) each->play();
    Time::setTimeScale(0.5f);
    // One frame of 0.1 s at half speed is 0.05 s of scaled time, which holds two whole fixed
    // steps; the unscaled stages still see 0.1 s.
    step(1, 0.1f);
    EXPECT_FLOAT_EQ(scaled->timeline->timePassed(), 0.05f);
    EXPECT_FLOAT_EQ(unscaled->timeline->timePassed(), 0.1f);
    EXPECT_FLOAT_EQ(lateScaled->timeline->timePassed(), 0.05f);
    EXPECT_FLOAT_EQ(lateUnscaled->timeline->timePassed(), 0.1f);
    EXPECT_FLOAT_EQ(fixed->timeline->timePassed(), 0.04f) << "two fixed steps of 0.02 s";
    EXPECT_EQ(TweenManagerRunner::instance().node().name(), "TweenManagerRunner");
    EXPECT_EQ(TweenManagerRunner::instance().node().scene().id(), SceneManager::persistentScene().id());
}

TEST_F(Managers, AManagerStartedDuringAPassShowsItsStateAtOnceAndMovesFromTheNext) {
    for (const auto time :
         {TweenTime::OnUpdate, TweenTime::OnUpdateUnscaled, TweenTime::OnLateUpdate, TweenTime::OnLateUpdateUnscaled}) {
        const auto late = manager(1, TweenManager::Loop::single(), time);
        // The preset position tells the two steps apart: the first has to show 0.5 without moving,
        // the second has to arrive at 0.52. The callback uses resume() because play() would start
        // again from the beginning.
        late->timeline->setTimePassed(0.5f, false);
        value = -1;
        const auto first = TweenManagerExts::managed(
            Tween<>::callback([late](TweenCallback::Event) { late->resume(); }), TweenManager::Loop::single(), time);
        // Placed at 0.01 s, the callback falls inside the first step of 0.02 s, so the late
        // manager is started while its own stage is being run. Just the timeline of first is used;
        // first itself is not played.
        auto starter = TweenManagerExts::managed(TweenTimeline::builder().insert(0.01f, first->timeline).build(),
                                                 TweenManager::Loop::single(), time);
        starter->play();
        step(1, 0.02f);
        EXPECT_FLOAT_EQ(value, 0.5f) << "its state is set in its own stage " << static_cast<int>(time);
        EXPECT_FLOAT_EQ(late->timeline->timePassed(), 0.5f);
        step(1, 0.02f);
        EXPECT_FLOAT_EQ(late->timeline->timePassed(), 0.52f);
        // The stages share value, so a manager left running would go on writing into it during the
        // next round.
        late->stop();
    }
}

TEST_F(Managers, StopAndPlayWithinAPass) {
    // Stopped by its own end and played again from the end callback: it keeps running.
    const auto again = manager(0.1f, TweenManager::Loop::single());
    // The end callback runs while the manager is finishing, so its play() has to win over the stop
    // that comes with the end.
    again->addOnEndCallback([&](TweenCallback::Event) { again->play(); });
    again->play();
    step(1, 0.2f);
    EXPECT_TRUE(playing(again));

    // Stopped and played, or played and stopped, by another manager in the same pass.
    const struct {
        const char* what;
        bool playingBefore, stopFirst, playingAfter;
    } cases[] = {
        {"stopped and played while it was not playing: it starts", false, true, true},
        {"played and stopped while playing: it stays playing, as end callbacks rely on", true, false, true},
        {"played and stopped while not playing: it does not start", false, false, false},
    };
    for (const auto& [what, playingBefore, stopFirst, playingAfter] : cases) {
        // Five seconds is far longer than the 0.1 s step, so the target cannot drop out by
        // reaching its own end.
        const auto target = manager(5, TweenManager::Loop::single());
        if (playingBefore) target->play();
        // Each case makes one play() and one stop(), in the order set by stopFirst. With stop()
        // last, the target keeps the state it had before the pass.
        const auto driver = TweenManagerExts::managed(Tween<>::callback([target, stopFirst](TweenCallback::Event) {
            if (stopFirst) target->stop();
            target->play();
            if (!stopFirst) target->stop();
        }));
        driver->play();
        step(1, 0.1f);
        EXPECT_EQ(playing(target), playingAfter) << what;
    }
    heard();
}

TEST_F(Managers, AManagerPlayedInAPassThatFailsMovesFromTheNext) {
    const auto later = manager(1, TweenManager::Loop::single());
    bool failed = false;
    const auto failing = TweenManagerExts::managed(Tween<>::callback([&](TweenCallback::Event) {
        later->play();
        // The flag is set before the throw, so if the callback runs again it plays the other
        // manager without raising a second error.
        if (!std::exchange(failed, true)) throw Exception("broken");
    }));
    failing->play();
    step(1, 0.1f);
    EXPECT_THAT(takeErrors(), testing::ElementsAre(testing::HasSubstr("broken")));
    EXPECT_TRUE(playing(later));
    step(1, 0.1f);
    // It stands at 0.1 and not 0.2, so the failed pass registered the manager but gave it no time.
    EXPECT_FLOAT_EQ(later->timeline->timePassed(), 0.1f);
    heard();
}

TEST_F(Managers, AManagerStoppedIdleAndDroppedDuringAPassIsNotTouchedAtItsEnd) {
    // The sanitizers catch a pass that reads the dropped manager when it settles.
    int made = 0;
    const auto driver = TweenManagerExts::managed(Tween<>::callback([&](TweenCallback::Event) {
        // This manager lives just as long as the callback. Its stop() without an earlier play()
        // must leave nothing behind in the running pass that refers to it.
        const auto passing = TweenManagerExts::managed(TweenTimeline::builder().build());
        passing->stop();
        ++made;
    }));
    driver->play();
    step(1, 0.1f);
    // Shows that the callback really ran; otherwise the test would pass without exercising
    // anything.
    EXPECT_EQ(made, 1);
    EXPECT_FALSE(playing(driver)) << "its own end still takes it out";
}

TEST_F(Managers, AManagerPlayedAgainOnARunnerThatReplacedADestroyedOneCanBeStopped) {
    const auto moving = manager(10, TweenManager::Loop::single());
    moving->play();
    // The manager was playing on the runner that goes away here, so the next play() has to
    // register it with the new one and not rely on its earlier state.
    destroy(&TweenManagerRunner::instance().node());
    moving->play();
    step(1, 0.1f);
    moving->stop();
    EXPECT_FALSE(playing(moving));
    const float stopped = moving->timeline->timePassed();
    step(1, 0.1f);
    // Absence from the set is not enough: another step has to leave the time exactly where it was.
    EXPECT_EQ(moving->timeline->timePassed(), stopped);
    heard();
}

TEST_F(Managers, ResumeGoesOnWhereItStoppedWithoutAnotherStart) {
    const auto paused = manager(1, TweenManager::Loop::single());
    paused->play();
    paused->update(0.25f);
    paused->stop();
    EXPECT_EQ(heard(), "start>");
    paused->resume();
    paused->update(0.25f);
    // Neither the stop nor the resume leaves a note, and the time goes on from 0.25 to 0.5.
    EXPECT_EQ(heard(), "");
    EXPECT_FLOAT_EQ(value, 0.5f);
    paused->update(1);
    EXPECT_EQ(heard(), "end>");
    paused->resume();
    paused->update(0.1f);
    EXPECT_EQ(heard(), "end>") << "resumed after its end, it reports the end again";
}

TEST_F(Managers, RewindsAndReversalMoveTheTimelineToTheStartOfTheDirection) {
    const auto rewound = manager(2, TweenManager::Loop::single());
    rewound->play();
    rewound->update(1);
    rewound->reverse().rewind();
    // The start of a backwards run is the full duration, so rewinding after the reversal goes to 2
    // and not to 0.
    EXPECT_EQ(rewound->timeline->timePassed(), 2);
    rewound->play(false);
    rewound->update(0.5f);
    // The second start is noted because play(false) begins a new run; half a second back from 2
    // then gives 1.5.
    EXPECT_EQ(heard(), "start> start<");
    EXPECT_FLOAT_EQ(value, 1.5f);
}

TEST_F(Managers, StoppingWithoutARunnerMakesNone) {
    const auto idle = manager(1, TweenManager::Loop::single());
    idle->stop();
    EXPECT_FALSE(TweenManagerRunner::hasActiveInstance());
    idle->Dispose();
    EXPECT_FALSE(TweenManagerRunner::hasActiveInstance());
    EXPECT_EQ(idle->tracker().trackedCount(), 0);
}

TEST_F(Managers, ContextsAndLoopTexts) {
    EXPECT_EQ(manager(1, TweenManager::Loop::single())->context, "no context");
    const auto canvas = SceneNode::create("Canvas");
    const auto button = SceneNode::create("Button", canvas);
    const TweenManager placed(timeline(1), TweenTime::OnUpdate, TweenManager::Loop::single(), button);
    // The context is the scene's name followed by the path of nodes down to the one passed in.
    EXPECT_EQ(placed.context, canvas->scene().name() + "/Canvas/Button");

    EXPECT_EQ(TweenManager::Loop::times(3).ToString(), "Loop(Normal x 3)");
    EXPECT_EQ(TweenManager::Loop::foreverYoYo().ToString(), "Loop(YoYo x forever)");
    // The argument is the index of the pass just finished, counted from 0: after index 1 a third
    // pass follows, after index 2 none does.
    EXPECT_TRUE(TweenManager::Loop::times(3).shouldLoop(1));
    EXPECT_FALSE(TweenManager::Loop::times(3).shouldLoop(2));
    EXPECT_NE(TweenManager::Loop::single(), TweenManager::Loop::singleYoYo());
}

TEST_F(Managers, AStateThatFailsToApplyIsLoggedAndTheManagerStaysIdle) {
    auto broken = std::make_shared<Tweener<float, Unit>>(
        TweenOps::tween(TweenOps::float_, 0.f, 1.f, false, Eases::linear, 1), Unit(),
        [](const float&, const Unit&, bool) { throw Exception("no target"); });
    const auto failing = TweenManagerExts::managed(TweenTimeline::single(broken));
    // The runner is brought up first, so resume() meets one that already exists.
    TweenManagerRunner::instance();
    failing->resume();
    // resume() applies the current state at once, so the setter's exception surfaces here without
    // any step. It has to end up in the log with the manager's context, and not reach the caller.
    EXPECT_THAT(takeErrors(),
                testing::Contains(testing::HasSubstr("Error trying to apply state at no context: no target")));
    EXPECT_FALSE(playing(failing));
}

} // namespace
} // namespace vrk
