/*
 * Tests the Frame as the place where player data, input, systems and signals meet. Small systems
 * defined here record the signals they receive; they are added before start(), and the tests then
 * raise signals directly or by running physics. The checks concern the order in which receivers
 * are called, who is skipped, and what a receiver may change for those after it. Other tests cover
 * join data, input of characters with and without a player, and what a game reset preserves.
 */
#include "platform/lockstep/navigation/nav_mesh_agent.h"
#include "sim/data/match/runtime_player.h"
#include "sim/state/signals/physics_system_base.h"
#include "sim/state/signals/signals.h"
#include "sim/state/state_test.h"

namespace detrix {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::SizeIs;
using FrameTest = StateTest;

struct JoinLog : SystemBase, ISignalOnPlayerDataSet {
    /// Each signal's player, and whether the last slot's data was there by then.
    std::vector<std::pair<int32_t, bool>> calls;

    void Update(Frame&) override {}
    void OnPlayerDataSet(Frame& f, int32_t player) override {
        // Looks at slot 2 even during the signal for slot 0, so true in both calls shows that all
        // data was stored before the first signal went out.
        calls.emplace_back(player, f.GetUnvalidatedPlayerData(2) != nullptr);
    }
};

struct Sleeper : SystemBase, ISignalStartOfFrame {
    int enabled = 0;
    int signalled = 0;

