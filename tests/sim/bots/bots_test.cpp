/*
 * Exercises the bots' path search, movement, shooting and target weights on small hand-built
 * graphs. Some tests call a search, a scan or `calculate` directly and compare the answer with a
 * known one or with a plain walk over everything; others let a match run and watch where the
 * characters go. Graphs, assets and switches are set up before `start()`, except where a test is
 * about noticing a later change. Peers have to arrive at the same match, so ties, checksums and
 * bot states are compared exactly.
 */
#include <cstring>
#include <random>

#include "sim/bots/bot_scenario.h"
#include "sim/systems/detrix_game.h"
#include "sim/systems/items/item_system.h"
#include "sim/values/fp_exts.h"

namespace detrix {
namespace {

using Way = BotWaypointNode::Connection::Type;

class Bots : public BotScenario {
protected:
    // Gives the first node to head for on the way from `from` to `to`, or `WAYPOINT_NONE` if no
    // way leads there. The scan records in the frame which characters are near which connections,
    // so it has to run before the dictionary is built from that frame. Doing both on each call
    // lets a test change the frame between two questions.
    int32_t nextNode(int32_t from, int32_t to, PathWeightModifiers modifiers = {}) {
        ActiveConnections connections(static_cast<size_t>(extras.waypoints.totalConnections));
        ActiveConnections::recalculateClosestConnections(f(), 0.5_fp, cache.waypointIndex);
        connections.initConnectionDict(f());
        const PathSearch search{f(), character(), extras.waypoints, modifiers, cache, connections};
        return search.determineNextWaypoint(from, to);
    }
};

// The order among equals decides which of two equally long paths wins, so it is pinned here. After
// the six calls the heap reads 4 0 2 3 1 5 by name. Taking out 4 and then 0 brings 1 from the end
// to the root, where it stays because equals do not swap, and so it leaves before 3 and 2.
TEST(PriorityQueue, EqualElementsLeaveInTheHeapsOwnOrder) {
    PriorityQueue<DijkstraElement> queue;
    int32_t name = 0;
    for (const int length : {1, 1, 1, 1, 0, 2}) queue.Enqueue({length, 0, name++, 0});
    std::vector<int32_t> order;
    while (queue.Count() > 0) {
        order.push_back(queue.Dequeue().currentIdx);
        EXPECT_TRUE(queue.IsConsistent());
    }
    EXPECT_EQ(order, (std::vector{4, 0, 1, 3, 2, 5}));
    EXPECT_ANY_THROW(queue.Dequeue());
}

// The text lists the heap's array and not the order of insertion: 3 rose above the 5 that was put
// in first.
TEST(PriorityQueue, ReadsAsItsHeapInOrderAndItsCount) {
    PriorityQueue<int> queue;
    EXPECT_EQ(queue.ToString(), "count = 0");
    for (const int each : {5, 3}) queue.Enqueue(each);
    EXPECT_EQ(queue.ToString(), "3 5 count = 2");
}

// The straight way through node 1 is 20 long and the detour through node 3 about 24.4. One enemy
// at x = 5, on the second half of the straight way, is enough at weight 10 to make the detour win,
// while a negative weight leaves the straight way ahead.
TEST_F(Bots, APathAvoidsEnemiesAndBlockedWaysUnlessThereIsNoOther) {
    addNodes({{-10, 1}, {0, 1}, {10, 1}, {0, 8}, {30, 1}, {40, 1}});
    for (const auto& [a, b] : {std::pair{0, 1}, {1, 2}, {0, 3}, {3, 2}}) connectBoth(a, b);
    // Body 0 blocks the one connection to node 4, yet the search still answers with it below, as a
    // blocked way is better than none. The reference is used at once because a further connection
    // from the same node may move the vector's elements.
    connect(1, 4).blockingBodiesIdx = {0};
    addAssets("cloak: {type: CharacterAbilityInvisibility, Settings: {}}");
    hero.ability = &asset<CharacterAbility>("cloak");
    addPlayer({-10, 0});
    addPlayer({5, 0});
    start();
    EXPECT_EQ(nextNode(0, 2), 1);
    EXPECT_EQ(nextNode(0, 2, {.enemy = 10}), 3);
    EXPECT_EQ(nextNode(0, 2, {.enemy = -10}), 1);
    EXPECT_EQ(nextNode(0, 4), 1);
    // Node 5 exists but nothing leads to it, which is an ordinary answer; index 6 lies outside the
    // graph and throws.
    EXPECT_EQ(nextNode(0, 5), WAYPOINT_NONE);
    EXPECT_ANY_THROW(nextNode(0, 6));
    // An enemy unseen weighs nothing.
    character(1).ability.active = true;
    EXPECT_EQ(nextNode(0, 2, {.enemy = 10}), 1);
}

// Nodes 0 to 3 form a square whose sides are all equally long, so both ways between opposite
// corners tie. Node 0 lists the way to 2 first, and node 3 the way to 1.
TEST_F(Bots, OfEqualPathsTheFirstListedWinsUnlessItIsBlockedOrATeleportIsShorter) {
    addNodes({{0, 20}, {5, 25}, {5, 15}, {10, 20}, {-40, 40}});
    for (const auto& [from, to] : {std::pair{0, 2}, {0, 1}, {1, 3}, {2, 3}, {3, 1}, {3, 2}, {1, 0}, {2, 0}, {1, 4}})
        connect(from, to);
    // This is the connection from 3 to 1. While body 0 exists, the tie from 3 to 0 goes to node 2,
    // although it is listed second; once the body is destroyed, the first listed wins again.
    extras.waypoints.nodes[3].connections[0].blockingBodiesIdx = {0};
    // By distance, node 4 would be reached sooner through 1, at about 7.1 + 47.4 against 7.1 +
    // 51.5 through 2. That the search picks 2 shows that a teleport does not cost the distance it
    // spans.
    connect(2, 4, Way::Teleport);
    addPlayer();
    start();
    EXPECT_EQ(nextNode(0, 3), 2);
    EXPECT_EQ(nextNode(3, 0), 2);
    EXPECT_EQ(nextNode(0, 4), 2);
    f().DestroyEntityInternal(f().Entities().anchorableBodies[0].entityRef());
    EXPECT_EQ(nextNode(3, 0), 1);
}

TEST_F(Bots, AGraphThatTheFrameCannotChangeAnswersFromRowsAsEachSearchWould) {
    // A lattice of equal steps, full of ties, with a shortcut, a one-way step and a node that nothing reaches.
    for (int32_t row = 0; row < 4; ++row)
        for (int32_t column = 0; column < 4; ++column) addNodes({{5 * column, 5 * row + 1}});
    for (int32_t node = 0; node < 16; ++node) {
        if (node % 4 < 3) connectBoth(node, node + 1);
        if (node < 12) connectBoth(node, node + 4);
    }
    connect(15, 0, Way::Teleport);
    // Node 16 is added on the next line; a connection stores just the index, so the order does not
    // matter before the start.
    connect(3, 16);
    addNodes({{40, 1}, {50, 1}});
    addPlayer();
    start();
    // Left empty, as without weight modifiers no character near a connection can change a path.
    const ActiveConnections connections;
    const PathSearch search{f(), character(), extras.waypoints, {}, cache, connections};
    for (int32_t start = 0; start < 18; ++start)
        for (int32_t target = 0; target < 18; ++target)
            EXPECT_EQ(search.calculatePath(start, target), search.calculatePath(start, target, false))
                << start << " to " << target;
    EXPECT_TRUE(cache.waypointIndex.pathsAreStatic());
    EXPECT_ANY_THROW(static_cast<void>(search.calculatePath(0, 18)));

    // Once told that it may have, it sees that the graph has changed where it lies.
    EXPECT_EQ(nextNode(0, 5), 1);
    extras.waypoints.nodes[0].connections[0].blockingBodiesIdx = {0};
    extras.waypoints.initialize();
    // The cache keeps its verdict on the graph until asked again. With a blocking body the answer
    // depends on the frame, so the rows no longer apply and the tie from 0 to 5 goes to 4 instead
    // of 1.
    cache.waypointIndex.askAgain();
    EXPECT_EQ(nextNode(0, 5), 4);
    EXPECT_FALSE(cache.waypointIndex.pathsAreStatic());
}

// Both lookups have to agree on the distance and also on which of several equally close nodes they
// name. The steps of 0.75 reach x = 0 exactly, midway between the nodes at -3 and 3.
TEST_F(Bots, TheClosestNodeBySortedNodesIsThatOfAScanOfAll) {
    // Nodes on the same spot, nodes the same distance apart, and one that rides on a body.
    addNodes({{3, 1}, {-3, 1}, {0, 4}, {3, 1}, {0, -2}, {-6, 7}, {6, 7}, {0, 4}, {9, 1}});
    // This node's place comes from body 0 in the frame and not from the graph, so a sorted list of
    // fixed places cannot answer for it alone.
    extras.waypoints.nodes.push_back({.type = BotWaypointNode::Type::Attached, .attached = {.offset = {0, 1}}});
    addPlayer();
    start();
    const BotWaypoints& waypoints = extras.waypoints;
    for (FP x = -12; x <= 12; x += 0.75_fp) {
        for (FP y = -4; y <= 10; y += 0.75_fp) {
            const Closest<int32_t> scanned = findClosestNode(f(), waypoints, {x, y});
            const Closest<int32_t> sorted = findClosestNode(f(), waypoints, {x, y}, cache.waypointIndex);
            EXPECT_EQ(sorted.a, scanned.a) << x.asDouble() << ", " << y.asDouble();
            EXPECT_EQ(sorted.distanceSquared, scanned.distanceSquared);
        }
    }
    EXPECT_EQ(findClosestNode(f(), waypoints, {0, 6}, cache.waypointIndex).a, 9);
    // Nodes 0 and 3 share this spot, and the lower index wins.
    EXPECT_EQ(findClosestNode(f(), waypoints, {3, 1}, cache.waypointIndex).a, 0);
    // Far outside the graph the squared distance is about 900 million, and the rightmost node
    // still has to be found.
    EXPECT_EQ(findClosestNode(f(), waypoints, {30000, 1}, cache.waypointIndex).a, 8);
}

// From 0 to 2 the friend at -5 comes first and its -10 offsets the 10 of the enemy at 5, so the
// straight way stays best. From 2 to 0 the enemy comes first, the friend behind it earns nothing
// back, and the detour through 3 wins.
TEST_F(Bots, AFriendOnTheWayIsOnlyACreditAgainstEnemiesFurtherOn) {
    addNodes({{-10, 1}, {0, 1}, {10, 1}, {0, 8}});
    for (const auto& [a, b] : {std::pair{0, 1}, {1, 2}, {0, 3}, {3, 2}}) connectBoth(a, b);
    addPlayer({-10, 0}, Team::A);
    addPlayer({-5, 0}, Team::A);
    addPlayer({5, 0}, Team::B);
    start(GameMode::TeamDeathmatch);
    EXPECT_EQ(nextNode(0, 2, {.enemy = 10, .friend_ = -10}), 1);
    EXPECT_EQ(nextNode(2, 0, {.enemy = 10, .friend_ = -10}), 3);
}

// The boxes are given by centre and half size: the left one ends at x = -10 with its top at 8, the
// right one spans -3 to 5 with its top at 11. The player stands on the floor under the right one.
// Each wait covers one phase, so a failure tells whether the stop, the air jump, the landing or
// the descent went wrong.
TEST_F(Bots, ABotStopsBeforeAGapAirJumpsAcrossAndStepsOffToTheSide) {
    addBox({-15, 4}, {5, 4});
    addBox({1, 10.5_fp}, {4, 0.5_fp});
    addNodes({{-18, 9}, {-11, 9}, {-1, 12}, {4, 12}, {4.5_fp, 1}});
    connect(0, 1);
    connect(1, 2, Way::StopAndJump);
    connect(2, 3);
    connect(3, 4, Way::DescentRight);
    // How near to a node the bot must be to count as standing on it. Nodes lie 1 above the ground
    // here, so the height range has to reach that far.
    cfg.stayOnPointXThreshold = 0.5_fp;
    cfg.stayOnPointYRange = {-1, 1};
    extras.anchorableBodies.clear();
    addPlayer({3, 0});
    addBot({-18, 8});
    start();
    ASSERT_TRUE(stepUntil([&] { return character(1).botState.connectionState == ConnectionState::StartedJumping; }));
    ASSERT_TRUE(stepUntil([&] { return character(1).jumpState == JumpState::InAirJumped; }, 30));
    ASSERT_TRUE(stepUntil([&] { return position(1).x > 0; }, 60));
    // Above 11 the bot is on or over the right box; at a lower height it would have passed x = 0
    // underneath.
    EXPECT_GT(position(1).y, 11);
    EXPECT_TRUE(stepUntil([&] { return distance(position(0), position(1)) < 1; }, 120));
}

TEST_F(Bots, ABotThatFallsOntoTheStartOfAStopAndJumpJumpsOnlyOnceItHasLanded) {
    addBox({-15, 4}, {5, 4});
    addBox({1, 10.5_fp}, {4, 0.5_fp});
    addNodes({{-11, 9}, {-1, 12}, {4, 12}});
    connect(0, 1, Way::StopAndJump);
    connect(1, 2);
    cfg.stayOnPointXThreshold = 0.5_fp;
    cfg.stayOnPointYRange = {-1, 1};
    extras.anchorableBodies.clear();
    addPlayer({3, 11});
    addBot({-11, 13});
    start();
    // The wait ends on the first tick with this state, so the jump state read next is the one with
    // which the jump began. Bot and node share x = -11, so the bot is in place sideways while
    // still 5 above the box.
    ASSERT_TRUE(stepUntil([&] { return character(1).botState.connectionState == ConnectionState::StartedJumping; }));
    EXPECT_EQ(character(1).jumpState, JumpState::Grounded);
    EXPECT_TRUE(stepUntil([&] { return position(1).x > 0 && position(1).y > 11; }, 90));
}

// The enemy stands at node 2, so a bot that treated the last connection as an ordinary one would
// walk on towards x = 20 within these 120 ticks.
TEST_F(Bots, ABotHoldsItsPositionOnSuchAConnection) {
    addNodes({{-10, 1}, {0, 1}, {20, 1}});
    connect(0, 1);
    connect(1, 2, Way::HoldPosition);
    cfg.stayOnPointYRange = {-1, 1};
    cfg.movePredictionRatio = 0.1_fp;
    addPlayer({20, 0});
    addBot({-10, 0});
    start();
    step(120);
    EXPECT_LT(FPMath::abs(position(1).x), 1);
    EXPECT_EQ(f().input(character(1)).movementType(), MovementType::Still);
}

struct ConnectionCase {
    std::string_view name;
    Way type;
    /// The connection leads from (0, 1) to here, and the bot stands on the floor at `botX`.
    FPVector2 next;
    // Chosen so that walking straight towards `next` would give the opposite of `first` in each
    // case below.
    FP botX;
    MovementType first;
};

class ConnectionKind : public Bots, public testing::WithParamInterface<ConnectionCase> {};

// One tick is enough, as just the first direction is checked. For the descents, the step-off
// points are 12 - 2 = 10 and 12 + 2 = 14, so the bot at 11 goes left and the one at 13 right. The
// tunnel's middle height is (1 + 41) / 2 = 21, well above the bot on the floor.
TEST_P(ConnectionKind, LeadsTheBotFirstWhereItsKindSays) {
    const ConnectionCase& each = GetParam();
    addNodes({{0, 1}, each.next});
    connect(0, 1, each.type);
    // Fixes the destination at node 1, so that the player at -40 does not draw the bot elsewhere.
    switches.ForcedTarget = some(each.next);
    addPlayer({-40, 0});
    addBot({each.botX, 0});
    start();
    step();
    EXPECT_EQ(character(1).botState.nextTargetWaypointIdx, 1);
    EXPECT_EQ(f().input(character(1)).movementType(), each.first);
}

// A teleporter at the source carries the bot; a tunnel is entered from below its middle height; a descent steps off
// 2 units to its side of the lower node.
INSTANTIATE_TEST_SUITE_P(
    , ConnectionKind,
    testing::Values(ConnectionCase{"Teleport", Way::Teleport, {20, -30}, 3, MovementType::Left},
                    ConnectionCase{"JumpOverTunnel", Way::JumpOverTunnel, {10, 41}, 3, MovementType::Left},
                    ConnectionCase{"DescentLeft", Way::DescentLeft, {12, -30}, 11, MovementType::Left},
                    ConnectionCase{"DescentRight", Way::DescentRight, {12, -30}, 13, MovementType::Right}),
    [](const auto& each) { return std::string(each.param.name); });

TEST_F(Bots, ALeaverIsDrivenAtItsOwnDifficultyUntilItReturns) {
    addAssets("other: {type: BotData}");
    auto& difficulties = asset<BotDifficultyData>("bots").botDatas;
    // Pushed last, and difficulty 9 of the second player resolves to it below.
    difficulties.push_back(&asset<BotData>("other"));
    addCorridor();
    addPlayer({-10, 0}).difficulty = BotDifficulty(0);
    addPlayer({20, 0}).difficulty = BotDifficulty(9);
    start();
    EXPECT_EQ(&BotSystem::botDataForCharacter(f(), character(1), cache), &asset<BotData>("other"));
    // A local session never marks its own players as absent.
    const auto simulate = [&](InputFlags flags) {
        auto inputs = f().tickInputs();
        ++inputs.tick;
        inputs.inputs[0].flags = flags;
        f().beginTick(inputs, true, session().commandSerializer());
        game().simulate(f());
    };

    simulate(InputFlags::PlayerNotPresent);
    EXPECT_EQ(f().input(character(0)).movementType(), MovementType::Right);
    for (int tick = 0; tick < 60; ++tick) simulate(InputFlags::PlayerNotPresent);
    EXPECT_GT(position(0).x, 0);

    simulate(InputFlags::None);
    EXPECT_EQ(f().input(character(0)).movementType(), MovementType::Still);
    // The bot's path is dropped on return, so a later absence starts from where the character then
    // is and not from an old node.
    EXPECT_EQ(character(0).botState.currentWaypointIdx, WAYPOINT_NONE);
}

TEST_F(Bots, TwoPlayersWithoutSlotsAreEachDrivenByTheirOwnBot) {
    addCorridor();
    addPlayer({-20, 0});
    addPlayer({20, 0});
    create();
    // Read between `create` and `join` and put back afterwards, so that the match runs with both
    // characters as they were before anyone joined.
    const CharacterType unassigned[] = {character(0).type, character(1).type};
    join();
    for (const int who : {0, 1}) character(who).type = unassigned[who];
    step(30);
    // Both leave their ends of the corridor and approach each other, so neither is moved by the
    // other's input.
    EXPECT_GT(position(0).x, -15);
    EXPECT_LT(position(1).x, 15);
}

// Bad aim brings random draws into play and the weight for enemies brings in the connection scan.
// If a bot relied on something that the snapshot does not carry, the checksums would drift apart
// over the 200 ticks.
TEST_F(Bots, APeerThatJoinsFromASnapshotDrivesTheBotsAlike) {
    addCorridor();
    cfg.shootingRange = 10;
    cfg.maxBadAim = Rotation::degrees(10);
    cfg.avoidEnemies = {.enemy = 10};
    addPlayer({-30, 0}, Team::A);
    addBot({-10, 0}, Team::A);
    addBot({10, 0}, Team::B);
    start(GameMode::CaptureTheFlag);
    step(21);
    // Kept in a variable because the order in which the arguments of `EXPECT_EQ` are evaluated is
    // not fixed, and the own checksum has to be read after the run.
    const uint64_t late = checksumOfLateJoinerAfter(200);
    EXPECT_EQ(late, f().CalculateChecksum());
}

TEST_F(Bots, WithTheMatchsSwitchBotsDriveThePlayersAndALateJoinerAgrees) {
    addCorridor();
    addPlayer({-10, 0});
    addPlayer({20, 0});
    switches.BotsDriveEveryone = true;
    start();
    EXPECT_EQ(f().runtimeConfig().Switches, switches);
    step(60);
    EXPECT_GT(position(0).x, 0);
    EXPECT_LT(position(1).x, 20);
    const uint64_t late = checksumOfLateJoinerAfter(60);
    EXPECT_EQ(late, f().CalculateChecksum());
}

// Drawn by each other, the two would meet in the middle. Instead the first walks away from the
// second, and the second follows the same way to the forced target at -20.
TEST_F(Bots, AForcedTargetInTheMatchsSwitchesDrivesEveryCharacterThere) {
    addCorridor();
    addPlayer({-10, 0});
    addPlayer({20, 0});
    switches.ForcedTarget = some(FPVector2{-20, 1});
    start();
    step(60);
    EXPECT_LT(position(0).x, -15);
    EXPECT_LT(position(1).x, 15);
}

// The player is 10 away and the range is 30, so an ordinary bot would shoot. The step state is set
// by hand to start the guide at the walk to the end point; an untouched default aim shows that it
// does not even take aim.
TEST_F(Bots, TheGuideWalksItsStepAndNeverFires) {
    addCorridor();
    cfg.shootingRange = 30;
    cfg.stopMovingWithinWaypointRadius = 0.3_fp;
    addPlayer({-5, 0});
    addBot({-15, 0});
    start(GameMode::Tutorial);
    f().Global().gameModeState.tutorial().stepState = TutorialStepState::GoingToEndPoint;
    EXPECT_TRUE(stepUntil([&] { return events<EventTutorialHint>().size() == 2; }));
    EXPECT_TRUE(events<EventWeaponShot>().empty());
    EXPECT_EQ(f().input(character(1)).aim, Input::defaultAim);
}

TEST_F(Bots, ABotClimbsToItsEnemyAndKillsIt) {
    // Spans x from 10 to 20 with its top at 3, so the `Jump` from (7, 1) to (12, 4) is the one
    // connection leading up to the player.
    addBox({15, 1.5_fp}, {5, 1.5_fp});
    addNodes({{-10, 1}, {7, 1}, {12, 4}, {18, 4}});
    connectBoth(0, 1);
    connect(1, 2, Way::Jump);
    connectBoth(2, 3);
    cfg.shootingRange = 5;
    hero.health._max = 75;
    addPlayer({18, 3});
    addBot({-10, 0});
    start();
    EXPECT_TRUE(stepUntil([&] { return character(0).isDead(); }, 600));
    EXPECT_GT(position(1).y, 3);
    // A running match with a bot in it must not allocate memory in a step.
    EXPECT_EQ(allocationsOfLastStep(), 0);
}

TEST_F(Bots, AutoMoveSteersWithoutTouchingTheFrame) {
    addCorridor();
    // Ranges with two different ends make the bot draw random durations. Were they drawn from or
    // stored in the frame, the checksum below would change.
    cfg.moveAwayEvery = cfg.moveAwayFor = {10, 20};
    cfg.shootToggle.shootDuration = {10, 20};
    edit(modes.tutorial).steps = {{.startPoint = {10, 1}, .timeSpentAtEachEnd = {10, 20}, .pointCheckDistance = 100}};
    addPlayer();
    start(GameMode::Tutorial);
    f().Global().gameModeState.tutorial().stepState = TutorialStepState::GoingToStartPoint;
    const uint64_t before = f().CalculateChecksum();
    // Hints raised so far are dropped, so that the check at the end sees just those of `runBot`.
    clearEvents();

    BotState state;
    BotSystem::resetBotState(state);
    Input input;
    BotSystem::runBot(f(), cfg, character(), input, None, cache, {}, true, state);
    EXPECT_NE(input.movementType(), MovementType::Still);
    EXPECT_EQ(f().CalculateChecksum(), before);
    EXPECT_TRUE(events<EventTutorialHint>().empty());
}

// Outside a tutorial, auto-move also shoots, but strikes and uses its ability only for bots.
TEST_F(Bots, AutoMoveShootsButNeitherStrikesNorUsesItsAbility) {
    addAssets(
        "power: {type: CharacterAbilityPushAway, Settings: {range: 5, damageOverTime: {damageType: plain_damage}}}");
    hero.ability = &asset<CharacterAbility>("power");
    addCorridor();
    cfg.shootingRange = 10;
    // Certain chances and a fixed interval of 10 rule out luck: over 30 ticks next to an enemy, a
    // bot free to strike or use its ability would have done so.
    cfg.meleeCheckChance = cfg.tryToUseAbilityChance = Percentage{1};
    cfg.tryToUseAbilityEvery = {10, 10};
    addPlayer({-1, 0});
    addBot({0, 0});
    start();
    BotState state;
    BotSystem::resetBotState(state);
    bool shot = false, struck = false, used = false;
    for (int tick = 0; tick < 30; ++tick) {
        // The input is inspected and not passed to the match, so the player stays where it is. A
        // new one per tick keeps a button of an earlier tick from counting twice.
        Input input;
        BotSystem::runBot(f(), cfg, character(), input, None, cache, {}, true, state);
        shot |= input.ranged.isDown();
        struck |= input.melee.isDown();
        used |= input.ability.isDown();
        step();
    }
    EXPECT_TRUE(shot);
    EXPECT_FALSE(struck);
    EXPECT_FALSE(used);
}

// `expected` starts as a copy and gets just the fields that a reset changes. What is not assigned
// below, such as `noShootingUntil`, `lastAim` and `framesFacingThisDirection`, therefore has to
// survive. Comparing the bytes also catches a reset that touches a field not named here.
TEST_F(Bots, AResetBotStateStartsItsPathAndTimersAfreshAndKeepsItsAim) {
    BotState state;
    state.mustJumpUntil = state.noMovementUntil = state.positionRecordedAt = 7;
    state.nextFrameUseAbility = state.nextFrameCheckMelee = state.noShootingUntil = 7;
    state.currentWaypointIdx = state.nextTargetWaypointIdx = state.finalTargetWaypointIdx = 3;
    state.startedJump = true;
    state.recordedPosition = {1, 2};
    state.lastAim = 0.5_fp;
    state.framesFacingThisDirection = 9;
    BotState expected = state;
    BotSystem::resetBotState(state);

    // The lowest usable coordinates stand for having no place, both for the recorded position and
    // for the movement target.
    constexpr FPVector2 nowhere{FP::usableMin, FP::usableMin};
    expected.mustJumpUntil = expected.noMovementUntil = expected.positionRecordedAt = 0;
    expected.nextFrameUseAbility = expected.nextFrameCheckMelee = 0;
    expected.currentWaypointIdx = expected.nextTargetWaypointIdx = expected.finalTargetWaypointIdx = WAYPOINT_NONE;
    expected.startedJump = false;
    expected.recordedPosition = nowhere;
    expected.movementTarget = BotMovementTarget{nowhere};
    EXPECT_EQ(std::memcmp(&state, &expected, sizeof state), 0);
}

// The first 5 ticks give the bot a state worth keeping. Comparing its bytes shows that no timer,
// node or aim changes once the end is set.
TEST_F(Bots, AfterTheMatchHasEndedABotDecidesNothing) {
    addCorridor();
    addPlayer({-20, 0});
    addBot({20, 0});
    start();
    step(5);
    f().Global().frameMatchEnded = f().NumberGame();
    const BotState before = character(1).botState;
    step(20);
    EXPECT_EQ(std::memcmp(&character(1).botState, &before, sizeof before), 0);
}

// The developer's weights for team B send its bot to the furthest enemy instead of the closest.
TEST_F(Bots, TheMatchsWeightsForTeamBLeadItsBots) {
    addCorridor();
    MoveTo weights;
    // A positive weight makes the score grow with distance: from 10, the player at -20 scores 30
    // and the one at 15 scores 5, so the bot goes left past 0.
    weights.hostileCharacter.distanceTo.distanceToItem = 1;
    switches.TeamBMoveTo = some(weights);
    addPlayer({-20, 0}, Team::A);
    addPlayer({15, 0}, Team::A);
    addBot({10, 0}, Team::B);
    start(GameMode::TeamDeathmatch);
    step(60);
    EXPECT_LT(position(2).x, 0);
}

// Armour counts up to the most the bot can wear, a pack by the hp it would heal, and a weapon by the score tables of
// what the bot holds and of what is offered; the bot's own armour weighs by its own weight.
TEST_F(Bots, WeightsScorePickupsByWhatTheyWouldGiveAndWeaponsByTheirTables) {
    addAssets(R"(
rifle: {type: RangedWeaponData, Settings: {item: rifle_item, _clipSize: 8, _startingClipSize: 4, projectile: pistol_ray}}
rifle_item: {type: ItemTypeDataRangedWeapon, Settings: {rangedWeapon: rifle, body: {shape: {type: Circle, radius: 0.4}, mass: 1}}}
carbine: {type: RangedWeaponData, Settings: {item: carbine_item, _clipSize: 8, _startingClipSize: 4, projectile: pistol_ray}}
carbine_item: {type: ItemTypeDataRangedWeapon, Settings: {rangedWeapon: carbine, body: {shape: {type: Circle, radius: 0.4}, mass: 1}}}
vest: {type: ItemTypeDataArmor, Settings: {armor: 500, body: {shape: {type: Circle, radius: 0.4}, mass: 1}}}
pack: {type: ItemTypeDataHealth, Settings: {restoredHP: 10, body: {shape: {type: Circle, radius: 0.4}, mass: 1}}}
)");
    hero.armor._max = 150;
    addPlayer({0, 0}, Team::A);
    addPlayer({9, 0}, Team::B);
    start(GameMode::TeamDeathmatch);
    for (const auto& [name, x] : {std::pair{"vest", 3}, {"pack", 20}, {"carbine_item", 30}})
        ItemSystem::createItem(f(), {x, 0}, &asset<ItemTypeData>(name), {.lockPosition = true});
    const FP toVest = distance(position(), f().searchForItem(&asset<ItemTypeData>("vest"))->transform2D.position);
    character().inventory.ranged.weapon = &asset<RangedWeaponData>("rifle");
    character().health.hp = 60;
    // The armor worn is not subtracted: the vest of 500 counts as the maximum of 150 and not as
    // the 130 still lacking.
    character().health.armor = 20;

    MoveTo weights;
    weights.armor.wouldGetArmor = 1;
    weights.armor.distanceTo.distanceToItem = 1;
    weights.health.wouldHealHp = 2;
    weights.differentWeapon.targetWeaponScores.entries = {{.weapon = &asset<RangedWeaponData>("carbine"), .score = 7}};
    weights.hostileCharacter.targetWeaponScores.entries = {{.weapon = &pistol, .score = 5}};
    weights.friendlyCharacter.yourHealthFields.currentArmorAbsolute = 3;
    std::vector<std::string> heard;
    static_cast<void>(calculate(weights, f(), character(), [&](const std::string& line) { heard.push_back(line); }));
    // Counts the candidates with this total. The line about the pick is left out, as it would
    // count the winner a second time.
    const auto scored = [&](FP value) {
        return std::ranges::count_if(heard, [&](const std::string& line) {
            return line.ends_with(": " + toText(value)) && !line.starts_with("Picked");
        });
    };
    using testing::Contains;
    EXPECT_THAT(heard, Contains("wouldGetArmor=" + toText(FP(150))));
    EXPECT_EQ(scored(150 + toVest), 1) << "the vest";
    EXPECT_THAT(heard, Contains("wouldGetHp=10"));
    EXPECT_EQ(scored(20), 1) << "the pack";
    EXPECT_EQ(scored(1 + 7), 1) << "the carbine, scored 1 for the rifle held and 7 as offered";
    EXPECT_EQ(scored(1 + 5), 1) << "the enemy with its pistol";
    // A weapon missing from a score table counts 1. The bot's rifle counts once as held and once
    // as the target's, and the armor adds 3 * 20, which makes 62.
    EXPECT_EQ(scored(1 + 1 + 3 * 20), 1) << "the bot itself";
}

/// With a node that rides on a body, a scan places the connections from the frame; else it reads those derived from
/// the graph.
class ConnectionScan : public Bots, public testing::WithParamInterface<bool> {};

TEST_P(ConnectionScan, ListsEachCharactersConnectionsInReachOrElseTheClosest) {
    // A long floor of many connections, so that they are looked up by place.
    for (int32_t node = 0; node <= 40; ++node) addNodes({{10 * node - 200, 1}});
    for (int32_t node = 0; node < 40; ++node) connectBoth(node, node + 1);
    if (GetParam()) extras.waypoints.nodes.push_back({.type = BotWaypointNode::Type::Attached});
    addPlayer({3, 0});    // on the floor from 0 to 10, and near the one before
    addPlayer({150, 30}); // above the node at 150, as near the floor before it as after it
    addPlayer({195, 3});  // near the right end, a little more than 5 from the floor before the last
    start();
    // The index under which a scan lists the floor from node `from` to the next one. Both
    // directions cover the same segment, and the lower index stands for the pair. The way onward
    // was added last to `from` and the way back first to its neighbour, hence `back` and `front`.
    const auto listed = [&](int32_t from) {
        const auto& connections = extras.waypoints.nodes.at(static_cast<size_t>(from)).connections;
        return std::min(connections.back().connectionIdx,
                        extras.waypoints.nodes.at(static_cast<size_t>(from + 1)).connections.front().connectionIdx);
    };
    ActiveConnections::recalculateClosestConnections(f(), 5, cache.waypointIndex);
    EXPECT_EQ(cache.waypointIndex.segmentsAreFixed(), !GetParam());
    std::vector<std::pair<int32_t, int16_t>> records;
    for (int32_t i = 0; i < f().Global().entityConnectionsCount; ++i) {
        const EntityOnConnection& record = f().Global().entityConnections[i];
        records.emplace_back(record.character.index, record.connectionIdx);
    }
    const int32_t a = character(0).EntityIndex(), b = character(1).EntityIndex(), c = character(2).EntityIndex();
    // Node 20 lies at x = 0. The first player is about 3.2 from floor 19 and on floor 20, so both
    // are listed. The second is 29 from floors 34 and 35, out of reach, and gets the first of
    // these equals. The third is about 5.4 from floor 38, so 39 is its sole entry. The order of
    // the records counts too.
    EXPECT_EQ(records, (std::vector<std::pair<int32_t, int16_t>>{
                           {a, listed(19)}, {a, listed(20)}, {b, listed(34)}, {c, listed(39)}}));
}

INSTANTIATE_TEST_SUITE_P(, ConnectionScan, testing::Bool(),
                         [](const auto& each) { return each.param ? "WithARidingNode" : "OfFixedNodes"; });

TEST_F(Bots, AConnectionScanListsWhatWeighingEveryConnectionLists) {
    // A graph on whole units with many equal distances, and characters far from it as often as near.
    std::mt19937 random(7);
    // The fixed seed repeats the same graph on each run with one standard library. Another library
    // may map the numbers differently, which the test allows, since the expected lists are worked
    // out from the graph itself.
    const auto whole = [&](int32_t low, int32_t high) { return std::uniform_int_distribution(low, high)(random); };
    for (int32_t node = 0; node < 120; ++node) addNodes({{whole(-300, 300), whole(-40, 40)}});
    for (int32_t node = 0; node < 120; ++node) {
        // The draw may hit the node itself, which gives a connection of no length and tests the
        // closest point on such a segment.
        connect(node, whole(0, 119));
        if (whole(0, 1)) connectBoth(node, whole(0, 119));
    }
    for (int32_t i = 0; i < 6; ++i) addPlayer();
    start();
    const BotWaypoints& waypoints = extras.waypoints;
    const FP radius = 5;
    for (int32_t round = 0; round < 200; ++round) {
        // The characters are set down without a step, so neither physics nor bots move them
        // between the scan and the comparison.
        for (int32_t i = 0; i < 6; ++i) character(i).transform2D.position = {whole(-400, 400), whole(-120, 120)};
        ActiveConnections::recalculateClosestConnections(f(), radius, cache.waypointIndex);
        ASSERT_TRUE(cache.waypointIndex.segmentsAreFixed());
        std::vector<std::pair<int32_t, int16_t>> expected;
        for (int32_t i = 0; i < 6; ++i) {
            const FPVector2 at = character(i).transform2D.position;
            Option<Closest<int16_t>> closest;
            bool inReach = false;
            for (const BotWaypointNode& node : waypoints.nodes) {
                for (const BotWaypointNode::Connection& connection : node.connections) {
                    const Option<int16_t> opposite = waypoints.oppositeConnection(connection.connectionIdx);
                    // Of two opposite connections just the one with the lower index is weighed, so
                    // a segment walked both ways is listed once.
                    if (opposite && opposite.get() < connection.connectionIdx) continue;
                    const FPVector2 to = connection.targetNode(waypoints).static_.position;
                    const FP sqrDistance =
                        distanceSquared(at, FPMath2::closestPointOnSegment(at, node.static_.position, to));
                    // The edge of the radius belongs to it. With whole coordinates a distance of
                    // exactly 5 does come up, so a strict comparison would give other lists.
                    if (sqrDistance <= radius * radius) {
                        expected.emplace_back(character(i).EntityIndex(), connection.connectionIdx);
                        inReach = true;
                    }
                    Closest<>::update(closest, connection.connectionIdx, sqrDistance);
                }
            }
            // The closest connection is a fallback for a character with none in reach; otherwise
            // it is already among those listed.
            if (!inReach && closest) expected.emplace_back(character(i).EntityIndex(), closest.get().a);
        }
        std::vector<std::pair<int32_t, int16_t>> records;
        for (int32_t i = 0; i < f().Global().entityConnectionsCount; ++i) {
            const EntityOnConnection& record = f().Global().entityConnections[i];
            records.emplace_back(record.character.index, record.connectionIdx);
        }
        ASSERT_EQ(records, expected) << round;
    }
}

// The node rides on a body that is not there, so asking for its place fails. The error has to end
// up in the log while the steps go on, and the bot is left without a current node.
TEST_F(Bots, AFailingBotIsLoggedAndTheMatchGoesOn) {
    extras.anchorableBodies.clear();
    extras.waypoints.nodes.push_back({.type = BotWaypointNode::Type::Attached});
    // Far longer than the two ticks, so the periodic scan of all connections does not come round
    // again during them.
    config.botCharacters.recalculateClosestConnectionsForAll = Duration{100000};
    addPlayer();
    addBot({5, 0});
    start();
    step(2);
    expectError("Waypoint anchorable body 0 is gone!");
    EXPECT_EQ(character(1).botState.currentWaypointIdx, WAYPOINT_NONE);
}

TEST_F(Bots, WeightsPickTheHighestScoreAndTheFirstOfEquals) {
    for (const FP x : {0, 5, 9, -9}) addPlayer({x, 0});
    start();
    MoveTo weights;
    // Without a listener, just the winning entity matters here.
    const auto picked = [&] { return calculate(weights, f(), character(), {}).leftValue().get(); };
    // With no weights set, all candidates tie, and the character itself comes first.
    EXPECT_EQ(picked(), EntityRef(character(0).entityRef()));
    weights.hostileCharacter.distanceTo.distanceToItem = 1;
    // The distances are 5, 9 and 9; the character at 9 comes before the one at -9.
    EXPECT_EQ(picked(), EntityRef(character(2).entityRef()));
    // At full health the weight takes off 8, which leaves the two at distance 9 with 1. At 10 of
    // 100 hp it takes off 0.8 from the distance of 5, so the wounded one leads with 4.2.
    weights.hostileCharacter.targetHealthFields.currentHpPercentage = -8;
    character(1).health.hp = 10;
    EXPECT_EQ(picked(), EntityRef(character(1).entityRef()));
}

// A weapon item is scored by the record of the same or of a different weapon, at its starting-weapon weight alone while
// the bot holds the starter weapon; the health shares divide by the maximum without overheal and with it.
TEST_F(Bots, WeightsScoreAWeaponByTheRecordOfItsKindAndHealthByItsShares) {
    addAssets(R"(
rifle: {type: RangedWeaponData, Settings: {item: rifle_item, _clipSize: 8, _startingClipSize: 4, projectile: pistol_ray}}
rifle_item: {type: ItemTypeDataRangedWeapon, Settings: {rangedWeapon: rifle, body: {shape: {type: Circle, radius: 0.4}, mass: 1}}}
)");
    addPlayer();
    start();
    const EntityRef item = ItemSystem::createItem(f(), {3, 0}, &asset<ItemTypeData>("rifle_item"))->entityRef();
    MoveTo weights;
    weights.sameWeapon.hasStartingWeapon = 5;
    weights.differentWeapon.hasStartingWeapon = 2;
    std::string heard;
    // Clears the report first, so that the checks after a pick see the lines of that pick alone.
    const auto picked = [&] {
        heard.clear();
        return calculate(weights, f(), character(), [&](const std::string& line) { heard += line + '\n'; })
            .leftValue()
            .get();
    };
    using testing::HasSubstr;
    EXPECT_EQ(picked(), item);
    EXPECT_THAT(heard, HasSubstr("currentAmmoPercentageFromStarting=" + toText(FP(1))));
    // The rifle differs from the starter weapon held, so the 2 of `differentWeapon` applies and
    // not the 5 of `sameWeapon`.
    EXPECT_THAT(heard, HasSubstr("Picked (" + toText(FP(2)) + ")"));

    character().inventory.ranged.weapon = &asset<RangedWeaponData>("rifle");
    // Two rounds are half of the starting clip of 4 and a quarter of the full clip of 8, which
    // tells the two shares apart.
    character().inventory.ranged.ammoInClip = 2;
    weights.sameWeapon.currentAmmoPercentageFromStarting = 4;
    EXPECT_EQ(picked(), item);
    EXPECT_THAT(heard, HasSubstr("currentAmmoPercentageFromStarting=" + toText(0.5_fp)));
    EXPECT_THAT(heard, HasSubstr("currentAmmoPercentageFromMax=" + toText(0.25_fp)));
    EXPECT_THAT(heard, HasSubstr("isSameWeapon=True"));

    // 60 of 100 hp, 150 with overheal: the bot itself scores above the item's 4 by the share without overheal alone.
    character().health.hp = 60;
    // The share is 60 / 100, so the weight adds 2.4 to the bot's own score. Divided by the 150 of
    // overheal it adds 1.6, too little to pass the item.
    weights.friendlyCharacter.yourHealthFields.currentHpPercentage = 4;
    EXPECT_EQ(picked(), character().entityRef());
    weights.friendlyCharacter.yourHealthFields.currentHpPercentage = 0;
    weights.friendlyCharacter.yourHealthFields.currentHpPercentageOverhealth = 4;
    EXPECT_EQ(picked(), item);
}

} // namespace
} // namespace detrix
