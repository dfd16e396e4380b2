/*
 * Spawns small scenes written as YAML, sets off the event triggers in them and counts what they
 * fire. A test drives its scene by stepping frames, or hands a made-up contact straight to a
 * trigger, and then reads how often a CountingEvent fired or which nodes a WitnessEvent saw. The
 * fixture's fixed time step is also the frame time that ticks() passes, so results can be checked
 * tick by tick. The last test takes its scene from the assets' README, so the example printed
 * there has to keep working.
 */
#include <fstream>

#include "code_events_fixture.h"
#include "platform/engine/physics/rigidbody_2d.h"
#include "toolkit/code_events/contact_triggers.h"
#include "toolkit/code_events/lifecycle_triggers.h"
#include "toolkit/code_events/value_triggers.h"
#include "toolkit/sounds/sound_info.h"

namespace vrk {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

class Triggers : public CodeEventsTest {
protected:
    // The fixed step must equal the frame time used by ticks(). With another value a frame could
    // run no fixed tick or several, and the tests that count ticks would be off.
    Triggers() { Time::setFixedDeltaTime(tick); }

    static constexpr float tick = 0.02f;
    /// One fixed tick a frame.
    static void ticks(int count) { step(count, tick); }
    // Dereferences both lookups without a check, so the path must name a node that has a
    // Collider2D.
    static Collider2D& colliderOf(Handle<SceneNode> root, std::string_view path) {
        return *root->find(path)->getComponent<Collider2D>();
    }
};

// The zone's events must see the node that holds the collider, Ball/Skin, and not the Ball above
// it that holds the body. The player tag is on the skin too, so the enter trigger matches by the
// collider's own node.
TEST_F(Triggers, ABallFallingThroughAZoneOntoTheFloorFiresTheContactTriggers) {
    const auto root = spawn(R"(
children:
  Floor:
    position: [0, -1]
    layer: 3
    BoxCollider2D: {size: [100, 2]}
    KestrumEventOnCollisionLayerWithCounter: {layerMask: 5, counter: 1, codeEvents: [Landed]}
  Zone:
    position: [0, 3]
    BoxCollider2D: {isTrigger: true}
    KestrumEventOnTagTriggerEnter: {tag: Player, codeEvents: [Entered], codeEventsSceneNode: [Seen]}
    KestrumEventOnTriggerExitLayer: {layerMask: 5, codeEvents: [Left], codeEventCollision: [Seen], kestrumEvent: [[Listed, count]]}
  Ball: {position: [0, 5], layer: 5, Rigidbody2D: , children: {Skin: {tag: Player, CircleCollider2D: }}}
  Entered: {CountingEvent: }
  Left: {CountingEvent: }
  Listed: {CountingEvent: }
  Landed: {CountingEvent: }
  Seen: {WitnessEvent: })");
    // Codes first, then the scene-node events, then the list.
    const auto seen = root->find("Seen")->getComponent<WitnessEvent>();
    // Notes how many nodes the witness had seen at the moment each exit event fired, which reveals
    // their order. Entering adds the first node. Left then fires with 1 seen, the witness is
    // called, and Listed fires with 2 seen.
    std::vector<std::size_t> seenWhenFired;
    for (const char* path : {"Left", "Listed"})
        root->find(path)->getComponent<CountingEvent>()->onFire = [&] { seenWhenFired.push_back(seen->seen.size()); };
    // 150 ticks of 0.02 are 3 seconds, for a fall from y 5 through the zone at 3 to the floor,
    // whose top is at -1 + 2 / 2 = 0.
    ticks(150);
    EXPECT_THAT(seenWhenFired, ElementsAre(1, 2));
    EXPECT_EQ(fired(root, "Entered"), 1);
    EXPECT_EQ(fired(root, "Left"), 1);
    EXPECT_EQ(fired(root, "Landed"), 1);
    // One entry comes from entering the zone and one from leaving it, both for the same node.
    EXPECT_THAT(root->find("Seen")->getComponent<WitnessEvent>()->seen,
                ElementsAre(root->find("Ball/Skin"), root->find("Ball/Skin")));
}

// The triggers are called directly, so no physics takes part and each call is one contact.
TEST_F(Triggers, TagAndLayerTriggersLatchOnceAndIgnoreContactsWhileDisabled) {
    const auto root = spawn(R"(
children:
  Once: {KestrumEventOnTagTriggerEnter: {tag: Player, codeEvents: [Once]}, CountingEvent: }
  Each: {KestrumEventOnTagTriggerEnter: {tag: Player, onlyOnce: false, codeEvents: [Each]}, CountingEvent: }
  Layer: {KestrumEventOnTriggerEnterLayer: {layerMask: [5], onlyOnce: false, codeEvents: [Layer]}, CountingEvent: }
  NodeOnly: {KestrumEventOnTriggerTag: {tag: Player, codeEventCollision: [Seen]}}
  Player: {tag: Player, layer: 5, BoxCollider2D: }
  Stranger: {BoxCollider2D: }
  Seen: {WitnessEvent: })");
    auto &player = colliderOf(root, "Player"), &stranger = colliderOf(root, "Stranger");
    const auto once = root->find("Once")->getComponent<KestrumEventOnTagTriggerEnter>();
    const auto each = root->find("Each")->getComponent<KestrumEventOnTagTriggerEnter>();
    const auto layer = root->find("Layer")->getComponent<KestrumEventOnTriggerEnterLayer>();
    // Two of the three contacts match. The latched trigger fires for the first of them only, the
    // other two triggers fire for both, and the stranger has neither the tag nor the layer.
    for (auto* collider : {&player, &stranger, &player}) {
        once->triggerEvent(*collider);
        each->triggerEvent(*collider);
        layer->triggerEvent(*collider);
    }
    // A call made by hand still reaches a disabled component, so the trigger itself has to check
    // its enabled state. Both counts stay at 2.
    each->setEnabled(false);
    layer->setEnabled(false);
    each->triggerEvent(player);
    layer->triggerEvent(player);
    EXPECT_EQ(fired(root, "Once"), 1);
    EXPECT_EQ(fired(root, "Each"), 2);
    EXPECT_EQ(fired(root, "Layer"), 2);
    // Enabling it again is enough to make it fire: the contact ignored in between is not made up
    // for, so the count goes from 2 to 3 and not to 4.
    each->setEnabled(true);
    each->triggerEvent(player);
    EXPECT_EQ(fired(root, "Each"), 3);

    // This trigger has a codeEventCollision but no codeEvents. An enter by a collider with the
    // right tag must leave the witness empty.
    static_cast<ContactHandler&>(*root->find("NodeOnly")->getComponent<KestrumEventOnTriggerTag>())
        .onTriggerEnter2D(player);
    EXPECT_THAT(root->find("Seen")->getComponent<WitnessEvent>()->seen, testing::IsEmpty());
}

// The counter is compared for equality in effect: with 3, the third collision fires and the fourth
// and fifth do not. A counter of 0 fires at none of the five.
TEST_F(Triggers, TheCounterFiresOnItsCountedCollisionOnly) {
    const auto root = spawn(R"(
children:
  Wall: {KestrumEventOnCollisionLayerWithCounter: {layerMask: everything, counter: 3, codeEvents: [Wall]}, CountingEvent: }
  Never: {KestrumEventOnCollisionLayerWithCounter: {layerMask: everything, counter: 0, codeEvents: [Never]}, CountingEvent: }
  Ball: {BoxCollider2D: })");
    // A hand-made collision that names the other collider and leaves its second member empty,
    // which is enough for a trigger that looks at the layer and counts.
    const Collision2D hit{root->find("Ball")->getComponent<Collider2D>(), {}};
    std::vector<int> counts;
    for (int i = 0; i < 5; ++i) {
        for (const char* path : {"Wall", "Never"})
            static_cast<ContactHandler&>(*root->find(path)->getComponent<KestrumEventOnCollisionLayerWithCounter>())
                .onCollisionEnter2D(hit);
        counts.push_back(fired(root, "Wall"));
    }
    EXPECT_THAT(counts, ElementsAre(0, 0, 1, 1, 1));
    EXPECT_EQ(fired(root, "Never"), 0);
}

// Each history entry is the counts of Start, While and End after one tick. The ball's centre is
// 0.45 above the floor's top at y 1, and without gravity it stays in contact until the test moves
// it.
TEST_F(Triggers, WhileCollidingKeepsFiringThroughItsGraceTicks) {
    const auto root = spawn(R"(
children:
  Floor: {layer: 3, BoxCollider2D: {size: [100, 2]}}
  Ball:
    position: [0, 1.45]
    Rigidbody2D: {gravityScale: 0}
    CircleCollider2D:
    KestrumEventWhileColliding:
      layerMask: 3
      durationInFrames: 2
      startCollidingCodeEvents: [Start]
      whileCollidingCodeEvents: [While]
      endCollidingCodeEvents: [End]
  Start: {CountingEvent: }
  While: {CountingEvent: }
  End: {CountingEvent: })");
    std::vector<std::string> history;
    for (int i = 1; i <= 8; ++i) {
        // Moved away before the fourth tick, so the contact of the third is the last. Tick 4 still
        // reports it, ticks 5 and 6 are the two of durationInFrames, and End fires at tick 7
        // without a further While.
        if (i == 4) root->find("Ball")->transform().setPosition({0, 50, 0});
        ticks(1);
        history.push_back(format("{0}{1}{2}", fired(root, "Start"), fired(root, "While"), fired(root, "End")));
    }
    // Contact in the first three ticks is seen one tick late, by the body's last tick.
    EXPECT_THAT(history, ElementsAre("000", "110", "120", "130", "140", "150", "151", "151"));
}

// Five ticks give each faulty component several chances to complain, yet exactly two errors may
// appear, one for each component. An error repeated every tick would make the list longer.
TEST_F(Triggers, AMisconfiguredTriggerSaysSoOnceAndTheFrameGoesOn) {
    spawn(R"(
children:
  NoBody: {KestrumEventWhileColliding: {layerMask: everything}}
  NoTarget: {DirectionalTriggerOnSingleAxis: })");
    ticks(5);
    EXPECT_THAT(takeErrors(), ElementsAre(HasSubstr("KestrumEventWhileColliding on 'NoBody' needs a Rigidbody2D"),
                                          HasSubstr("DirectionalTriggerOnSingleAxis on 'NoTarget' has no target")));
}

TEST_F(Triggers, EnterAndExitCountTaggedCollidersAndFireAtTheFirstAndTheLast) {
    const auto root = spawn(R"(
children:
  Zone:
    KestrumEventMultipleTriggerEnterExitTag: {tag: Player, onEnter: [Enter], onExit: [Exit]}
  A: {tag: Player, BoxCollider2D: }
  B: {tag: Player, BoxCollider2D: }
  Enter: {CountingEvent: }
  Exit: {CountingEvent: })");
    step();
    // Taken as its ContactHandler base, through which the test can hand over enters and exits
    // itself.
    auto& zone =
        static_cast<ContactHandler&>(*root->find("Zone")->getComponent<KestrumEventMultipleTriggerEnterExitTag>());
    // The number of colliders inside goes 1, 2, 1, 0. Enter fires on the step from 0 to 1, and
    // Exit waits for the return to 0, so A leaving while B is still inside fires nothing.
    zone.onTriggerEnter2D(colliderOf(root, "A"));
    zone.onTriggerEnter2D(colliderOf(root, "B"));
    zone.onTriggerExit2D(colliderOf(root, "A"));
    EXPECT_EQ(fired(root, "Enter"), 1);
    EXPECT_EQ(fired(root, "Exit"), 0);
    zone.onTriggerExit2D(colliderOf(root, "B"));
    EXPECT_EQ(fired(root, "Exit"), 1);
}

TEST_F(Triggers, StartEnableAndDestroyFireAtThoseMoments) {
    const auto root = spawn(R"(
children:
  Start: {KestrumEventOnStart: {codeEvent: [Counter]}}
  Enable: {active: false, KestrumEventOnEnable: {codeEvent: [Counter]}}
  Destroyed: {OnDestroyEvent: {codeEvents: [Counter]}}
  Empty: {KestrumEventOnStart: }
  Counter: {CountingEvent: })");
    step();
    // Just the Start node has fired so far: Enable is inactive, Destroyed still exists, and Empty
    // has no event to fire and warns instead.
    EXPECT_EQ(fired(root, "Counter"), 1);
    EXPECT_THAT(takeWarnings(),
                ElementsAre(HasSubstr("KestrumEventOnStart events are not set on game object 'Empty'!")));
    // Two activations add one each, taking the counter from 1 to 3. The deactivation between them
    // adds nothing.
    root->find("Enable")->setActive(true);
    root->find("Enable")->setActive(false);
    root->find("Enable")->setActive(true);
    EXPECT_EQ(fired(root, "Counter"), 3);
    // The event is called by hand and the node is then destroyed. Together they may add one, from
    // 3 to 4, so the event must not fire a second time.
    root->find("Destroyed")->getComponent<OnDestroyEvent>()->onEvent();
    destroy(root->find("Destroyed"));
    step();
    EXPECT_EQ(fired(root, "Counter"), 4);
}

// Looping waits 1 and 2 seconds in turn. Once fires at its start and again after half a second,
// then ends because loop is false.
TEST_F(Triggers, RepeatedRunsFollowTheirIntervalsAndRestart) {
    const auto root = spawn(R"(
children:
  Looping: {KestrumEventRepeatedly: {codeEvent: [Looping], intervals: [1, 2]}, CountingEvent: }
  Once: {KestrumEventRepeatedly: {codeEvent: [Once], intervals: [0.5], loop: false, invokeBeforeDelay: true}, CountingEvent: }
  None: {KestrumEventRepeatedly: {intervals: []}})");
    const auto looping = root->find("Looping")->getComponent<KestrumEventRepeatedly>();
    const auto once = root->find("Once")->getComponent<KestrumEventRepeatedly>();
    looping->startRepeating();
    once->startRepeating();
    EXPECT_EQ(fired(root, "Once"), 1);
    std::vector<int> loops;
    for (int second = 0; second < 8; ++second) {
        // Ten frames of 0.1 make one second, so each entry of loops is the count at the end of
        // that second.
        step(10, 0.1f);
        loops.push_back(fired(root, "Looping"));
    }
    EXPECT_THAT(loops, ElementsAre(1, 1, 2, 3, 3, 4, 5, 5)) << "at 1, 3, 4, 6 and 7 seconds";
    EXPECT_EQ(fired(root, "Once"), 2);

    // The component keeps the intervals of its first start. The new start fires at once and again
    // after 0.5 seconds, giving 2 + 2 = 4. If the new value of 5 were used, the count would be 3
    // after this second.
    once->intervals = {5};
    once->startRepeating();
    step(10, 0.1f);
    EXPECT_EQ(fired(root, "Once"), 4) << "with the intervals it first took";
    EXPECT_EQ(fired(root, "Looping"), 6) << "at 9 seconds";
    // Both the earlier run and the new one would be due at 10 seconds, so a rise of one, from 6 to
    // 7, shows that restarting ended the earlier run.
    looping->startRepeating();
    step(15, 0.1f);
    EXPECT_EQ(fired(root, "Looping"), 7) << "restarted at 9 seconds, at 10 once, the earlier run ended";
    looping->stop();
    // Three seconds cover a whole round of 1 + 2, so a run that was still alive would show here.
    step(30, 0.1f);
    EXPECT_EQ(fired(root, "Looping"), 7);

    // An empty list has no interval to wait for, so starting logs an error.
    root->find("None")->getComponent<KestrumEventRepeatedly>()->startRepeating();
    EXPECT_THAT(takeErrors(), ElementsAre(HasSubstr("cachedIntervals must contain at least one element")));
}

// A delay of 0.1 seconds is 5 ticks of 0.02. Without stopOnDisable a count pauses with its node
// and goes on later, and a new enable starts a further count beside it.
TEST_F(Triggers, ADelayedTriggerCountsFixedTicksFromEachEnable) {
    const auto root = spawn(R"(
children:
  Delayed: {active: false, KestrumEventDelayed: {delaySeconds: 0.1, codeEvents: [Counter]}}
  Stopping: {active: false, KestrumEventDelayed: {delaySeconds: 0.1, stopOnDisable: true, codeEvents: [Counter]}}
  Counter: {CountingEvent: })");
    root->find("Delayed")->setActive(true);
    root->find("Stopping")->setActive(true);
    ticks(3);
    root->find("Delayed")->setActive(false);
    root->find("Stopping")->setActive(false);
    ticks(10);
    EXPECT_EQ(fired(root, "Counter"), 0) << "paused while inactive";
    root->find("Delayed")->setActive(true);
    root->find("Stopping")->setActive(true);
    // Delayed had counted 3 ticks before it was hidden, and 3 + 2 = 5 ends that count. Stopping
    // dropped its 3 and has 2 of 5.
    ticks(2);
    EXPECT_EQ(fired(root, "Counter"), 1) << "the paused count ends first";
    // Five ticks after the second enable two more counts end: the one that this enable started on
    // Delayed, and the fresh one on Stopping. That makes 1 + 2 = 3.
    ticks(3);
    EXPECT_EQ(fired(root, "Counter"), 3);
}

TEST_F(Triggers, NumbersFireTheEntriesThatHoldAtEachChange) {
    const auto root = spawn(R"(
children:
  Number:
    NumericEvent:
      onNumberEvents:
        - {comparer: Equal, number: 0, codeEvents: [Zero]}
        - {comparer: GreaterThan, number: 2, codeEvents: [Big]}
        - {comparer: LessThan, number: 0, codeEvents: [Negative]}
  Zero: {CountingEvent: }
  Big: {CountingEvent: }
  Negative: {CountingEvent: })");
    const auto number = root->find("Number")->getComponent<NumericEvent>();
    // The starting number 0 is reported without any change and without a step, so the Equal entry
    // has fired once already.
    EXPECT_EQ(fired(root, "Zero"), 1);
    number->addNumber(3);
    EXPECT_EQ(fired(root, "Big"), 1);
    // Setting the number it already has is no change, so Big stays at 1 although 3 is still
    // greater than 2.
    number->changeNumber(3);
    EXPECT_EQ(fired(root, "Big"), 1);
    EXPECT_EQ(number->number().value(), 3);
    number->changeNumber(2);
    EXPECT_EQ(fired(root, "Big"), 1) << "2 is not greater than 2";
    EXPECT_EQ(fired(root, "Negative"), 0) << "nor 0 less than 0";
    number->changeNumber(-1);
    // Neither of the other entries holds for -1, so their counts stay at 1 each.
    EXPECT_EQ(fired(root, "Zero") + fired(root, "Big"), 2);
    EXPECT_EQ(fired(root, "Negative"), 1);
}

TEST_F(Triggers, TheAxisTriggerIgnoresSmallCrossings) {
    const auto root = spawn(R"(
children:
  Runner:
    position: [0.5, 0]
    DirectionalTriggerOnSingleAxis: {target: Post, onGotAheadOfTarget: [Ahead], onFellBehindAfterTarget: [Behind]}
  Climber:
    DirectionalTriggerOnSingleAxis: {axisToCompare: Y, target: Post, onFellBehindAfterTarget: [Below]}
  Post:
  Ahead: {CountingEvent: }
  Behind: {CountingEvent: }
  Below: {CountingEvent: })");
    auto& runner = root->find("Runner")->transform();
    std::vector<int> behind, ahead;
    // The runner starts at 0.5, ahead of the post at 0. Being 0.5 or 1 behind fires nothing, 1.5
    // behind fires once, and 2 behind is still the same side. On the way back 0.5 ahead is too
    // little and 1.5 ahead fires.
    for (const float x : {-0.5f, -1.f, -1.5f, -2.f, 0.5f, 1.5f}) {
        runner.setPosition({x, 0, 0});
        ticks(1);
        behind.push_back(fired(root, "Behind"));
        ahead.push_back(fired(root, "Ahead"));
    }
    EXPECT_THAT(behind, ElementsAre(0, 0, 1, 1, 1, 1)) << "only further than the threshold";
    EXPECT_THAT(ahead, ElementsAre(0, 0, 0, 0, 0, 1));
    // The climber is ahead on x but 2 below on y, and y is the axis it compares.
    root->find("Climber")->transform().setPosition({3, -2, 0});
    ticks(1);
    EXPECT_EQ(fired(root, "Below"), 1) << "below on y, whatever x";
    // The cast makes an axis outside the enum, which must be refused and not read as one of the
    // real axes.
    EXPECT_THROW(
        DirectionalTriggerOnSingleAxis::getAxisValue(runner, static_cast<DirectionalTriggerOnSingleAxis::Axis>(3)),
        ArgumentOutOfRangeException);
}

TEST_F(Triggers, AnimationsFireBlocksByIdentifier) {
    const auto root = spawn(R"(
children:
  Animated: {AnimatorEvents: {eventBlocks: [{_id: step, _onEvent: [Counter]}, {_id: step, _onEvent: [Other]}]}}
  Counter: {CountingEvent: }
  Other: {CountingEvent: })");
    const auto events = root->find("Animated")->getComponent<AnimatorEvents>();
    // Two blocks share the identifier step, and the first one in the list wins: Counter fires and
    // Other does not. An unknown identifier fires nothing and warns.
    events->invokeEvent("step");
    events->invokeEvent("jump");
    EXPECT_EQ(fired(root, "Counter"), 1);
    EXPECT_EQ(fired(root, "Other"), 0);
    EXPECT_THAT(takeWarnings(), ElementsAre(HasSubstr("No events were found with ID jump")));
}

} // namespace
} // namespace vrk