    bool StartEnabled() const override { return false; }
    void Update(Frame&) override {}
    void OnEnabled(Frame&) override {
        // Counted before the throw, so the test can tell that the hook ran once even though it
        // failed.
        ++enabled;
        fail("bad hook");
    }
    void StartOfFrame(Frame&) override { ++signalled; }
};

struct Waker : SystemBase, ISignalStartOfFrame {
    void Update(Frame&) override {}
    // Runs in every StartOfFrame, so from the second one on it asks for a system that is already
    // enabled, which must not run the hook again.
    void StartOfFrame(Frame& f) override { f.SystemEnable<Sleeper>(); }
};

struct ContactLog : SystemBase,
                    ISignalOnCollisionDynamic,
                    ISignalOnCollisionDynamicCharacterItem,
                    ISignalOnTriggerDynamicCharacterItem,
                    ISignalOnCollisionStatic,
                    ISignalOnCollisionStaticItem {
    std::vector<std::string> calls;

    void Update(Frame&) override {}
    void OnCollisionDynamic(Frame&, DynamicCollisionInfo info) override {
        calls.push_back(format("any, {0} first", info.EntityA->Type()));
    }
    void OnCollisionDynamicCharacterItem(Frame&, Character& c, Item&, DynamicCollisionInfo info) override {
        calls.push_back(format("pair, {0} first", info.EntityA->Type()));
        // The typed signal puts the entities in the order of its parameters, while the untyped one
        // keeps the order in which the contact was found.
        EXPECT_EQ(info.EntityA, &c);
        // The info comes by value, yet the flag must reach the physics step, which then leaves the
        // pair unresolved.
        info.setIgnoreCollision(true);
    }
    void OnTriggerDynamicCharacterItem(Frame&, Character&, Item&, DynamicCollisionInfo) override {
        calls.push_back("trigger");
    }
    void OnCollisionStatic(Frame&, StaticCollisionInfo info) override {
        calls.push_back(format("collider {0}", info.StaticData->colliderId));
    }
    void OnCollisionStaticItem(Frame&, Item&, StaticCollisionInfo) override { calls.push_back("item on collider"); }
};

TEST_F(FrameTest, JoinDataIsStoredBeforeAnySignalAndCountsOnceValidated) {
    auto& system = addSystem<JoinLog>();
    Frame& f = start();
    Frame earlier(context);
    earlier.CopyFrom(f);

    // The slots are given as 2 and 0, but the signals come in ascending slot order. Both players
    // share one sender, as the lookups by actor below show.
    beginTick(1, true, {{2, joinData(3, 70000)}, {0, joinData(1, 70000)}});
    f.UpdatePlayerData();
    EXPECT_THAT(system.calls, ElementsAre(std::pair(0, true), std::pair(2, true)));
    EXPECT_THAT(f.ActorIdToAllPlayers(70000), ElementsAre(0, 2));
    EXPECT_EQ(f.ActorIdToFirstPlayer(70000), some(0)) << "the lowest slot of the sender";
    EXPECT_TRUE(f.ActorIdToFirstPlayer(70001).isNone());
    // The earlier frame was copied before the join, so storing the data must not show up in it.
    EXPECT_EQ(earlier.GetUnvalidatedPlayerData(0), nullptr);

    // Stored data stays hidden from GetPlayerData and from the search by user until the slot's
    // validated bit is set.
    EXPECT_EQ(f.GetPlayerData(2), nullptr);
    EXPECT_TRUE(f.findPlayerRefByUserId(id(3)).isNone());
    f.Global().runtimePlayerDataValidated.Set(2);
    EXPECT_EQ(f.findPlayerRefByUserId(id(3)), some(2));
}

TEST_F(FrameTest, CutJoinDataAndCommandsAreSkipped) {
    auto& system = addSystem<JoinLog>();
    Frame& f = start();
    const Bytes whole = joinData(1, 1);
    // Tries every cut from 1 byte up to one short of the whole. Each must log exactly one error,
    // raise no signal and store nothing.
    for (size_t size = 1; size < whole.size(); ++size) {
        beginTick(1, true, {{0, Bytes(whole.begin(), whole.begin() + size)}});
        f.UpdatePlayerData();
    }
    EXPECT_THAT(log.errors(), SizeIs(whole.size() - 1));
    log.clear();

    // The bytes are complete this time, but the Command flag marks them as something other than
    // join data, so they are left alone.
    beginTick(2, true, {{0, whole}}, InputFlags::Command);
    f.UpdatePlayerData();
    EXPECT_THAT(system.calls, testing::IsEmpty());
    EXPECT_EQ(f.GetUnvalidatedPlayerData(0), nullptr);
}

TEST_F(FrameTest, EachCharacterHasItsOwnInput) {
    Frame& f = start();
    Character& joined = spawn(1);
    joined.type.assignPlayer(2);
    Character& absent = spawn(2);
    Character& alsoAbsent = spawn(3);
    Character& bot = spawn(4);

    Input held;
    held.jump = Button::fromHeld(true);
    for (const int32_t tick : {4, 5}) {
        beginTick(tick);
        f.SetPlayerInput(2, held);
        EXPECT_TRUE(f.input(joined).IsDown(InputButtons::jump));
        // The button is held in both ticks. It counts as pressed in tick 4, where it goes down,
        // and merely as down in tick 5, because the new input is compared with the one before.
        EXPECT_EQ(f.input(joined).WasPressed(InputButtons::jump), tick == 4);
    }
    EXPECT_THROW(f.SetPlayerInput(8, held), ArgumentOutOfRangeException);
    // A bot's input lives inside the character itself, so what is written there belongs to the
    // frame's own state.
    EXPECT_EQ(&f.input(bot), &bot.type.union_.botInput());

    const uint64_t checksum = f.CalculateChecksum();
    // This character has no player slot, yet its input is its own: writing it affects neither the
    // other absent one nor the checksum. Copies carry it along, and the next PreSimulatePrepare
    // sets it back to 0.
    f.input(absent).aim = 9;
    EXPECT_EQ(f.input(alsoAbsent).aim, 0);
    EXPECT_EQ(f.CalculateChecksum(), checksum);
    Frame copy(context);
    copy.CopyFrom(f);
    EXPECT_EQ(copy.input(*copy.GetCharacter(absent.entityRef())).aim, 9);
    f.PreSimulatePrepare();
    EXPECT_EQ(f.input(absent).aim, 0);
}

TEST_F(FrameTest, ASystemEnabledDuringASignalReceivesItEvenIfItsHookThrows) {
    addSystem<Waker>();
    auto& sleeper = addSystem<Sleeper>();
    Frame& f = start();
    // With the Waker off nobody enables the Sleeper, which starts disabled, so the first signal
    // passes it by.
    f.SystemDisable<Waker>();
    f.Signals().StartOfFrame();
    EXPECT_EQ(sleeper.signalled, 0);

    EXPECT_TRUE(f.SystemEnable<Waker>());
    f.Signals().StartOfFrame();
    f.Signals().StartOfFrame();
    // The first of the two signals wakes the Sleeper and still reaches it in the same round, as it
    // comes after the Waker. The failing hook is logged and does not undo the enabling, so the
    // second signal arrives too.
    EXPECT_EQ(sleeper.signalled, 2);
    EXPECT_EQ(sleeper.enabled, 1);
    EXPECT_FALSE(f.SystemEnable<Sleeper>()) << "already enabled";
    // JoinLog was never added, so the answer is false with a logged error, not an exception.
    EXPECT_FALSE(f.SystemIsEnabled<JoinLog>());
    EXPECT_THAT(log.errors(), ElementsAre(HasSubstr("bad hook"), HasSubstr("System 'JoinLog' not found")));
    log.clear();
}

struct Counter : SystemBase, ISignalEndOfFrame {
    int signalled = 0;

