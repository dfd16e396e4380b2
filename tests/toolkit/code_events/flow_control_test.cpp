/*
 * Spawns small node trees from YAML, fires their event components through onEvent, and reads from
 * counter nodes how often the events arrived. Delayed events need step to move time on, while the
 * others act inside the call. Errors that the event arrays catch are logged rather than thrown, so
 * the tests collect them with takeErrors.
 */
#include "toolkit/code_events/flow_control.h"

#include "code_events_fixture.h"
#include "platform/engine/physics/rigidbody_2d.h"
#include "platform/engine/render/components/sprite_renderer.h"
#include "toolkit/code_events/reference_event.h"

namespace vrk {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

using CodeEvents_ = CodeEventsTest;

TEST_F(CodeEvents_, AThrowingOrMissingEventIsLoggedAndTheRestStillFire) {
    const auto root = spawn(R"(
EventBlock: {events: [A, B, C, D]}
children:
  A: {CountingEvent: }
  B: {CountingEvent: {throws: true}}
  C: {CountingEvent: }
  D: {CountingEvent: })");
    // The array keeps its reference to a component that no longer exists, so firing D gives the
    // NullReferenceException expected below.
    destroyImmediate(root->find("D")->getComponent<CountingEvent>());
    root->getComponent<EventBlock>()->onEvent();
    EXPECT_EQ(fired(root, "A"), 1);
    EXPECT_EQ(fired(root, "B"), 1);
    EXPECT_EQ(fired(root, "C"), 1);
    const auto errors = takeErrors();
    ASSERT_EQ(errors.size(), 2);
    EXPECT_THAT(errors[0], HasSubstr("B failed on purpose"));
    EXPECT_THAT(errors[1], HasSubstr("NullReferenceException"));

    // A default, empty array is fired without logging anything.
    CodeEventExts::invoke(CodeEvents());
    EXPECT_THAT(takeErrors(), testing::IsEmpty());
}

TEST_F(CodeEvents_, AnEventMayFireItsOwnArrayAgain) {
    const auto root = spawn("{EventBlock: {events: [A]}, children: {A: {CountingEvent: }}}");
    const auto counter = root->find("A")->getComponent<CountingEvent>();
    counter->onFire = [&] {
        // The hook fires the array again from inside its own firing. Counts 1 and 2 recurse, and 3
        // ends it.
        if (counter->fired < 3) root->getComponent<EventBlock>()->onEvent();
    };
    root->getComponent<EventBlock>()->onEvent();
    EXPECT_EQ(counter->fired, 3);
}

TEST_F(CodeEvents_, AfterFramesWaitsThatManyFramesAndDiesWithItsNode) {
    const auto root = spawn(R"(
children:
  Now: {AfterFramesCodeEvent: {skipFrames: 0, onFrame: [Counter]}}
  Later: {AfterFramesCodeEvent: {skipFrames: 2, onFrame: [Counter]}}
  Cut: {AfterFramesCodeEvent: {onFrame: [Counter]}}
  Counter: {CountingEvent: })");
    for (const char* path : {"Now", "Later", "Cut"}) root->find(path)->getComponent<AfterFramesCodeEvent>()->onEvent();
    // Only "Now" has fired: zero frames means inside the call.
    EXPECT_EQ(fired(root, "Counter"), 1);
    // Deactivating the node before any frame has passed ends its wait, so the later counts come
    // from "Now" and "Later" alone.
    root->find("Cut")->setActive(false);
    step();
    EXPECT_EQ(fired(root, "Counter"), 1);
    step();
    EXPECT_EQ(fired(root, "Counter"), 2);
    step(3);
    EXPECT_EQ(fired(root, "Counter"), 2);
}

TEST_F(CodeEvents_, DelaysEndWithTheirNodeOrOutliveItAndStopOnDisableStopsTheLastOnly) {
    const auto root = spawn(R"(
children:
  Self: {CodeEventDelayed: {codeEvents: [Counter], delaySeconds: 0.5}}
  Away: {CodeEventDelayed: {codeEvents: [Counter], delaySeconds: 0.5, runOnSelf: false}}
  Stopping: {CodeEventDelayed: {codeEvents: [Counter], delaySeconds: 0.5, runOnSelf: false, stopOnDisable: true}}
  Instant: {CodeEventDelayed: {codeEvents: [Counter], timeScale: UnscaledTime}}
  Counter: {CountingEvent: })");
    root->find("Instant")->getComponent<CodeEventDelayed>()->onEvent();
    EXPECT_EQ(fired(root, "Counter"), 1) << "a passed delay on another clock fires inside the call";

    for (const char* path : {"Self", "Away"}) root->find(path)->getComponent<CodeEventDelayed>()->onEvent();
    const auto stopping = root->find("Stopping")->getComponent<CodeEventDelayed>();
    stopping->onEvent();
    // 15 steps of 0.02 make 0.3 seconds. The second firing of `stopping` is thus due at 0.8, while
    // the first ones are due at 0.5.
    step(15, 0.02f);
    stopping->onEvent();
    root->find("Self")->setActive(false);
    // Disabling stops the wait started last. The earlier one, due at 0.5, still fires.
    stopping->setEnabled(false);
    step(15, 0.02f);
    EXPECT_EQ(fired(root, "Counter"), 3) << "the one away and the first of the stopping one";
    // This runs to 1.0 seconds, past the 0.8 at which the stopped firing would have come.
    step(20, 0.02f);
    EXPECT_EQ(fired(root, "Counter"), 3);
}

TEST_F(CodeEvents_, SkipCountsAndTheAliveChecksFollowTheirModes) {
    const auto root = spawn(R"(
children:
  Skip: {CodeEventSkipXEvents: {codeEvents: [Skipped], skipEvents: 2}}
  Skipped: {CountingEvent: }
  AllOfNone: {CodeEventIfObjectsAlive: {codeEvents: [All]}}
  All: {CountingEvent: }
  AnyOfNone: {CodeEventIfObjectsAlive: {mode: Any, codeEvents: [Any]}}
  Any: {CountingEvent: }
  NoEvents: {CodeEventIfObjectsAlive: }
  AnyOfTwo: {CodeEventIfObjectsAlive: {mode: Any, objectsToCheck: [Gone, Any], codeEvents: [Two]}}
  AllOfTwo: {CodeEventIfObjectsAlive: {objectsToCheck: [Gone, Any], codeEvents: [Two]}}
  One: {CodeEventIfObjectAlive: {objectToCheck: Gone, codeEvents: [Two]}}
  Two: {CountingEvent: }
  Gone: )");
    const auto skip = root->find("Skip")->getComponent<CodeEventSkipXEvents>();
    std::vector<int> counts;
    for (int i = 0; i < 4; ++i) {
        skip->onEvent();
        counts.push_back(fired(root, "Skipped"));
    }
    // The first two calls are swallowed, and the later ones pass through.
    EXPECT_THAT(counts, ElementsAre(0, 0, 1, 2));

    for (const char* path : {"AllOfNone", "AnyOfNone", "NoEvents", "AnyOfTwo", "AllOfTwo"})
        root->find(path)->getComponent<CodeEventIfObjectsAlive>()->onEvent();
    // With nothing to check, All holds and Any does not, as usual for empty sets.
    EXPECT_EQ(fired(root, "All"), 1);
    EXPECT_EQ(fired(root, "Any"), 0);
    // "Gone" is still alive here, so both checks of two objects pass.
    EXPECT_EQ(fired(root, "Two"), 2);

    destroyImmediate(root->find("Gone"));
    root->find("AllOfTwo")->getComponent<CodeEventIfObjectsAlive>()->onEvent();
    root->find("One")->getComponent<CodeEventIfObjectAlive>()->onEvent();
    // Now that "Gone" is destroyed, neither All nor the single check passes, and the count stays
    // at 2.
    EXPECT_EQ(fired(root, "Two"), 2);
}

TEST_F(CodeEvents_, ASeededSelectRandomContinuesOneSequenceAndAnEmptyOneThrows) {
    const auto picks = [&](const char* yaml) {
        const auto root = spawn(yaml);
        std::vector<int> sequence;
        const auto select = root->getComponent<SelectRandom>();
        for (int i = 0; i < 12; ++i) {
            select->onEvent();
            // Packs the three counts into one number: 5, 4 and 3 become 543, so the vector records
            // the whole order of the draws.
            sequence.push_back(fired(root, "A") * 100 + fired(root, "B") * 10 + fired(root, "C"));
        }
        return sequence;
    };
    const char* seeded = R"(
SelectRandom: {events: [A, B, C], random: {randomSeed: 7}}
children: {A: {CountingEvent: }, B: {CountingEvent: }, C: {CountingEvent: }})";
    const auto first = picks(seeded);
    EXPECT_EQ(first, picks(seeded));
    // The twelve draws must add up. If B or C reached ten, it would carry into the next digit and
    // the sum would fall short, so this also guards the digit checks that follow.
    EXPECT_EQ(first.back() / 100 + first.back() / 10 % 10 + first.back() % 10, 12);
    EXPECT_GT(first.back() / 100, 0);
    EXPECT_GT(first.back() / 10 % 10, 0);
    EXPECT_GT(first.back() % 10, 0) << "the last element is drawn too";