namespace vrk {
namespace {

/// The example of the assets' README, as it stands there.
std::string readmeExample() {
    std::ifstream file(Resources::findAssetsFolder() + "/README.md");
    // The extra parentheses around the first iterator matter: without them the line would declare
    // a function named text instead of reading the file.
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Searching from the heading skips yaml blocks in earlier sections. The 8 added below is the
    // length of the opening fence with its line break, 3 + 4 + 1, so the result starts at the
    // block's first line and ends before the closing fence.
    const auto section = text.find("## Code events");
    const auto start = text.find("```yaml\n", section) + 8;
    return text.substr(start, text.find("```", start) - start);
}

TEST_F(Triggers, TheExampleOfTheAssetsReadmeWorks) {
    const std::string example = readmeExample();
    // Stops the test here if the README's block moved or changed its root, before unrelated text
    // is spawned as a scene.
    ASSERT_THAT(example, testing::StartsWith("Gate:"));
    // The hum is half a second long and loops over its whole length, and the ding is a SoundInfo
    // whose one clip is that same hum. Both are added before the scene is spawned.
    Resources::addFile("sounds/hum", "{layers: [{duration: 0.5}], loopLength: 0.5}");
    Resources::addFile("sounds/ding", "{type: SoundInfo, clips: [sounds/hum]}");
    // The example stands at the left margin in the README and has to become a child here. Two
    // spaces go before its first line and after every line break, so "Gate:" lines up with
    // "Player:" and the nesting below it is kept.
    const auto root = spawn(R"(
children:
  Player: {tag: Player, position: [0, 3], Rigidbody2D: , CircleCollider2D: {radius: 0.2}}
)" + std::string("  ") + [&] {
        std::string indented;
        for (const char c : example) indented += c == '\n' ? std::string("\n  ") : std::string(1, c);
        return indented;
    }());
    step();
    EXPECT_FALSE(root->find("Gate/Lamp")->activeSelf());
    EXPECT_TRUE(root->find("Gate/Hum")->getComponent<AudioSource>()->isPlaying());
    EXPECT_TRUE(root->find("Gate/Bars")->activeSelf());
    // 60 ticks are 1.2 seconds, the time given to the player to fall from y 3 into the gate.
    ticks(60);
    EXPECT_FALSE(root->find("Gate/Bars")->activeSelf()) << "the player fell into the gate";
    // Exactly one pooled sound is in use by then, so the gate's sound was neither missed nor
    // started twice.
    EXPECT_EQ(std::ranges::count_if(findAllObjects<PooledSound>(), [](const auto& s) { return s->inUse(); }), 1);
}

} // namespace
} // namespace vrk
