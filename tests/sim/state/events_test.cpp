/*
 * Checks how EventInvoker hands the events raised in a frame to subscribed handlers. Predicted
 * events may be simulated several times for one tick and must be heard once, while synced events
 * wait for the verified run of their tick. The fixture turns numbers into events and collects what
 * its two handlers hear, so a test reads as lists of integers. Further tests cover handlers that
 * throw, unsubscribe during a round or live on several threads at once.
 */
#include <thread>

#include "platform/lockstep/session/game.h"
#include "sim/state/events/event_handlers.h"
#include "sim/state/events/event_invoker.h"
#include "sim/state/state_test.h"

namespace detrix {
namespace {

using testing::ElementsAre;

// Does nothing; the invoker needs a game to pass on to handlers made with OnRaisedFromGame. The
// tests bring their own frames, so createFrame may return null.
struct IdleGame : IDeterministicGame {
    void attach(DeterministicSession&) override {}
    size_t inputSize() const override { return 0; }
    std::unique_ptr<FrameBase> createFrame() override { return nullptr; }
    void initFrame(FrameBase&) override {}
    InputFlags pollInput(int32_t, int, BitStream&) override { return InputFlags::None; }
    void simulate(FrameBase&) override {}
};

class SimulationEvents : public StateTest {
protected:
    SimulationEvents() { start(); }

    /// A positive number raises a predicted event, a negative one a synced event. Gives what the handlers heard.
    std::vector<int> simulate(int32_t tick, bool verified, std::initializer_list<int> numbers) {
        beginTick(tick, verified);
        for (const int number : numbers) {
            // The sign picks the event kind and the number travels in its payload, so heard shows
            // both which event came and in what order.
            number > 0 ? frame->Events().AmmoPickup({}, static_cast<uint16_t>(number))
                       : frame->Events().GainedConquestScore(number);
        }
        invoker.invoke(*frame);
        // Hands over the list and leaves heard empty, so that the next call reports its own events
        // alone.
        return std::exchange(heard, {});
    }

