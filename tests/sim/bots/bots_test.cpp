#include "sim/bots/bot_system.h"
#include "sim/data/assets.h"
#include "sim/state/frame_exts.h"
#include "sim/systems/combat/duel.h"

namespace detrix {
namespace {

using Way = BotWaypointNode::Connection::Type;

class Bots : public Scenario {
protected:
    Bots() : cfg(asset<BotData>("bot").configuration) {
        addFloor();
        cfg = {};
        cfg.tactical.makeDecisionEvery = Duration{10};
        cfg.waypointReachedThresholdRadius = 1;
        cfg.jumpHeightThreshold = 1.5_fp;
        cfg.firstJumpDelay = cfg.secondJumpDelay = {};
        cfg.firstJumpDuration = Duration{32};
        cfg.aimMoveTowards = Rotation::degrees(360);
        cfg.maxBadAim = {};
        cfg.shootingRange = 0;
    }

    void addNodes(std::initializer_list<FPVector2> positions) {
        for (const FPVector2 position : positions) extras.waypoints.nodes.emplace_back().static_.position = position;
    }
    BotWaypointNode::Connection& connect(size_t from, int32_t to, Way type = Way::Regular) {
        return extras.waypoints.nodes[from].connections.emplace_back(
            BotWaypointNode::Connection{.type = type, .nodeIndex = to});
    }
    void connectBoth(int32_t a, int32_t b) {
        connect(static_cast<size_t>(a), b);
        connect(static_cast<size_t>(b), a);
    }
    void addCorridor() {
        addNodes({{-20, 1}, {-10, 1}, {0, 1}, {10, 1}, {20, 1}});
        for (int32_t node = 0; node < 4; ++node) connectBoth(node, node + 1);
    }

    int32_t nextNode(int32_t from, int32_t to, PathWeightModifiers modifiers = {}) {
        ActiveConnections connections(static_cast<size_t>(extras.waypoints.totalConnections));
        ActiveConnections::recalculateClosestConnections(f(), 0.5_fp);
        connections.initConnectionDict(f());
        return PathSearch{f(), character(), extras.waypoints, modifiers, cache, connections}.determineNextWaypoint(from,
                                                                                                                   to);
    }

    BotStuff& cfg;
    BotSystemCache cache;
};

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

TEST_F(Bots, APathAvoidsEnemiesAndBlockedWaysUnlessThereIsNoOther) {
    addNodes({{-10, 1}, {0, 1}, {10, 1}, {0, 8}, {30, 1}, {40, 1}});
    for (const auto& [a, b] : {std::pair{0, 1}, {1, 2}, {0, 3}, {3, 2}}) connectBoth(a, b);
    connect(1, 4).blockingBodiesIdx = {0};
    connect(3, 0).blockingBodiesIdx = {0};
    extras.anchorableBodies.push_back(
        {.position = {25, 1}, .shape = {.type = DynamicShapeType::Box, .extents = {1, 1}}, .maxHP = 1});
    addPlayer({-10, 0});
    addPlayer({5, 0});
    start();
    EXPECT_EQ(nextNode(0, 2), 1);
    EXPECT_EQ(nextNode(0, 2, {.enemy = 10}), 3);
    EXPECT_EQ(nextNode(0, 2, {.enemy = -10}), 1);
    EXPECT_EQ(nextNode(0, 4), 1);
    EXPECT_EQ(nextNode(0, 5), WAYPOINT_NONE);
    EXPECT_ANY_THROW(nextNode(0, 6));
}

TEST_F(Bots, ABotClimbsToItsEnemyAndKillsIt) {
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
    EXPECT_EQ(allocationsOfLastStep(), 0);
}

TEST_F(Bots, ATargetStraightAboveTurnsTheAimUp) {
    addCorridor();
    cfg.shootingRange = 10;
    addPlayer();
    addBot();
    start();
    step();
    character(0).transform2D.position = character(1).gunRotationBase() + FPVector2(0, 5);
    BotState state;
    state.lastAttackTarget = BotAttackTarget(character(0));
    BotSystem::resetBotState(state);
    cfg.aimRescanEvery = Duration{100000};
    Input input;
    BotSystem::runBot(f(), cfg, character(1), input, None, cache, {}, true, state);
    EXPECT_GT(state.lastAim, 0);
}

TEST_F(Bots, ACarrierBringsTheFlagHome) {
    addAssets(R"(
flag_a: {type: ItemTypeDataFlag, Settings: {team: A, body: {shape: {type: Circle, radius: 0.9}, mass: 1, material: upright}}}
flag_b: {type: ItemTypeDataFlag, Settings: {team: B, body: {shape: {type: Circle, radius: 0.9}, mass: 1, material: upright}}}
gate_b: {type: TeamGateData, Settings: {team: B}}
)");
    CaptureTheFlagSettings& ctf = edit(modes.captureTheFlag);
    ctf.flagA = {&asset<ItemTypeDataFlag>("flag_a"), {-20, 1}};
    ctf.flagB = {&asset<ItemTypeDataFlag>("flag_b"), {20, 1}};
    ctf.flagItemMaxFloorTime = Duration{6000};
    addTrigger({20, 1}, {1, 1}, "gate_b");
    addCorridor();
    addPlayer({-30, 0}, Team::A);
    addBot({10, 0}, Team::B);
    start(GameMode::CaptureTheFlag);
    EXPECT_TRUE(stepUntil([&] { return FrameExts::teamScore(f(), Team::B) == 1; }, 600));
}

TEST_F(Bots, AutoMoveSteersWithoutTouchingTheFrame) {
    addCorridor();
    cfg.moveAwayEvery = cfg.moveAwayFor = {10, 20};
    cfg.shootToggle.shootDuration = {10, 20};
    edit(modes.tutorial).steps = {{.startPoint = {10, 1}, .timeSpentAtEachEnd = {10, 20}, .pointCheckDistance = 100}};
    addPlayer();
    start(GameMode::Tutorial);
    f().Global().gameModeState.tutorial().stepState = TutorialStepState::GoingToStartPoint;
    const uint64_t before = f().CalculateChecksum();
    clearEvents();

    BotState state;
    BotSystem::resetBotState(state);
    Input input;
    BotSystem::runBot(f(), cfg, character(), input, None, cache, {}, true, state);
    EXPECT_NE(input.movementType(), MovementType::Still);
    EXPECT_EQ(f().CalculateChecksum(), before);
    EXPECT_TRUE(events<EventTutorialHint>().empty());
}

TEST_F(Bots, AFailingBotIsLoggedAndTheMatchGoesOn) {
    extras.waypoints.nodes.push_back({.type = BotWaypointNode::Type::Attached});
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
    const auto picked = [&] { return calculate(weights, f(), character(), {}).leftValue().get(); };
    EXPECT_EQ(picked(), EntityRef(character(0).entityRef()));
    weights.hostileCharacter.distanceTo.distanceToItem = 1;
    EXPECT_EQ(picked(), EntityRef(character(2).entityRef()));
    weights.hostileCharacter.targetHealthFields.currentHpPercentage = -8;
    character(1).health.hp = 10;
    EXPECT_EQ(picked(), EntityRef(character(1).entityRef()));
}

} // namespace
} // namespace detrix