    // The array points at the component on its own node. Called directly, the empty selection
    // throws; called through the array, the same error is logged.
    const auto empty = spawn("{SelectRandom: , EventBlock: {events: [.:SelectRandom]}}");
    EXPECT_THROW(empty->getComponent<SelectRandom>()->onEvent(), IndexOutOfRangeException);
    empty->getComponent<EventBlock>()->onEvent();
    EXPECT_THAT(takeErrors(), ElementsAre(HasSubstr("IndexOutOfRangeException")));
}

TEST_F(CodeEvents_, TheCooldownSwallowsEarlyCallsAndThoseWithinItsTime) {
    const auto root = spawn(R"(
KestrumEventWithCooldown: {evt: [[Counter, count]]}
children: {Counter: {CountingEvent: }})");
    const auto cooldown = root->getComponent<KestrumEventWithCooldown>();
    std::vector<int> counts;
    // The calls at 0.5 and 2.0 are swallowed and do not restart the cooldown: 1.6 and 3.1 are only
    // 1.1 seconds after them and still fire.
    for (const int steps : {5, 11, 4, 11}) {
        step(steps, 0.1f);
        cooldown->onEvent();
        counts.push_back(fired(root, "Counter"));
    }
    EXPECT_THAT(counts, ElementsAre(0, 1, 1, 2)) << "at 0.5, 1.6, 2.0 and 3.1 seconds";
}