    IdleGame game;
    // Members are built in declaration order: game must exist before the invoker that refers to
    // it, and heard before the handlers that write to it.
    EventInvoker invoker{game};
    std::vector<int> heard;
    EventHandler predicted = OnRaised<EventAmmoPickup>([this](const auto& event) { heard.push_back(event.amount); });
    EventHandler synced =
        OnRaised<EventGainedConquestScore>([this](const auto& event) { heard.push_back(event.points); });
};

TEST_F(SimulationEvents, PredictedOnesComeOnceAndSyncedOnesOnlyWhenVerified) {
    // The second 1 is a repeat within the tick and is dropped; -1 is held back because the tick is
    // not verified.
    EXPECT_THAT(simulate(1, false, {1, -1, 2, 1}), ElementsAre(1, 2));
    // Repeats are matched per tick, so the 1 heard in tick 1 does not silence the 1 of tick 2.
    EXPECT_THAT(simulate(2, false, {1}), ElementsAre(1));
    EXPECT_THAT(simulate(1, false, {1, -1, 3}), ElementsAre(3));
    // The verified run of tick 1 skips 2, which was heard in prediction, and raises 4, which was
    // not. Synced events are not checked for repeats, so both -1 come through.
    EXPECT_THAT(simulate(1, true, {-1, 2, 4, -1}), ElementsAre(-1, 4, -1));
    EXPECT_THAT(simulate(2, true, {1}), ElementsAre());
    // Once their ticks are verified, the remembered predicted events are dropped; otherwise the
    // memory would grow with the match.
    EXPECT_EQ(invoker.rememberedCount(), 0);
}

TEST_F(SimulationEvents, OutsideAStepAllGoOutNewestFirst) {
    simulate(1, false, {1, -1, 1, 2});
    // This path applies neither filter: the repeated 1 and the unverified -1 both come, in the
    // reverse of the order 1, -1, 1, 2.
    invoker.raiseAllNewestFirst(*frame);
    EXPECT_THAT(heard, ElementsAre(2, 1, -1, 1));
}

TEST_F(SimulationEvents, AThrowingHandlerCostsOnlyTheRestOfItsEvent) {
    // Subscribed before the thrower yet runs after it, since handlers that take the game come
    // after the plain ones.
    const EventHandler last = OnRaisedFromGame<EventAmmoPickup>([&](const auto& event, IDeterministicGame& from) {
        EXPECT_EQ(&from, &game);
        heard.push_back(event.amount * 10);
    });
    const EventHandler thrower = OnRaised<EventAmmoPickup>([](const auto& event) {
        if (event.amount == 1) fail("bad handler");
    });
    // For event 1 the thrower stops the round before the last handler, so no 10 appears. Event 2
    // is unaffected and gives both 2 and 20.
    EXPECT_THAT(simulate(1, true, {1, 2}), ElementsAre(1, 2, 20));
    EXPECT_THAT(log.errors(), ElementsAre(testing::HasSubstr("## Event Callback Threw Exception ##")));
    log.clear();
}

TEST_F(SimulationEvents, HandlersMayBeRemovedDuringARound) {
    // Declared before either is assigned, so that the lambda can capture both by reference and
    // reset them while it runs.
    EventHandler remover, removed;
    remover = OnRaised<EventAmmoPickup>([&](const auto&) {
        // The handler removes itself while executing and still uses its captures afterwards, so
        // the invoker has to keep the callable alive until it returns.
        remover.reset();
        removed.reset();
        heard.push_back(0);
    });
    removed = OnRaised<EventAmmoPickup>([](const auto&) { ADD_FAILURE(); });
    // In event 1 the remover adds 0 and the removed handler is skipped within the same round.
    // Event 2 reaches the fixture's handler alone.
    EXPECT_THAT(simulate(1, true, {1, 2}), ElementsAre(1, 0, 2));
}

// A predicted event is told from a repeat by every field, so one that differs only in its last still comes.
TEST_F(SimulationEvents, PredictedEventsOfOneStepDifferingInAnyFieldEachCome) {
    std::vector<std::string> kinds;
    const EventHandler effects =
        OnRaised<EventCharacterEffect>([&](const auto& e) { kinds.push_back(toText(e.type)); });
    const EventHandler mobs = OnRaised<EventMobEffect>([&](const auto& e) { kinds.push_back(toText(e.type)); });
    const EventHandler heals =
        OnRaised<EventCharacterHeal>([&](const auto& e) { kinds.push_back(toText(e.healType)); });
    const EventHandler jumps =
        OnRaised<EventSimpleCharacterEvent>([&](const auto& e) { kinds.push_back(toText(e.action)); });
    const EntityRefCharacter character(1, 2);
    beginTick(3, false);
    // The second ColdHit matches the first in every field and is dropped, while FireHit differs in
    // type alone and is heard.
    for (const CharacterEffectType type :
         {CharacterEffectType::ColdHit, CharacterEffectType::ColdHit, CharacterEffectType::FireHit}) {
        frame->Events().CharacterEffect(character, type);
    }
    frame->Events().MobEffect(EntityRefMob(0, 2), MobEffectType::Jump);
    frame->Events().MobEffect(EntityRefMob(0, 2), MobEffectType::Dash);
    frame->Events().CharacterHeal(character, 5, HealType::HealthPack);
    frame->Events().CharacterHeal(character, 5, HealType::Lifesteal);
    frame->Events().SimpleCharacterEvent(character, CharacterAction::JumpUp);
    frame->Events().SimpleCharacterEvent(character, CharacterAction::AirJump);
    invoker.invoke(*frame);
    EXPECT_THAT(kinds,
                ElementsAre("ColdHit", "FireHit", "Jump", "Dash", "HealthPack", "Lifesteal", "JumpUp", "AirJump"));
}

// Each thread has its own game, invoker and frame; what they share is the set of handlers for the
// event type. Subscribing anew in every step makes that set change while other threads are raising
// events.
TEST(SimulationEventThreads, GamesRunSideBySideWhileHandlersComeAndGo) {
    static constexpr int steps = 500;
    const auto play = [] {
        IdleGame game;
        EventInvoker invoker(game);
        Frame f;
        int heard = 0;
        for (int step = 0; step < steps; ++step) {
            const EventHandler handler =
                OnRaisedFromGame<EventCharacterLand>([&heard, own = &game](const auto&, IDeterministicGame& from) {
                    // Handlers hear events from other threads' games as well. The comparison keeps
                    // the count exact and keeps other threads from writing to this thread's heard.
                    if (&from == own) ++heard;
                });
            f.Reset();
            f.Events().CharacterLand({}, 1);
            invoker.invoke(f);
        }
        // Exactly one hit per step also shows that the handler of an earlier step is gone;
        // leftovers would push the count higher.
        EXPECT_EQ(heard, steps);
    };
    // A jthread joins when destroyed, so the test does not end before the three runs do.
    const std::jthread threads[] = {std::jthread(play), std::jthread(play), std::jthread(play)};
}

} // namespace
} // namespace detrix
