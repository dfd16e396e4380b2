/*
 * Checks which contacts a physics step reports, in what order, with what geometry, and what a
 * callback may change while the step runs. The fixture's step() hooks World::whenTouching, names
 * each reported pair by slot or map collider, and then hands the contact to the test's own
 * reaction. Bodies are placed so that the expected pairs follow from simple distances. The last
 * test leaves the world out and compares two routes through collide() for exact equality.
 */
#include "platform/lockstep/physics/contact.h"

#include <gmock/gmock.h>

#include "platform/lockstep/physics/collision/manifold.h"
#include "platform/lockstep/physics/world.h"

namespace lockstep::test {
namespace {

using testing::ElementsAre;

class Contacts : public testing::Test {
protected:
    Contacts() { world.addFloor(); }

    /// The contacts of one step, as "0-1" between slots and "0-map1" with a collider.
    std::vector<std::string> step(const std::function<void(Contact&)>& react = {}) {
        // The pair is recorded before react runs, so the list shows what was reported even if the
        // callback then moves or kills a body.
        std::vector<std::string> pairs;
        // The slot is the entity's offset from the start of world.things, so the pointer must
        // refer to an element of that vector's current storage.
        const auto slot = [this](void* entity) { return toText(static_cast<Thing*>(entity) - world.things.data()); };
        world.whenTouching = [&](Contact& contact) {
            pairs.push_back(slot(contact.entityA) + '-' +
                            (contact.entityB ? slot(contact.entityB) : "map" + toText(contact.staticData->colliderId)));
            if (react) react(contact);
        };
        world.step();
        // The handler captures the local pairs by reference, so it must not outlive this call.
        world.whenTouching = {};
        return pairs;
    }

