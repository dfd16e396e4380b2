/*
 * Fires spawners and force events in small scenes and checks how many copies appear, where they
 * land and how bodies move. Copies are found again by the tag of their template. Random choices
 * are tested in two ways: a range closed to a single value gives one exact answer, while an open
 * range is checked against its limits. Impulses show in a body's velocity at once, but plain
 * forces are read after the physics has advanced.
 */
#include "toolkit/code_events/spawn_actions.h"

#include "code_events_fixture.h"

namespace vrk {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

class SpawnActions : public CodeEventsTest {
protected:
    // Each template has its own tag, so a test can tell which one was copied. The ball has no
    // gravity, leaving the launch as the source of its speed.
    SpawnActions() {
        Resources::addFile("templates/test/crate", "{tag: Crate}");
        Resources::addFile("templates/test/barrel", "{tag: Barrel}");
        Resources::addFile("templates/test/box", "{tag: Box}");
        Resources::addFile("templates/test/ball", "{tag: Ball, Rigidbody2D: {gravityScale: 0}, CircleCollider2D: }");
    }

    /// The copies of a template in the scene, below anything.
    static std::vector<Handle<SceneNode>> copies(std::string_view tag) {
        // A loaded template carries the same tag as its copies and would be counted without the
        // isTemplate test.
        std::vector<Handle<SceneNode>> found;
        for (const auto& node : findAllObjects<SceneNode>()) {
            if (node->tag() == tag && !node->isTemplate()) found.push_back(node);
        }
        return found;
    }
    /// How many copies each of `times` firings made.
    template <class Fire>
    static std::set<std::size_t> countsOver(int times, std::string_view tag, Fire fire) {
        // Copies pile up between firings, so each count is the difference before and after. The
        // set keeps just the distinct counts, so a test can state which ones may occur and that
        // each did.
        std::set<std::size_t> counts;
        for (int i = 0; i < times; ++i) {
            const auto before = copies(tag).size();
            fire();
            counts.insert(copies(tag).size() - before);
        }
        return counts;
    }
};

TEST_F(SpawnActions, CountsRoundUpForSpawnAndExcludeTheUpperBoundElsewhere) {
    const auto root = spawn(R"(
children:
  One: {Events.Spawn: {toSpawn: templates/test/crate}}
  Two: {Events.Spawn: {toSpawn: templates/test/crate, countToSpawnFrom: 2, countToSpawnTo: 2}}
  Some: {Events.Spawn: {toSpawn: templates/test/crate, countToSpawnFrom: 1, countToSpawnTo: 3}}
  Random: {RandomSpawn: {toSpawn: [templates/test/barrel], counToSpawnFrom: 1, counToSpawnTo: 3}}
  Empty: {RandomSpawn: {counToSpawnFrom: 2, counToSpawnTo: 2}})");
    const auto fire = [&](const char* path) { return [=] { root->find(path)->getComponent<CodeEvent>()->onEvent(); }; };
    EXPECT_THAT(countsOver(3, "Crate", fire("One")), ElementsAre(1));
    EXPECT_THAT(countsOver(3, "Crate", fire("Two")), ElementsAre(2));
    // Spawn rounds its draw from 1 to 3 up, so 1.2 gives 2 and 2.7 gives 3. RandomSpawn leaves out
    // the upper bound, so the same range gives 1 or 2. The 40 firings make it very unlikely that
    // either count fails to turn up.
    EXPECT_THAT(countsOver(40, "Crate", fire("Some")), ElementsAre(2, 3));
    EXPECT_THAT(countsOver(40, "Barrel", fire("Random")), ElementsAre(1, 2));
    // Two copies are asked for with no template to draw from; an exception here would fail the
    // test.
    fire("Empty")();
}

TEST_F(SpawnActions, CopiesGoToTheirPositionBoxParentScaleAndRotation) {
    const auto root = spawn(R"(
children:
  Spawner:
    position: [10, 0]
    rotation: 30
    Events.Spawn: {toSpawn: templates/test/crate, inObject: true, scaleSpawnedObject: true, scaleTo: 2, inheritRotation: true, inArea: [1, 2, 0], position: Mark}
  Mark: {position: [0, 5]})");
    root->find("Spawner")->getComponent<Events::Spawn>()->onEvent();
    const auto copy = copies("Crate").at(0);
    EXPECT_EQ(copy->parent(), root->find("Spawner"));
    // The box lies around Mark at (0, 5), not around the spawner at (10, 0), and inArea reaches
    // that far to each side: x from -1 to 1 and y from 3 to 7.
    EXPECT_NEAR(copy->transform().position().x, 0, 1.0001f);
    EXPECT_NEAR(copy->transform().position().y, 5, 2.0001f);
    EXPECT_EQ(copy->transform().localScale(), Vector3(2, 2, 2));
    EXPECT_NEAR(copy->transform().eulerAngles().z, 30, 1e-3);

    // A box with depth spreads the copies in z as well, each drawn anew.
    const auto spawner = root->find("Spawner")->getComponent<Events::Spawn>();
    spawner->inArea = some(Vector3(0, 0, 3));
    // New copies now get no parent, which lets the loop below skip the first copy, still under
    // Spawner.
    spawner->inObject = false;
    std::set<float> depths;
    for (int i = 0; i < 4; ++i) spawner->onEvent();
    for (const auto& made : copies("Crate")) {
        if (made->parent()) continue;
        EXPECT_NEAR(made->transform().position().z, 0, 3.0001f);
        depths.insert(made->transform().position().z);
    }
    EXPECT_EQ(depths.size(), 4u);

    // With Mark gone the spawner falls back to its own place. The box is cleared so that the
    // result can be compared exactly.
    destroyImmediate(root->find("Mark"));
    root->find("Spawner")->getComponent<Events::Spawn>()->inArea = {};
    EXPECT_EQ(root->find("Spawner")->getComponent<Events::Spawn>()->targetPosition(), Vector3(10, 0, 0));
}

// The same settings sit in different places: on RandomSpawn itself, in a spawnTimes entry of
// RandomSpawnOnlyOnce and in an objects entry of RandomSpawnSpecific. The key names differ too,
// scaleTo in the first and scale in the second.
TEST_F(SpawnActions, RandomSpawnersScaleAndParentTheirCopies) {
    const auto root = spawn(R"(
children:
  Random: {RandomSpawn: {toSpawn: [templates/test/barrel], scaleSpawnedObject: true, scaleTo: 3, position: Spot}}
  Dealer:
    RandomSpawnOnlyOnce: {objectPool: [templates/test/crate], spawnTimes: [{inObject: true, scaleObject: true, scale: 0.5, position: Spot}]}
  Specific:
    RandomSpawnSpecific: {objects: [{toSpawn: [templates/test/box], counToSpawnFrom: 1, counToSpawnTo: 1, inObject: true}]}
  Spot: {position: [3, 4]})");
    for (const char* path : {"Random", "Dealer", "Specific"}) root->find(path)->getComponent<CodeEvent>()->onEvent();
    const auto barrel = copies("Barrel").at(0), crate = copies("Crate").at(0), box = copies("Box").at(0);
    EXPECT_EQ(barrel->transform().localScale(), Vector3(3, 3, 3));
    EXPECT_EQ(barrel->transform().position(), Vector3(3, 4, 0));
    EXPECT_EQ(crate->transform().localScale(), Vector3(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(crate->parent(), root->find("Dealer"));
    EXPECT_EQ(box->parent(), root->find("Specific"));
}

TEST_F(SpawnActions, OnlyOnceDealsThePoolInRoundsAndAnEmptyPoolSpawnsNothing) {
    const auto root = spawn(R"(
children:
  Dealer:
    RandomSpawnOnlyOnce:
      objectPool: [templates/test/crate, templates/test/barrel, templates/test/box]
      spawnTimes: [{position: Spot}]
  Broken: {RandomSpawnOnlyOnce: {spawnTimes: [{position: Spot}]}}
  Spot: {position: [3, 4]})");
    const auto dealer = root->find("Dealer")->getComponent<RandomSpawnOnlyOnce>();
    // A template doesn't come again until the other two have been dealt: after 3 firings there is
    // one copy of each, after 6 there are two.
    for (int round = 1; round <= 2; ++round) {
        for (int i = 0; i < 3; ++i) dealer->onEvent();
        for (const char* tag : {"Crate", "Barrel", "Box"}) EXPECT_EQ(copies(tag).size(), round) << tag;
    }
    EXPECT_EQ(copies("Crate")[0]->transform().position(), Vector3(3, 4, 0));

    root->find("Broken")->getComponent<RandomSpawnOnlyOnce>()->onEvent();
    EXPECT_THAT(takeErrors(), ElementsAre(HasSubstr("RandomSpawnOnlyOnce on 'Broken' has no templates in objectPool")));
}

TEST_F(SpawnActions, TheSceneNodeSpawnerPrefersTheCollidingNodeAsParent) {
    const auto root = spawn(R"(
children:
  Spawner: {EventsSceneNode.Spawn: {toSpawn: templates/test/crate, inObject: true, parentCollidingObject: true, inCollidingObject: true}}
  Other: {position: [5, 5], BoxCollider2D: {size: [2, 2]}}
  Specific:
    RandomSpawnSpecific: {objects: [{toSpawn: [templates/test/box], counToSpawnFrom: 2, counToSpawnTo: 2, position: Other}]})");
    // The node passed in plays the part of the colliding one. Both inObject and
    // parentCollidingObject are set, and the passed node wins over the spawner as parent.
    for (int i = 0; i < 20; ++i)
        root->find("Spawner")->getComponent<EventsSceneNode::Spawn>()->onEvent(root->find("Other"));
    const auto copy = copies("Crate").at(0);
    EXPECT_EQ(copy->parent(), root->find("Other"));
    // Other stands at y = 5 with a box 2 high, so its bounds run from 4 to 6. The starting values
    // lie beyond the opposite ends, so the first copy replaces both.
    float lowest = 10, highest = 0;
    for (const auto& crate : copies("Crate")) {
        lowest = std::min(lowest, crate->transform().position().y);
        highest = std::max(highest, crate->transform().position().y);
    }
    EXPECT_GE(lowest, 4 - 1e-4f);
    EXPECT_LE(highest, 6 + 1e-4f);
    EXPECT_GT(highest - lowest, 0.5f) << "anywhere in the other's bounds";
    root->find("Specific")->getComponent<RandomSpawnSpecific>()->onEvent();
    EXPECT_EQ(copies("Box").size(), 2);
    EXPECT_EQ(copies("Box")[1]->transform().position(), Vector3(5, 5, 0));
}

TEST_F(SpawnActions, ForcesPushBodiesTheWayTheySay) {
    const auto root = spawn(R"(
children:
  Launcher:
    rotation: 90
    SpawnBodyWithForce: {sceneNode: templates/test/ball, position: Launcher, forceMode: Impulse, forceFrom: 2, forceTo: 2}
  Body: {position: [3, 4], Rigidbody2D: {gravityScale: 0, velocity: [0, 3]}, BoxCollider2D: }
  Resting: {Rigidbody2D: {gravityScale: 0}}
  Momentum: {MomentumForceToRigidbody2D: {targetBody: Body, mode: Impulse, force: 1}}
  Still: {MomentumForceToRigidbody2D: {targetBody: Resting, mode: Impulse, force: 5}}
  Away: {ForceToCollidingRigidbody2D: {randomForceToApply: [5, 5], forceMode: Impulse}}
  Velocity: {SetVelocityToCollidingRigidbody2D: {velocity: [1, 1]}}
  Types: {CodeEventBodyTypeMultiple: {type: Kinematic, bodies: [Body, Resting]}})");
    root->find("Launcher")->getComponent<SpawnBodyWithForce>()->onEvent();
    const auto ball = copies("Ball").at(0)->getComponent<Rigidbody2D>();
    // Launcher is turned by 90 degrees, so its own x axis points up and an impulse of 2 along it
    // comes out as (0, 2).
    EXPECT_NEAR(ball->velocity.x, 0, 1e-5);
    EXPECT_NEAR(ball->velocity.y, 2, 1e-5) << "along +y";

    const auto body = root->find("Body")->getComponent<Rigidbody2D>();
    root->find("Momentum")->getComponent<CodeEvent>()->onEvent();
    // The force takes the direction of the present motion and replaces the velocity: (0, 3)
    // becomes (0, 1), where adding would give (0, 4).
    EXPECT_EQ(body->velocity, Vector2(0, 1));
    root->find("Still")->getComponent<CodeEvent>()->onEvent();
    // A body at rest has no direction to push along, so even a force of 5 leaves it still.
    EXPECT_EQ(root->find("Resting")->getComponent<Rigidbody2D>()->velocity, Vector2::zero);

    root->find("Away")->getComponent<CodeEventSceneNode>()->onEvent(root->find("Body"));
    // From the origin to (3, 4) is a distance of 5, so the direction is (0.6, 0.8) and 5 times
    // that is (3, 4). The earlier (0, 1) is dropped, or y would be 5.
    EXPECT_NEAR(body->velocity.x, 3, 1e-5);
    EXPECT_NEAR(body->velocity.y, 4, 1e-5) << "away from this node at the origin, 5 strong";
    // Types carries no body, and the event has to pass over such a node without failing.
    root->find("Away")->getComponent<CodeEventSceneNode>()->onEvent(root->find("Types"));
    root->find("Velocity")->getComponent<CodeEventSceneNode>()->onEvent(root->find("Body"));
    EXPECT_EQ(body->velocity, Vector2(1, 1));
    root->find("Types")->getComponent<CodeEvent>()->onEvent();
    EXPECT_EQ(body->bodyType, RigidbodyType2D::Kinematic);
}

TEST_F(SpawnActions, RandomForcesPushTheBodiesTheyNameAndAnInheritedVelocityAdds) {
    const auto root = spawn(R"(
children:
  Own: {Rigidbody2D: {gravityScale: 0}, RandomForce: {from: [2, 0], to: [2, 0]}}
  Named: {Rigidbody2D: {gravityScale: 0}, RandomForce: {from: [0, 3], to: [0, 3], forceToApply: Other}}
  Other: {Rigidbody2D: {gravityScale: 0}}
  Many: {RandomForceMultiple: {from: [-1, 0], to: [-1, 0], forceToApply: [Far, Near]}}
  Spread: {RandomForceMultiple: {from: [0, 0], to: [10, 10], forceToApply: [Left, Right]}}
  Left: {Rigidbody2D: {gravityScale: 0}}
  Right: {Rigidbody2D: {gravityScale: 0}}
  Far: {Rigidbody2D: {gravityScale: 0}}
  Near: {Rigidbody2D: {gravityScale: 0}}
  Rider: {Rigidbody2D: {gravityScale: 0, velocity: [1, 0]}}
  Carrier: {Rigidbody2D: {gravityScale: 0, velocity: [0, 2]}}
  Inherit: {InheritVelocityFromOtherRigidbody2D: {bodyToInheritFrom: Carrier, bodyToInheritFor: Rider}})");
    for (const char* event : {"Own", "Named", "Many", "Spread", "Inherit"})
        root->find(event)->getComponent<CodeEvent>()->onEvent();
    EXPECT_EQ(root->find("Rider")->getComponent<Rigidbody2D>()->velocity, Vector2(1, 2)) << "added to its own";
    Rigidbody2D::advanceAll();
    // A force works over the tick: each body's speed is its force's, times the one tick.
    const float tick = root->find("Own")->getComponent<Rigidbody2D>()->velocity.x / 2;
    // With a tick of 0 the expected gains would be 0 too, and bodies that were never pushed would
    // pass.
    ASSERT_GT(tick, 0) << "a body of its own";
    struct Case {
        const char* body;
        Vector2 force;
    };
    // Named pushes Other and not itself, so its own body stays still, and Many gives the same
    // force to both bodies in its list. Carrier keeps the velocity it lent to Rider.
    for (const auto& [body, force] : {Case{"Named", Vector2::zero}, Case{"Other", {0, 3}}, Case{"Far", {-1, 0}},
                                      Case{"Near", {-1, 0}}, Case{"Carrier", Vector2::zero}}) {
        SCOPED_TRACE(body);
        const Vector2 velocity = root->find(body)->getComponent<Rigidbody2D>()->velocity;
        const Vector2 expected = force * tick + (std::string_view(body) == "Carrier" ? Vector2(0, 2) : Vector2::zero);
        EXPECT_NEAR(velocity.x, expected.x, 1e-5);
        EXPECT_NEAR(velocity.y, expected.y, 1e-5);
    }
    // Over a range, each body takes a force of its own draw.
    const Vector2 left = root->find("Left")->getComponent<Rigidbody2D>()->velocity;
    const Vector2 right = root->find("Right")->getComponent<Rigidbody2D>()->velocity;
    EXPECT_NE(left, right);
    for (const Vector2 v : {left, right}) {
        EXPECT_GE(std::min(v.x, v.y), 0);
        EXPECT_LE(std::max(v.x, v.y), 10 * tick + 1e-4f);
    }
}

TEST_F(SpawnActions, ARandomForceWithoutABodyNamesThePathOfItsNode) {
    const auto root =
        spawn("{RandomForce: {from: [1, 1], to: [1, 1]}, children: {B: {children: {C: {RandomForce: }}}}}");
    // C has neither a forceToApply nor a body of its own, so there is nothing to push. The message
    // lists the node first and then its parents up to the root, whose name is read from the scene
    // because the text doesn't set it.
    root->find("B/C")->getComponent<RandomForce>()->onEvent();
    EXPECT_THAT(takeErrors(), ElementsAre(format("No RigidBody2D found on object: \nC <- B <- {0}.", root->name())));
}

} // namespace
} // namespace vrk