TEST_F(CodeEvents_, TheCooldownFiresAtExactlyItsTimeAfterTheLastFiring) {
    const auto root = spawn(R"(
KestrumEventWithCooldown: {evt: [[Counter, count]]}
children: {Counter: {CountingEvent: }})");
    const auto cooldown = root->getComponent<KestrumEventWithCooldown>();
    std::vector<int> counts;
    // Quarter seconds add up exactly in floats, so the boundary can be tested. With the default
    // cooldown, 1.25 seconds after the start or the last firing is too early and 1.5 is enough.
    for (const int steps : {5, 1, 5, 1}) {
        step(steps, 0.25f);
        cooldown->onEvent();
        counts.push_back(fired(root, "Counter"));
    }
    EXPECT_THAT(counts, ElementsAre(0, 1, 1, 2)) << "at 1.25, 1.5, 2.75 and 3 seconds";
}

// Each firing draws its own delay between the two ends; the wait on the node itself ends with it.
TEST_F(CodeEvents_, RandomDelaysFallBetweenTheirEndsAndEndWithTheirNodeOrOutliveIt) {
    const auto root = spawn(R"(
children:
  Spread: {CodeEventRandomDelayed: {codeEvents: [Spreads], delaySecondsFrom: 0.2, delaySecondsTo: 0.4}}
  Self: {CodeEventRandomDelayed: {codeEvents: [Selfs], delaySecondsFrom: 0.1, delaySecondsTo: 0.1}}
  Away: {CodeEventRandomDelayed: {codeEvents: [Aways], delaySecondsFrom: 0.1, delaySecondsTo: 0.1, runOnSelf: false}}
  Spreads: {CountingEvent: }
  Selfs: {CountingEvent: }
  Aways: {CountingEvent: })");
    const auto spread = root->find("Spread")->getComponent<CodeEventRandomDelayed>();
    for (int i = 0; i < 20; ++i) spread->onEvent();
    for (const char* path : {"Self", "Away"}) root->find(path)->getComponent<CodeEventRandomDelayed>()->onEvent();
    // Both nodes go inactive while their waits are pending. Only the one with runOnSelf false
    // survives that.
    root->find("Self")->setActive(false);
    root->find("Away")->setActive(false);
    std::vector<int> byFrame;
    for (int frame = 1; frame <= 25; ++frame) {
        step(1, 0.02f);
        byFrame.push_back(fired(root, "Spreads"));
    }
    // Index i holds the count after frame i + 1, so 8 means 9 * 0.02 = 0.18 seconds, 15 means 0.32
    // and 21 means 0.44.
    EXPECT_EQ(byFrame[8], 0) << "none before 0.2 s";
    EXPECT_GT(byFrame[15], 0);
    EXPECT_LT(byFrame[15], 20) << "some after 0.3 s";
    EXPECT_EQ(byFrame[21], 20) << "all by 0.42 s";
    EXPECT_EQ(fired(root, "Selfs"), 0);
    EXPECT_EQ(fired(root, "Aways"), 1);
}