    void Update(Frame&) override {}
    void EndOfFrame(Frame&) override { ++signalled; }
};

// A system serves one game: its index is its bit in that game's frames, so a second game may not renumber it.
TEST_F(FrameTest, ASystemKeepsTheIndexThatItsFirstGameGaveIt) {
    addSystem<Waker>();
    const Counter& counter = addSystem<Counter>();
    FrameContext other;
    // Hands the Counter to a second context, where it would be the first system and get index 0.
    // It keeps index 1 and the attempt is logged.
    other.addSystem(context->systems.back());
    EXPECT_EQ(counter.RuntimeIndex(), 1);
    EXPECT_THAT(log.errors(), ElementsAre(HasSubstr("Can't change systems runtime index after game has started")));
    log.clear();
}

TEST_F(FrameTest, OnlyTheEnabledReceiversOfASignalHearItInEachWordOfTheEnabledSet) {
    std::vector<Counter*> counters;
    // Seventy systems take the enabled set past 64 bits, so it cannot fit in one word.
    for (int i = 0; i < 70; ++i) counters.push_back(&addSystem<Counter>());
    Frame& f = start();
    // Picks the bits at both sides of the 32 and 64 boundaries, the very first one and one in the
    // middle of a word.
    const std::vector<int32_t> disabled = {0, 31, 32, 45, 63, 64};
    // Disabled by index because the systems share one type, so naming the type could not tell them
    // apart.
    for (int32_t index : disabled) f.SystemDisable(counters[index]->RuntimeIndex());

    f.Signals().EndOfFrame();
    for (int i = 0; i < 70; ++i) {
        const bool off = std::ranges::find(disabled, i) != disabled.end();
        EXPECT_EQ(counters[i]->signalled, off ? 0 : 1) << "system " << i;
    }
}

TEST_F(FrameTest, ContactsReachTheSignalsOfTheirKinds) {
    // The box reaches 1 up from its centre at -1.4, so its top is at -0.4. The item's circle
    // around the origin reaches down to -0.5 and touches it; the character's reaches down to 0 and
    // does not.
    map.staticColliders = {{.position = {0, -1.4_fp}, .shape = {.type = DynamicShapeType::Box, .extents = {5, 1}}}};
    map.loaded();
    auto& physics = addSystem<PhysicsSystemBase>();
    auto& system = addSystem<ContactLog>();
    Frame& f = start();
    Item& item = *f.CreateItem();
    item.dynamicBody.initDynamic(DynamicShape::createCircle(0.5_fp), 1);
    // The centres are about 0.71 apart and the radii add up to 1, so the two circles overlap.
    Character& character = spawn(1, None, {0.5_fp, 0.5_fp});
    character.dynamicBody.initDynamic(DynamicShape::createCircle(0.5_fp), 1);

    physics.Update(f);
    // Every contact is told twice, first through the general signal and then through the one for
    // its kinds.
    EXPECT_THAT(system.calls,
                ElementsAre("any, Item first", "pair, Character first", "collider 1", "item on collider"));
    EXPECT_EQ(character.transform2D.position.x, 0.5_fp) << "the ignored contact pushed";

    system.calls.clear();
    // A body marked as a trigger makes the same overlap go out as a trigger signal instead of a
    // collision.
    character.dynamicBody.isTrigger = true;
    physics.Update(f);
    EXPECT_THAT(system.calls, testing::Contains("trigger"));

    system.calls.clear();
    // The item still holds its slot until cleanup, but physics already treats it as gone, for the
    // character as well as for the collider.
    f.DestroyItem(&item);
    physics.Update(f);
    EXPECT_THAT(system.calls, testing::IsEmpty());
}

struct Navigator : SystemBase,
                   ISignalOnNavMeshTargetReached,
                   ISignalOnNavMeshUpdateSteering,
                   ISignalOnNavMeshUpdateAvoidance {
    void Update(Frame&) override {}
    void OnNavMeshTargetReached(Frame&, NavMeshAgent& agent, Entity& entity) override {
        calls->push_back(format("{0} reached, {1}", RuntimeIndex(), entity.Type()));
        EXPECT_EQ(agent.target, FPVector2(3, 0));
        agent.hasTarget = false;
    }
    void OnNavMeshUpdateSteering(Frame&, NavMeshAgent&, Entity& entity, NavMeshSteeringData& data) override {
        calls->push_back(format("{0} steers {1}", RuntimeIndex(), entity.Type()));
        // Adds to what earlier receivers left rather than replacing it, so the final value tells
        // how many were called.
        data.desiredVelocity.x += 1;
    }
    void OnNavMeshUpdateAvoidance(Frame&, NavMeshAgent&, Entity& a, NavMeshAgent&, Entity& b,
                                  NavMeshAvoidanceData& data) override {
        calls->push_back(format("{0} parts {1} from {2}", RuntimeIndex(), a.Type(), b.Type()));
        data.ignoreDefault = true;
    }

    // Points to a list shared by the navigators of one test, so that the order between systems is
    // visible. It must be set before any signal is raised.
    std::vector<std::string>* calls = nullptr;
};

// No system of the game's list walks the mesh, so nothing raises these here; a system that does reaches the rules.
TEST_F(FrameTest, NavigationSignalsReachTheEnabledReceiversInOrderWithWhatTheyChange) {
    std::vector<std::string> calls;
    std::vector<Navigator*> navigators;
    for (int i = 0; i < 3; ++i) (navigators.push_back(&addSystem<Navigator>()), navigators.back()->calls = &calls);
    Frame& f = start();
    const int32_t first = navigators[0]->RuntimeIndex(), last = navigators[2]->RuntimeIndex();
    // Takes out the middle of three, so the signals have to skip a gap and still reach the last
    // one.
    f.SystemDisable(navigators[1]->RuntimeIndex());
    Item& item = *f.CreateItem();
    Character& character = spawn(1);

    NavMeshAgent agent{.target = {3, 0}, .hasTarget = true}, other;
    f.Signals().OnNavMeshTargetReached(agent, item);
    NavMeshSteeringData steering;
    f.Signals().OnNavMeshUpdateSteering(agent, character, steering);
    NavMeshAvoidanceData avoidance;
    f.Signals().OnNavMeshUpdateAvoidance(agent, character, other, item, avoidance);
    EXPECT_THAT(calls, ElementsAre(format("{0} reached, Item", first), format("{0} reached, Item", last),
                                   format("{0} steers Character", first), format("{0} steers Character", last),
                                   format("{0} parts Character from Item", first),
                                   format("{0} parts Character from Item", last)));
    // The first receiver has already cleared the target, and the signal still went on to the last
    // one, as the calls show.
    EXPECT_FALSE(agent.hasTarget);
    // Two enabled receivers each added 1 to the same data.
    EXPECT_EQ(steering.desiredVelocity.x, 2);
    EXPECT_TRUE(avoidance.ignoreDefault);
}

TEST_F(FrameTest, AResetKeepsOnlyWinsExperienceAndTheGenerator) {
    Frame& f = start();
    PlayerStats& stats = spawn(1).stats(f);
    stats = {.score = 5, .kills = 3, .deaths = 2, .wins = 1};
    // Set after the assignment above, which replaces the whole record and would wipe it.
    stats.weaponXPs[0].xp = 8;
    f.RNG().next();
    setClock(100);

    // A new frame given just what a reset should preserve: the generator one draw on, the win and
    // the weapon experience. Equal checksums then show that score, kills, deaths, clock and the
    // character are all gone.
    Frame expected(context);
    expected.RNG().next();
    expected.Global().playerStats[0].wins = 1;
    expected.Global().playerStats[0].weaponXPs[0].xp = 8;
    EXPECT_EQ(f.resetGameState().asset(), &map);
    EXPECT_EQ(f.CalculateChecksum(), expected.CalculateChecksum());

    // Without an argument the reset above kept the current map. Here the map is cleared first, so
    // it can come only from the argument.
    f.setMap({});
    EXPECT_EQ(f.resetGameState(&map).asset(), &map) << "the next map";
    EXPECT_EQ(&f.map(), &map);
}

} // namespace
} // namespace detrix
