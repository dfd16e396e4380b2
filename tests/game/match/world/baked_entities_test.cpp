/*
 * Checks the views of things placed in a map: bodies, ropes, doors, moving platforms, triggers and
 * colliders. Effects are observed through scene nodes that start switched off and become active
 * when their effect bundle plays. Some tests call a view directly with made-up values, while
 * others run a bot match or a local session and pass its frame to the views. Where simulation
 * state is needed, the tests write into the frame in place and then call the update by hand, so
 * the order of write, update and check matters. Stepping the scene is separate from stepping the
 * match, and a test that needs both does both.
 */
#include "game/match/world/baked_entities.h"

#include "game/match/session/detrix_runner.h"
#include "game/match/session/session_fixture.h"
#include "game/support/game_test.h"
#include "platform/engine/content/resources.h"
#include "sim/headless/bot_match.h"
#include "sim/maps/game_content.h"
#include "sim/state/events/event_types.h"
#include "sim/state/frame.h"

namespace game {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

class BakedEntitiesTest : public DatabaseTest {
protected:
    /// A body whose two levels of damage show by switching a node each.
    static components::AnchorableBody::Damageable damageable(float first, float second, Handle<SceneNode> firstNode,
                                                             Handle<SceneNode> secondNode) {
        // The levels keep the order of the arguments and are not sorted by health, which lets a
        // test put the lower threshold first.
        components::AnchorableBody::Damageable d;
        d.conditionChanged.resize(2);
        d.conditionChanged[0].atHp = first;
        d.conditionChanged[0].effects.enabledObjects = {firstNode};
        d.conditionChanged[1].atHp = second;
        d.conditionChanged[1].effects.enabledObjects = {secondNode};
        return d;
    }
};

// A level is reached when the health before was above its threshold and the health now is at or
// below it. With levels 0.75 and 0.25, a drop from 0.8 to 0.2 passes both, yet just the one listed
// first plays. A following drop from 0.2 to 0.1 passes neither, so the second level stays hidden
// for good.
TEST_F(BakedEntitiesTest, OnlyTheFirstLevelOfDamageThatTheHealthReachesPlays) {
    const auto transform = SceneNode::create("Body");
    struct Drop {
        float before, now;
    };
    struct Case {
        float first, second;
        std::vector<Drop> drops;
        bool firstShown, secondShown;
    };
    // The reversed order, 0.25 then 0.75, shows that list order decides nothing when one level is
    // passed: 0.8 to 0.5 plays the second, then 0.5 to 0.2 plays the first. The last row lands
    // exactly on 0.5 and still counts as reached.
    const Case cases[] = {
        {0.75f, 0.25f, {{0.8f, 0.2f}}, true, false},  {0.75f, 0.25f, {{0.8f, 0.2f}, {0.2f, 0.1f}}, true, false},
        {0.25f, 0.75f, {{0.8f, 0.5f}}, false, true},  {0.25f, 0.75f, {{0.8f, 0.5f}, {0.5f, 0.2f}}, true, true},
        {0.75f, 0.25f, {{0.7f, 0.6f}}, false, false}, {0.5f, 0.25f, {{0.8f, 0.5f}}, true, false},
    };
    for (const auto& c : cases) {
        // Fresh nodes for each case, because nothing switches a shown node off again. Within a
        // case the drops add up on the same pair of nodes.
        const auto first = SceneNode::create("First"), second = SceneNode::create("Second");
        first->setActive(false);
        second->setActive(false);
        const auto d = damageable(c.first, c.second, first, second);
        // The health now comes before the earlier health in this call, the opposite of the order
        // in Drop.
        for (const auto& drop : c.drops) d.playConditionChanged(transform->transform(), drop.now, drop.before, 0);
        EXPECT_EQ(first->activeSelf(), c.firstShown) << c.first << " then " << c.second;
        EXPECT_EQ(second->activeSelf(), c.secondShown) << c.first << " then " << c.second;
    }
}

TEST_F(BakedEntitiesTest, ARopeLiesBetweenItsEnds) {
    const auto rope = SceneNode::create("Rope");
    struct Case {
        Vector2 start, end;
        float length, degrees;
    };
    // The angle turns the rope's own up axis to point from start to end. From (2, 0) to (0, 0) it
    // points left, a turn of 90 degrees; from (0, 3) to (0, 0) it points down, 180 degrees.
    for (const auto& c : {Case{{0, 3}, {0, 0}, 3, 180}, Case{{2, 0}, {0, 0}, 2, 90}, Case{{0, 0}, {0, 4}, 4, 0}}) {
        // One rope serves all the cases, so a call must replace the position, turn and length that
        // the previous one left.
        Rope::updateTransform(rope->transform(), c.start, c.end);
        EXPECT_NEAR(rope->transform().position().x, (c.start.x + c.end.x) / 2, 1e-5);
        EXPECT_NEAR(rope->transform().position().y, (c.start.y + c.end.y) / 2, 1e-5);
        EXPECT_NEAR(rope->transform().localScale().y, c.length, 1e-5);
        // Adding 360 before taking the remainder makes equal turns compare equal: -180 and 180
        // both become 180.
        const float z = rope->transform().localEulerAngles().z;
        EXPECT_NEAR(std::fmod(z + 360, 360), std::fmod(c.degrees + 360, 360), 1e-3) << c.degrees;
    }
}

TEST_F(BakedEntitiesTest, ADoorSwitchesItsNodesAndStartsClosed) {
    const auto body = instantiate(Resources::load<SceneNode>("templates/world/body_door"))
                          ->getComponent<components::AnchorableBody>();
    step();
    // The door's data is optional on a body, and get() relies on this template having it.
    const auto& door = body->door.get();
    EXPECT_TRUE(door.onOpenDisable.front()->activeSelf());
    EXPECT_FALSE(door.onOpenEnable.front()->activeSelf());
    // The nodes to switch come from the door data passed in, and the flag says whether the door is
    // now open.
    body->setDoorState(true, door);
    EXPECT_FALSE(door.onOpenDisable.front()->activeSelf());
    EXPECT_TRUE(door.onOpenEnable.front()->activeSelf());
}

TEST_F(BakedEntitiesTest, APlatformPlaysItsEndOnlyWhenItStopsAfterMovingForwards) {
    const auto platform = SceneNode::create("Platform")->addComponent<components::MovingPlatform>();
    const auto effects = platform->node().addComponent<MovingPlatformEffects>();
    effects->targetPlatform = platform;
    std::vector<std::string> played;
    // Replaces the bundle's nodes with a single hidden one, so that node being active means this
    // bundle has played.
    const auto mark = [&](components::Effects& bundle, std::string name) {
        const auto node = SceneNode::create(name);
        node->setActive(false);
        bundle.enabledObjects = {node};
        return node;
    };
    const auto waiting = mark(effects->startedWaiting, "waiting"), forwards = mark(effects->startedMovingForwards, "f"),
               backwards = mark(effects->startedMovingBackwards, "b"), end = mark(effects->onEnd, "end");
    // Playing one state does not hide the nodes of another, so earlier results must be cleared
    // before a check that something did not play.
    const auto reset = [&] {
        for (const auto& node : {waiting, forwards, backwards, end}) node->setActive(false);
    };
    step();

    // None stands for a platform without a state yet, and it is treated as waiting.
    effects->follow(None);
    EXPECT_TRUE(waiting->activeSelf()) << "the first frame starts waiting";
    effects->follow(some(MovingPlatformState::MovingForwards));
    EXPECT_TRUE(forwards->activeSelf());
    reset();
    effects->follow(some(MovingPlatformState::MovingBackwards));
    EXPECT_TRUE(backwards->activeSelf());
    EXPECT_FALSE(end->activeSelf());
    reset();
    // The state before this was MovingBackwards, so stopping plays the waiting effects without the
    // end.
    effects->follow(some(MovingPlatformState::Waiting));
    EXPECT_TRUE(waiting->activeSelf());
    EXPECT_FALSE(end->activeSelf()) << "a platform that comes back does not end";
    effects->follow(some(MovingPlatformState::MovingForwards));
    // Clears the nodes after the forward move is recorded, so what shows next comes from the stop
    // alone.
    reset();
    effects->follow(some(MovingPlatformState::Waiting));
    EXPECT_TRUE(end->activeSelf());
    EXPECT_TRUE(waiting->activeSelf());
    // The cast makes a value outside the states handled, which must raise an error and not be
    // ignored.
    EXPECT_THROW(effects->setState(static_cast<MovingPlatformState>(9)), ArgumentOutOfRangeException);
}

TEST_F(BakedEntitiesTest, TheMapBindsItsBodiesAndDropsThePlatformsThatNoEntityCarries) {
    const auto pairs = playablePairs(KestrumDB::content());
    const auto pair =
        std::find_if(pairs.begin(), pairs.end(), [](const auto& p) { return p.second == GameMode::Payload; });
    ASSERT_NE(pair, pairs.end());
    BotMatch match(KestrumDB::content(), BotMatchSettings{pair->first, GameMode::Payload, 3});
    for (int i = 0; i < 5; ++i) match.step();
    const Frame& f = match.frame();
    ASSERT_TRUE(f.preGameStarted());

    const auto body = f.GetAllAnchorableBodies().begin();
    ASSERT_NE(body, f.GetAllAnchorableBodies().end());
    // Placed as the map's scene does: the index is set before the node is active.
    const auto placed = [](auto* kind, const char* name, std::int32_t index) {
        const auto node = SceneNode::create(name);
        node->setActive(false);
        // The null pointer passed as kind is never read; its type alone tells which component to
        // add.
        const auto view = node->addComponent<std::remove_pointer_t<decltype(kind)>>();
        view->bakedInstanceId = index;
        node->setActive(true);
        return view;
    };
    // The index of a living body is what lets the controller pair this view with its entity.
    const auto bound = placed((components::AnchorableBody*)nullptr, "Bound", (*body).idx);
    // Placed under another node, as the map's builder places it; it moves in world space.
    const auto holder = SceneNode::create("Holder");
    // The parent is changed while the node is off, and once the node is on again it has no parent.
    bound->node().setActive(false);
    bound->transform().setParent(&holder->transform());
    bound->node().setActive(true);
    EXPECT_FALSE(bound->transform().parent());
    // The test counts on no entity carrying index 60 or, for the platform, 40.
    const auto stray = placed((components::AnchorableBody*)nullptr, "Stray", 60);
    const auto strayPlatform = placed((components::MovingPlatform*)nullptr, "StrayPlatform", 40);
    step();

    BakedDetrixEntityController controller;
    controller.initMap(f);
    // Lets the removal of the unbound platform take effect, after which its handle tests false.
    step();
    EXPECT_EQ(bound->entityRef(), EntityRef((*body).entityRef()));
    EXPECT_EQ(controller.viewOf((*body).entityRef()), Handle<BakedDetrixEntity>(bound));
    EXPECT_TRUE(stray) << "an unbound body stays where it was placed";
    EXPECT_EQ(stray->entityRef(), EntityRef::None);
    EXPECT_FALSE(strayPlatform) << "an unbound platform goes";

    // The order matters: the match moves the body, the controller carries that to the view, and
    // then the scene runs its frame.
    for (int i = 0; i < 60; ++i) {
        match.step();
        controller.updateAll(match.game());
        step();
    }
    // Looked up again by reference in the current frame, and checked for null in case the body has
    // gone during the 60 steps.
    const auto* now = match.frame().GetAnchorableBody((*body).entityRef());
    ASSERT_NE(now, nullptr);
    EXPECT_NEAR(bound->transform().position().x, now->transform2D.position.x.asFloat(), 1);

    controller.destroyEntity((*body).entityRef());
    step();
    EXPECT_TRUE(bound) << "a destroy event only unbinds a body";
    EXPECT_EQ(bound->entityRef(), EntityRef::None);
    EXPECT_FALSE(controller.viewOf((*body).entityRef()));
}

TEST_F(BakedEntitiesTest, ADestroyedBodyWithoutDamageGoesOnTheNextFrameAfterAnError) {
    const auto body = SceneNode::create("Plain")->addComponent<components::AnchorableBody>();
    step();
    // The body has no damage data, so there is no destruction to play; it reports one error and is
    // marked destroyed at once, while its handle stays valid until the scene steps.
    body->onDestroyAnchorableBody({}, {});
    EXPECT_THAT(takeErrors(), ElementsAre(HasSubstr("Not damageable anchorable body was destroyed!")));
    EXPECT_TRUE(body->wasDestroyed());
    step(2);
    EXPECT_FALSE(body);
}

TEST_F(BakedEntitiesTest, TriggersAndCollidersPlayWhenTheSimulationSwitchesThem) {
    BotMatch match(KestrumDB::content(), BotMatchSettings{"foundry", GameMode::Deathmatch, 3});
    match.step();
    // The match hands out its frame as const, but the test has to write trigger and collider state
    // into it.
    auto& frame = const_cast<Frame&>(match.frame());
    const auto look = [](components::Effects& bundle, const char* name) {
        const auto node = SceneNode::create(name);
        node->setActive(false);
        bundle.enabledObjects = {node};
        return node;
    };

    const auto trigger = SceneNode::create("Trigger")->addComponent<StaticTrigger>();
    trigger->bakedInstanceId = 2;
    const auto entered = look(trigger->onEnter, "Entered"), left = look(trigger->onExit, "Left");
    // A reference into the frame, so a value assigned here is what the next updateAll reads. The
    // slot matches the bakedInstanceId set above.
    auto& until = frame.Global().staticTriggerState[2];
    until = 0;
    StaticTrigger::updateAll(frame);
    EXPECT_FALSE(entered->activeSelf() || left->activeSelf()) << "an idle trigger starts quiet";
    until = 1;
    StaticTrigger::updateAll(frame);
    EXPECT_TRUE(entered->activeSelf()) << "active until frame 1";
    EXPECT_FALSE(left->activeSelf());
    // Going from active to idle plays the exit effects, unlike the first update, which found the
    // trigger idle and played nothing.
    until = 0;
    StaticTrigger::updateAll(frame);
    EXPECT_TRUE(left->activeSelf());

    const auto node = SceneNode::create("Collider");
    node->addComponent<GameStaticBoxCollider2D>()->colliderId = 3;
    const auto collider = node->addComponent<StaticColliderEffects>();
    const auto on = look(collider->whenEnabled, "On"), off = look(collider->whenDisabled, "Off");
    auto& enabled = frame.Global().staticColliderEnabled;
    // Bit 3 is cleared and its neighbour set, so an update that looked at bit 4 would wrongly show
    // the collider as on.
    enabled.Clear(3);
    enabled.Set(4);
    StaticColliderEffects::updateAll(frame);
    EXPECT_TRUE(off->activeSelf()) << "a collider off from the start plays its disabling once";
    EXPECT_FALSE(on->activeSelf());
    enabled.Set(3);
    StaticColliderEffects::updateAll(frame);
    EXPECT_TRUE(on->activeSelf());
}

/// A local match, whose last two predicted frames are two, so a view sees what changed between them.
class PredictedBodyTest : public SessionTest {};

TEST_F(PredictedBodyTest, ACrateShakesAtAHitAndCracksBelowHalfItsHealth) {
    DetrixSession session(localMatch(), nullptr);
    ASSERT_TRUE(stepUntil([&] { return verified() && verified()->Number() > 30; }));
    const DetrixGame& game = DetrixRunner::Default()->Game();
    // The view finds a hit by comparing these two frames. Were they the same object, lowering the
    // health in one would lower it in both and no change would be seen.
    ASSERT_NE(game.Frames().PredictedPrevious, game.Frames().Current);
    auto& current = const_cast<Frame&>(*game.Frames().Current);
    detrix::AnchorableBody* body = nullptr;
    for (auto& candidate : current.GetAllAnchorableBodies()) {
        const auto* before = game.Frames().PredictedPrevious->GetAnchorableBody(candidate.entityRef());
        const std::int32_t maxHP = candidate.staticData(current).maxHP;
        // Takes the first body that was also in the previous frame with full health. A maximum
        // above 1 leaves a point to lose without reaching zero.
        if (!body && before && maxHP > 1 && before->health.hp == maxHP) body = &candidate;
    }
    ASSERT_NE(body, nullptr);
    const std::int32_t maxHP = body->staticData(current).maxHP;
    const auto crate = instantiate(Resources::load<SceneNode>("templates/world/body_crate"))
                           ->getComponent<components::AnchorableBody>();
    step();
    crate->onSpawn(body->entityRef());
    const auto cracks = crate->node().find("Cracks");
    const auto& shaker = crate->damageable.get().shakeOnDamage;
    ASSERT_TRUE(cracks && shaker);

    // The previous frame still holds the full health, so the view sees a loss of exactly one
    // point.
    body->health.hp = maxHP - 1;
    crate->update(game);
    EXPECT_TRUE(shaker->isShaking()) << "one point of damage shakes it";
    EXPECT_FALSE(cracks->activeSelf());
    // Multiplying first keeps the integer division from giving zero: a maximum of 100 gives 40.
    // The session has not stepped, so the view sees a drop from 100 to 40, past the half.
    body->health.hp = maxHP * 4 / 10;
    crate->update(game);
    EXPECT_TRUE(cracks->activeSelf()) << "below half it cracks";
}

} // namespace
} // namespace game