TEST_F(CodeEvents_, EngineEventListsCallTheirActionsAndRefuseUnknownOnes) {
    const auto root = spawn(R"(
children:
  Forward: {CodeEventToKestrumEvent: {kestrumEvent: [[Counter, count], [Lamp, deactivate], [Runner, runEvents]]}}
  Runner: {KestrumEventRunnable: {codeEvents: [Counter]}}
  Run: {CodeEventRunRunnable: {runnable: Runner}}
  Counter: {CountingEvent: }
  Lamp: )");
    root->find("Forward")->getComponent<CodeEventToKestrumEvent>()->onEvent();
    root->find("Run")->getComponent<CodeEventRunRunnable>()->onEvent();
    // One count comes straight from the list, one through the runner in that list, and one from
    // "Run", which fires the same runner.
    EXPECT_EQ(fired(root, "Counter"), 3);
    EXPECT_FALSE(root->find("Lamp")->activeSelf());

    // An unknown action name is refused while the tree is being spawned, not when the event fires.
    EXPECT_THAT([&] { spawn("{CodeEventToKestrumEvent: {kestrumEvent: [[Lamp, explode]]}, children: {Lamp: }}"); },
                testing::ThrowsMessage<Exception>(HasSubstr("has no action 'explode'")));
}

TEST_F(CodeEvents_, ReferenceEventsAreReachedByIdentifierWhileEnabled) {
    const auto root = spawn(R"(
children:
  Do: {DoReferenceEvent: {ID: door}}
  First: {ReferenceEvent: {ID: door, codeEvents: [First, Last]}, CountingEvent: }
  Second: {ReferenceEvent: {ID: door, codeEvents: [Second]}, CountingEvent: }
  Other: {ReferenceEvent: {ID: window, codeEvents: [Second]}}
  Last: {CountingEvent: })");
    const auto run = [&] { root->find("Do")->getComponent<DoReferenceEvent>()->onEvent(); };
    // The first disables the second while it fires; the copy of the set still reaches it.
    root->find("First")->getComponent<CountingEvent>()->onFire = [&] {
        root->find("Second")->getComponent<ReferenceEvent>()->setEnabled(false);
    };
    run();
    EXPECT_EQ(fired(root, "First"), 1);
    EXPECT_EQ(fired(root, "Second"), 1);
    EXPECT_EQ(fired(root, "Last"), 1);
    // The second event is disabled by now and no longer found, while the first is reached again.
    run();
    EXPECT_EQ(fired(root, "Second"), 1);
    EXPECT_EQ(fired(root, "First"), 2);

    root->find("First")->setActive(false);
    run();
    EXPECT_THAT(takeWarnings(), ElementsAre(HasSubstr("Could not find any events with ID [door]")));
    // Deactivating the "door" node leaves events under other identifiers registered.
    EXPECT_EQ(ReferenceEvent::eventsByID("window").size(), 1);
}

TEST_F(CodeEvents_, AHealthEventFiresOnItsSideOfTheThreshold) {
    const auto root = spawn("{CountingEvent: }");
    HealthEvent event;
    event.health = 30;
    event.operator_ = HealthEvent::Operator::LessOrEqual;
    event.onlyOnce = true;
    event.codeEvents = {root->getComponent<CountingEvent>()};
    // 50 lies above the threshold, 25 fires, and 10 is swallowed because the event has already
    // fired once.
    for (const float health : {50.f, 25.f, 10.f}) event.tryInvoke(health);
    EXPECT_EQ(root->getComponent<CountingEvent>()->fired, 1);
    // isValid looks at the threshold alone: it still answers true after the single allowed firing,
    // and 30 itself counts.
    for (const auto& [health, valid] : {std::pair{29.f, true}, {30.f, true}, {31.f, false}})
        EXPECT_EQ(event.isValid(health), valid) << health;

    event.onlyOnce = false;
    event.operator_ = HealthEvent::Operator::GreaterOrEqual;
    // With onlyOnce off the same event fires again, for 30 and 31 but not 29, raising the count
    // from 1 to 3.
    for (const float health : {29.f, 30.f, 31.f}) event.tryInvoke(health);
    EXPECT_EQ(root->getComponent<CountingEvent>()->fired, 3);
    event.operator_ = static_cast<HealthEvent::Operator>(7);
    EXPECT_THROW(event.isValid(1), ArgumentOutOfRangeException);
}

TEST_F(CodeEvents_, ResetFillsReferencesFromTheNodeAndBelowActiveOnesFirst) {
    const auto root = spawn(R"(
children:
  Owner:
    children:
      Asleep: {active: false, KestrumEventRunnable: }
      Awake: {KestrumEventRunnable: })");
    const auto owner = root->find("Owner");
    const auto run = owner->addComponent<CodeEventRunRunnable>();
    run->Reset();
    // "Asleep" comes first in the tree, but an active node is preferred.
    EXPECT_EQ(run->runnable, root->find("Owner/Awake")->getComponent<KestrumEventRunnable>());

    root->find("Owner/Awake")->setActive(false);
    // With both nodes inactive, tree order decides, and Reset replaces the reference that was
    // already set.
    run->Reset();
    EXPECT_EQ(run->runnable, root->find("Owner/Asleep")->getComponent<KestrumEventRunnable>());
}

} // namespace
} // namespace vrk