    World world;
};

TEST_F(Contacts, AreReportedInEveryStepInSlotOrder) {
    world.add({0, 3}, box(1, 1));
    world.add({-9, 1}, circle(1));
    world.add({0, 1}, box(1, 1));
    // Thing 0 rests on thing 2, which was added last, so the order follows slots and not height.
    // Resting contacts must be reported again in each of the 100 steps.
    for (int i = 0; i < 100; ++i) ASSERT_THAT(step(), ElementsAre("0-2", "1-map1", "2-map1")) << i;
}

TEST_F(Contacts, DoNotDependOnWhereTheBodiesWereInTheLastStep) {
    // Columns of two, whose left edges tie, and enough of them that turning the row round sorts it from the start.
    const auto place = [this](bool reversed) {
        for (int i = 0; i < 80; ++i) {
            const int column = reversed ? 39 - i / 2 : i / 2;
            // Neighbours of radius 1 stand 1.9 apart and so overlap by 0.1, while diagonal ones
            // are about 2.69 apart and do not touch. Velocities are left as they are.
            world.things[i].pose.position = {column * 1.9_fp, i % 2 * 1.9_fp + 1};
        }
    };
    for (int i = 0; i < 80; ++i) world.add({}, circle(1));
    place(true);
    const std::vector<std::string> first = step();
    // On the floor or on the one below, and beside the neighbours in its row.
    ASSERT_EQ(first.size(), 40 + 40 + 2 * 39);
    // Turning the row round and back leaves a different history behind the same positions; the
    // pairs and their order must not show it.
    place(false);
    step();
    place(true);
    EXPECT_EQ(step(), first);
}

TEST_F(Contacts, CarryTheirGeometry) {
    world.add({3, 0.75_fp}, circle(1));
    Contact seen;
    step([&](Contact& contact) { seen = contact; });
    EXPECT_EQ(seen.normal, FPVector2::up);
    EXPECT_EQ(seen.penetration, 0.25_fp);
    EXPECT_EQ(seen.pointCount, 1);
    // The circle's lowest point is at -0.25 and the floor's top at 0, so the reported point lies
    // halfway through the overlap.
    EXPECT_EQ(seen.point, FPVector2(3, -0.125_fp));
}

TEST_F(Contacts, IncludeKinematicBodiesExceptWithEachOther) {
    // A mass of 0 makes a body kinematic. Things 0 and 1 are about 1.8 apart and overlap, yet go
    // unreported, while thing 0 is still reported against the map.
    world.add({0, 0.5_fp}, circle(1), 0);
    world.add({1, 2}, circle(1), 0);
    world.add({1, 3.5_fp}, circle(1));
    EXPECT_THAT(step(), ElementsAre("0-map1", "1-2"));
}

TEST_F(Contacts, FollowTheLayerMatrix) {
    SimulationConfig config;
    // One side's wish is enough: "player" does not list "item", but "item" lists "player", so they
    // touch. The two items, slots 0 and 2, lie in the same place without a contact.
    config.layers = {{0, "ground", {}}, {12, "player", {"ground", "player"}}, {17, "item", {"player"}}};
    world.settings = config.physicsSettings();
    for (const int layer : {17, 12, 17}) world.add({}, circle(1)).body.layer = layer;
    EXPECT_THAT(step(), ElementsAre("0-1", "1-2", "1-map1"));
    // A name that no layer bears is refused by loaded().
    config.layers[0].touches = {"sky"};
    EXPECT_THROW(config.loaded(), KeyNotFoundException);
}

TEST_F(Contacts, TriggersAndIgnoredContactsDoNotPush) {
    Thing& trigger = world.add({0, 1}, circle(1));
    const Thing& ghost = world.add({5, 1}, circle(1));
    const Thing& free = world.add({500, 1}, circle(1));
    trigger.body.isTrigger = true;
    // Initialising the body again must keep the trigger flag set just before, as the callback
    // below checks.
    trigger.body.initDynamic(circle(1), 2);
    for (int i = 0; i < 20; ++i) {
        const auto pairs = step([&](Contact& contact) {
            EXPECT_EQ(contact.isTrigger, contact.entityA == &trigger);
            EXPECT_EQ(contact.normal == FPVector2::zero, contact.isTrigger);
            contact.ignore = !contact.isTrigger;
        });
        EXPECT_THAT(pairs, ElementsAre("0-map1", "1-map1"));
    }
    // The third circle stands beyond the floor and falls freely; equal heights after 20 steps show
    // that the floor gave the other two no push at all.
    EXPECT_EQ(trigger.pose.position.y, free.pose.position.y);
    EXPECT_EQ(ghost.pose.position.y, free.pose.position.y);
}

TEST_F(Contacts, EndForADestroyedEntityAtOnce) {
    const Thing& survivor = world.add({0, 5}, circle(1));
    Thing& victim = world.add({1, 5}, circle(1));
    world.add({2.5_fp, 5}, circle(1));
    // The victim also overlaps the third circle, 1.5 away, but once the first callback ends its
    // life that contact is neither reported nor solved. The victim does not even fall.
    EXPECT_THAT(step([&](Contact&) { victim.live = false; }), ElementsAre("0-1"));
    EXPECT_EQ(survivor.pose.position.x, 0);
    EXPECT_EQ(victim.pose.position, FPVector2(1, 5));
}

TEST_F(Contacts, CallbacksActWithinTheStep) {
    Thing& moved = world.add({0, 0.5_fp}, circle(1));
    step([&](Contact&) {
        moved.pose.position = {0, 20};
        moved.body.addForce({30, 0});
        world.add({9, 9}, circle(1));
        // The query must see both changes within the same step: the centres are about 7.07 and
        // 7.21 from (5, 15), within 7 plus their radius of 1.
        EXPECT_EQ(world.scene.overlapCircle({5, 15}, 7).size(), 2);
    });
    // A force of 30 for a thirtieth of a second gives a speed of 1, so a force added in a callback
    // counts in this very step.
    EXPECT_NEAR(moved.body.velocity.x.asDouble(), 1, 0.001);
    EXPECT_LT(moved.pose.position.y, 20);
    EXPECT_LT(world.things[1].pose.position.y, 9);
}

TEST_F(Contacts, AreReportedWhileTimeStandsStillUnlessFiltered) {
    struct Listener : ContactListener {
        bool keepContact(const Contact& contact) override { return contact.point.x > 0; }
        void onContact(Contact&) override { ++count; }
        int count = 0;
    } listener;
    world.add({-5, 0.5_fp}, circle(1));
    world.add({5, 0.5_fp}, circle(1)).body.velocity = {3, -3};
    const std::vector<Thing> before = world.things;
    // With no time passing, contacts are still found and filtered, but neither the overlap nor the
    // velocity of (3, -3) may change a body.
    world.scene.step(0, listener);
    EXPECT_EQ(listener.count, 1);
    EXPECT_TRUE(world.things == before);
}

// An upright box, as most of a map's colliders are, is met by shortcuts; the same box listed from another corner is
// met the long way, and both must agree at every place and angle.
TEST(Collide, MeetsAnUprightBoxAsAnyOtherBox) {
    PolygonCollider fromTheRight;
    // Listed from its lower right corner, so that its first normal points right and not down; the
    // assertions below confirm that the two boxes differ in this.
    fromTheRight.vertices = {{1.5_fp, -0.5_fp}, {1.5_fp, 0.5_fp}, {-1.5_fp, 0.5_fp}, {-1.5_fp, -0.5_fp}};
    fromTheRight.loaded();
    PolygonCollider octagon;
    // Like a character's, with no face at 45 degrees: there the box's faces would tie as the incident edge.
    octagon.vertices = {{-0.25_fp, -0.6_fp}, {0.25_fp, -0.6_fp}, {0.5_fp, -0.2_fp},  {0.5_fp, 0.85_fp},
                        {0.3_fp, 1},         {-0.3_fp, 1},       {-0.5_fp, 0.85_fp}, {-0.5_fp, -0.2_fp}};
    octagon.loaded();
    // Its lower edge climbs by a raw unit, too little to turn its normal.
    PolygonCollider leaning;
    leaning.vertices = {{-1, -0.5_fp}, {1, -0.5_fp + FP::epsilon}, {1, 0.5_fp}, {-1, 0.5_fp}};
    leaning.loaded();
    ASSERT_EQ(leaning.normals[0], FPVector2(0, -1));
    const Transform2D centred{{10, 4}, 0};
    PlacedShape upright;
    PlacedShape plain;
    upright.place(box(1.5_fp, 0.5_fp), centred);
    plain.placePolygon(fromTheRight, centred);
    ASSERT_EQ(upright.normals[0], FPVector2(0, -1));
    ASSERT_NE(plain.normals[0], FPVector2(0, -1));

    // A turned box, a character's outline and a circle.
    const std::function<void(PlacedShape&, const Transform2D&)> others[] = {
        [](PlacedShape& shape, const Transform2D& pose) { shape.place(box(0.4_fp, 0.7_fp), pose); },
        [&](PlacedShape& shape, const Transform2D& pose) { shape.placePolygon(octagon, pose); },
        [](PlacedShape& shape, const Transform2D& pose) { shape.place(circle(0.6_fp), pose); },
        [&](PlacedShape& shape, const Transform2D& pose) {
            // The turn is ignored, since any rotation would move the first normal away from
            // straight down, which is what makes this shape resemble an upright box.
            shape.placePolygon(leaning, {pose.position, 0});
        }};
    int touches = 0;
    for (const auto& place : others) {
        for (int turn = 0; turn < 7; ++turn) {
            for (int step = 0; step < 400; ++step) {
                // Walks a grid of 20 by 20 offsets, from clear of the box on one side to clear of
                // it or nearly so on the other.
                const FPVector2 offset(-3 + step % 20 * 0.311_fp, -2 + step / 20 * 0.207_fp);
                PlacedShape other;
                place(other, {centred.position + offset, turn * 0.37_fp});
                for (const bool otherFirst : {true, false}) {
                    Manifold short_;
                    Manifold long_;
                    const bool meets = otherFirst ? collide(other, upright, touchingDistance, short_)
                                                  : collide(upright, other, touchingDistance, short_);
                    ASSERT_EQ(meets, otherFirst ? collide(other, plain, touchingDistance, long_)
                                                : collide(plain, other, touchingDistance, long_))
                        << step << " " << turn;
                    if (!meets) continue;
                    ++touches;
                    ASSERT_EQ(short_.normal, long_.normal) << step << " " << turn;
                    ASSERT_EQ(short_.count, long_.count) << step << " " << turn;
                    for (int i = 0; i < short_.count; ++i) {
                        ASSERT_EQ(short_.points[i].position, long_.points[i].position) << step << " " << turn;
                        ASSERT_EQ(short_.points[i].separation, long_.points[i].separation) << step << " " << turn;
                    }
                }
            }
        }
    }
    // Keeps the comparison from passing merely because few placements met.
    EXPECT_GT(touches, 1000);
}

} // namespace
} // namespace lockstep::test
