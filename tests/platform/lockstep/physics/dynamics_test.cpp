/*
 * Runs whole simulations and checks how bodies move, settle, bounce and collide, with expected
 * values worked out from simple mechanics at 30 steps a second. Many tests first let a scene
 * settle and then call strayOf, which plays ten more seconds and returns the greatest drift.
 * Others compare two worlds, mirrored or restored, or demand an exact hash. Each test builds its
 * own World, and what it adds must be in place before the steps that rely on it.
 */
#include <gmock/gmock.h>

#include "platform/lockstep/physics/world.h"
#include "support/allocations.h"

namespace lockstep::test {
namespace {

// The arguments of box() are half extents, so a crate is one unit wide and its centre rests at
// half a unit above the floor.
const DynamicShape crate = box(0.5_fp, 0.5_fp);

#define EXPECT_ABOUT(value, expected, tolerance) EXPECT_NEAR((value).asDouble(), expected, tolerance)

/// The farthest that any body strays during the next ten seconds.
double strayOf(World& world) {
    const std::vector<Thing> before = world.things;
    FP farthest;
    for (int step = 0; step < 300; ++step) {
        world.step();
        for (size_t i = 0; i < before.size(); ++i) {
            farthest = FPMath::max(farthest, distance(before[i].pose.position, world.things[i].pose.position));
        }
    }
    return farthest.asDouble();
}

TEST(Dynamics, AForceActsForOneStepAndAnImpulseAtOnce) {
    World world;
    world.settings.gravity = {};
    Thing& thing = world.add({}, crate, 2);
    thing.body.addForce({60, 0});
    world.step(2);
    // A force of 60 on a mass of 2 for a thirtieth of a second gives a speed of 1. A force that
    // lasted into the second step would give 2.
    EXPECT_ABOUT(thing.body.velocity.x, 1, 0.001);
    EXPECT_ABOUT(thing.pose.position.x, 2.0 / 30, 0.001);
    thing.body.addLinearImpulse({0, 1}, {0.5_fp, 0});
    EXPECT_EQ(thing.body.velocity.y, 0.5_fp);
    // The lever of 0.5 makes an angular impulse of 0.5, and a unit square of mass 2 has an inertia
    // of 2 * (1 + 1) / 12 = 1/3, hence 1.5. The second argument is therefore an offset from the
    // centre, which has moved from the origin by now.
    EXPECT_ABOUT(thing.body.angularVelocity, 1.5, 0.001);

    // A material that freezes rotation takes no turn from an impulse off the centre, nor from a torque.
    Thing& frozen = world.add({5, 0}, crate, 2, &world.ice);
    frozen.body.addLinearImpulse({0, 1}, {0.5_fp, 0});
    EXPECT_EQ(frozen.body.velocity.y, 0.5_fp);
    EXPECT_EQ(frozen.body.angularVelocity, 0);
    frozen.body.addTorque(10);
    world.step();
    EXPECT_EQ(frozen.body.angularVelocity, 0);
}

TEST(Dynamics, ATowerStandsStill) {
    for (const int gravity : {10, 40}) {
        SCOPED_TRACE(gravity);
        World world;
        world.settings.gravity.y = -gravity;
        world.addFloor();
        // Crates start 0.05 apart and up to 0.08 out of line, so the tower has to close its gaps
        // first. The tenth then rests at 9 + 0.5.
        for (int i = 0; i < 10; ++i) world.add({0.04_fp * (i % 3), 0.55_fp + 1.05_fp * i}, crate);
        world.step(90);
        EXPECT_ABOUT(world.things[9].pose.position.y, 9.5, 0.12);
        EXPECT_LT(strayOf(world), 0.001);
    }
}

TEST(Dynamics, APyramidStandsStill) {
    World world;
    world.settings.gravity.y = -30;
    world.addFloor();
    for (int row = 0; row < 6; ++row) {
        // Each row has one crate fewer and is shifted by half the spacing, so a crate straddles
        // two below it. That makes 21 crates, with the top one at index 20.
        for (int i = row; i < 6; ++i) world.add({1.1_fp * i - 0.55_fp * row, 0.5_fp + row}, crate);
    }
    world.step(90);
    EXPECT_ABOUT(world.things[20].pose.position.y, 5.5, 0.05);
    EXPECT_LT(strayOf(world), 0.001);
}

TEST(Dynamics, AHeavyBodyDoesNotCrushALightOne) {
    World world;
    world.addFloor();
    world.add({0, 0.5_fp}, crate, 0.1_fp);
    // The upper crate is 5000 times as heavy as the one beneath it, a ratio at which a solver
    // easily lets the light one be squeezed into the floor.
    const Thing& heavy = world.add({0.1_fp, 2}, crate, 500);
    world.step(90);
    EXPECT_ABOUT(heavy.pose.position.y, 1.5, 0.03);
    EXPECT_LT(strayOf(world), 0.001);
}

TEST(Dynamics, TumblingShapesComeToRestOnAFace) {
    World world;
    world.addFloor();
    Thing& dice = world.add({0, 3}, crate);
    Thing& wedge = world.add({20, 3}, DynamicShape::createPolygon(&world.wedge));
    dice.pose.rotation = 0.6_fp;
    wedge.pose.rotation = 0.4_fp;
    world.step(150);
    EXPECT_ABOUT(dice.pose.position.y, 0.5, 0.015);
    EXPECT_ABOUT(wedge.pose.position.y, 0.5, 0.015);
    EXPECT_LT(strayOf(world), 0.001);
}

TEST(Dynamics, FrictionBrakesAndHoldsOnAGentleSlope) {
    World world;
    world.addStatic({0, 20}, {10, 1}, 0.3_fp);
    world.addFloor();
    Thing& sliding = world.add({0, 0.5_fp}, crate);
    sliding.body.velocity.x = 10;
    // The slab is 1 thick above its middle and the crate 0.5 below its own, so an offset of 1.5
    // turned with the slab sets the crate flush on the slope.
    world.add(FPVector2(0, 20) + rotate({0, 1.5_fp}, 0.3_fp), crate).pose.rotation = 0.3_fp;
    world.step(90);
    // Stopping from a speed of 10 within 10 units means braking by 100 / (2 * 10) = 5 units per
    // second squared, which takes two of the three seconds played.
    EXPECT_ABOUT(sliding.pose.position.x, 10, 0.3);
    EXPECT_LT(strayOf(world), 0.001);
}

TEST(Dynamics, ABallBouncesByItsRestitutionAndThenRests) {
    World world;
    world.addFloor();
    Thing& ball = world.add({0, 0.5_fp}, circle(0.5_fp), 1, &world.rubber);
    ball.body.velocity.y = -10;
    world.step();
    // The impact at 10 returns 0.8 of the speed. The ball starts in touch with the floor, so this
    // shows after one step.
    EXPECT_ABOUT(ball.body.velocity.y, 8, 0.01);
    world.step(400);
    EXPECT_LT(strayOf(world), 0.001);
}

TEST(Dynamics, OnlyImpactsAboveTheSlowestBounceBounce) {
    // Units per second; the slowest bounce is 1.
    for (const auto& [speed, bounces] : {std::pair(0.9_fp, false), std::pair(1.2_fp, true), std::pair(FP(3), true)}) {
        World world;
        // Without gravity the ball arrives at exactly the given speed, which matters this close to
        // the threshold of 1.
        world.settings.gravity = {};
        world.addFloor();
        Thing& ball = world.add({0, 0.5_fp}, circle(0.5_fp), 1, &world.rubber);
        ball.body.velocity.y = -speed;
        world.step();
        SCOPED_TRACE(toText(speed));
        if (bounces) {
            // Above the threshold the whole speed is returned at 0.8, not just the excess: 1.2
            // becomes 0.96.
            EXPECT_ABOUT(ball.body.velocity.y, (speed * 0.8_fp).asDouble(), 0.01);
        } else {
            EXPECT_ABOUT(ball.body.velocity.y, 0, 0.001);
        }
    }
}

/// One body on a floor, played beside its mirror image about x = 0.
struct Lone {
    DynamicShape shape;
    FPVector2 position, velocity;
    FP angularVelocity;
};

TEST(Dynamics, AMirroredWorldPlaysMirrored) {
    const Lone cases[] = {
        {crate, {-3, 0.5_fp}, {7, 0}, 0},
        {crate, {-3, 0.5_fp}, {13.3_fp, 0}, 0},
        {circle(0.5_fp), {-6, 0.5_fp}, {3.1_fp, 0}, 0},
        {circle(0.3_fp), {-2, 10}, {1.9_fp, 0}, 0},
        {crate, {-2, 30}, {4.3_fp, 1}, 5},
        {box(0.3_fp, 0.9_fp), {-4, 40}, {2.5_fp, 0}, -3},
    };
    for (const Lone& lone : cases) {
        std::array<World, 2> worlds{World(1), World(1)};
        for (const int side : {0, 1}) {
            const int sign = side == 0 ? 1 : -1;
            worlds[side].addFloor();
            Thing& thing = worlds[side].add({lone.position.x * sign, lone.position.y}, lone.shape);
            thing.body.velocity = {lone.velocity.x * sign, lone.velocity.y};
            // A mirror about x = 0 reverses horizontal motion and the sense of rotation but leaves
            // height and vertical speed alone. The comparison below therefore adds x and rotation
            // and subtracts y.
            thing.body.angularVelocity = lone.angularVelocity * sign;
        }
        const Thing& right = worlds[0].things[0];
        const Thing& left = worlds[1].things[0];
        // In raw units: the order of a box's contact points may leave a few, but rounding that favours one side
        // leaves one a step at least.
        std::int64_t farthest = 0;
        for (int step = 0; step < 240; ++step) {
            for (World& world : worlds) world.step();
            farthest = std::max({farthest, std::abs(right.pose.position.x.raw + left.pose.position.x.raw),
                                 std::abs(right.pose.position.y.raw - left.pose.position.y.raw),
                                 std::abs(right.pose.rotation.raw + left.pose.rotation.raw)});
        }
        // A bias of one raw unit a step would add up to 240 by the end, far above this limit.
        EXPECT_LE(farthest, 10) << toText(lone.shape.type) << " from " << lone.position.ToString();
    }
}

TEST(Dynamics, ACollisionKeepsMomentum) {
    World world;
    world.settings.gravity = {};
    Thing& light = world.add({}, circle(0.5_fp), 1, &world.rubber);
    const Thing& heavy = world.add({2, 0}, crate, 3);
    light.body.velocity.x = 4;
    world.step(30);
    // Momentum starts at 1 * 4. With a restitution of 0.8 the ball leaves at (4 - 0.8 * 3 * 4) / 4
    // = -1.4 and the crate at (4 + 0.8 * 4) / 4 = 1.8, and -1.4 + 3 * 1.8 is 4 again.
    EXPECT_ABOUT(light.body.velocity.x, -1.4, 0.01);
    EXPECT_ABOUT(heavy.body.velocity.x, 1.8, 0.01);
}

TEST(Dynamics, NothingCatchesOnSeams) {
    for (const DynamicShape& shape : {crate, circle(0.5_fp), box(0.3_fp, 0.9_fp)}) {
        for (FP speed = 0.05_fp; speed < 60; speed *= 1.7_fp) {
            SCOPED_TRACE(toText(shape.type) + " at " + toText(speed));
            World world(1);
            for (int i = 0; i < 150; ++i) world.addStatic({i, -0.5_fp}, {0.5_fp, 0.5_fp});
            world.map.loaded();
            // The leading edge starts at x = 1.47, just short of the seam at 1.5, and the body
            // drops onto the tiles while moving. Below a speed of 60 it covers less than 120 units
            // in two seconds and stays on the row of 150.
            Thing& thing = world.add({0.97_fp - shape.extents.x + 0.5_fp, 1.2_fp}, shape, 1, &world.ice);
            thing.body.velocity.x = speed;
            // A normal that leans sideways would mean that the body had struck the hidden side of
            // a tile.
            world.whenTouching = [](Contact& contact) { EXPECT_GT(contact.normal.y, 0.99_fp); };
            world.step(60);
            EXPECT_ABOUT(thing.body.velocity.x, speed.asDouble(), 0.02);
        }
    }
}

TEST(Dynamics, ATallBodyFallingOnASeamIsNotWedged) {
    // At a speed of 24 the body falls 0.8 a step, so the different heights make it meet the floor
    // at different depths within a step.
    for (FP height = 1; height < 2; height += 0.1_fp) {
        World world(1);
        world.addStatic({-2, -2}, {2, 2});
        world.addStatic({2, -2}, {2, 2});
        world.map.loaded();
        Thing& thing = world.add({0, height}, box(0.3_fp, 0.9_fp), 1, &world.ice);
        thing.body.velocity.y = -24;
        world.step(15);
        EXPECT_ABOUT(thing.pose.position.y, 0.9, 0.015);
        // The seam lies exactly below the centre, so the sideways position must not change by a
        // single raw unit.
        EXPECT_EQ(thing.pose.position.x, 0);
    }
}

TEST(Dynamics, AFaceIsSolidAgainWhenWhatHidesItIsIgnored) {
    World world;
    world.settings.gravity = {};
    world.addStatic({-2, -2}, {2, 2});
    world.addStatic({2, -2}, {2, 2});
    world.map.loaded();
    // The crate starts inside the first block, whose contacts are ignored. The second block's left
    // face at x = 0 is buried against the first, yet must now stop the crate, whose centre then
    // rests at -0.5.
    world.whenTouching = [](Contact& contact) { contact.ignore = contact.staticData->colliderId == 1; };
    Thing& thing = world.add({-1, -1}, crate, 1, &world.ice);
    thing.body.velocity.x = 3;
    world.step(30);
    EXPECT_ABOUT(thing.pose.position.x, -0.5, 0.015);
    EXPECT_EQ(thing.pose.position.y, -1);
}

TEST(Dynamics, FastBodiesStayInARoomWithThinWalls) {
    World world;
    for (const int side : {-1, 1}) {
        world.addStatic({10 * side, 0}, {0.1_fp, 10.1_fp});
        world.addStatic({0, 10 * side}, {10.1_fp, 0.1_fp});
    }
    world.map.loaded();
    RNGSession random;
    for (int i = 0; i < 30; ++i)
        world.add({i % 6 * 2 - 5, i / 6 * 2 - 5}, i % 2 ? crate : circle(0.2_fp), i + 1,
                  i % 3 ? nullptr : &world.rubber);
    for (int step = 0; step < 1500; ++step) {
        // Speeds reach almost 900, or some 30 units a step, in a room 20 wide whose walls are 0.2
        // thick. The step number serves as an angle in radians, which spreads the directions.
        world.things[step % 30].body.velocity = rotate({random.next(10, 900), 0}, FP(step));
        world.step();
        for (const Thing& thing : world.things) {
            ASSERT_LT(FPMath::max(FPMath::abs(thing.pose.position.x), FPMath::abs(thing.pose.position.y)), 10) << step;
        }
    }
}

TEST(Dynamics, AThinKinematicDoorStopsAFastBody) {
    // At a speed of 80 the runner covers about 2.67 units a step. Starts a quarter apart over 2.75
    // units place the door at differing points of that travel.
    for (int start = 0; start < 12; ++start) {
        World world;
        world.settings.gravity = FPVector2::zero;
        Thing& runner = world.add({0.25_fp * start, 0}, box(0.45_fp, 0.9_fp), 1, &world.ice);
        world.add({10, 0}, box(0.3_fp, 1.5_fp), 0);
        for (int step = 0; step < 10; ++step) {
            // Set again before each step, because meeting the door takes the speed away.
            runner.body.velocity.x = 80;
            world.step();
        }
        // The door's near face is at 10 - 0.3 = 9.7, and half the runner's width of 0.9 leaves its
        // centre at 9.25.
        EXPECT_ABOUT(runner.pose.position.x, 9.25, 0.03);
    }
}

TEST(Dynamics, AFastBodyIsNotHeldUpByWhatItCarriesOrMayPassThrough) {
    const std::pair<const char*, void (*)(World&, Thing&)> cases[] = {
        {"small", [](World&, Thing& ahead) { ahead.body.shape = box(0.3_fp, 0.3_fp); }},
        {"a trigger", [](World&, Thing& ahead) { ahead.body.isTrigger = true; }},
        {"on another layer",
         [](World& world, Thing& ahead) { world.settings.setLayersTouch(0, ahead.body.layer = 1, false); }},
        {"ignored",
         [](World& world, Thing& ahead) {
             // At 0.75, the sum of the half widths 0.45 and 0.3, the two touch from the start, so
             // the callback has a contact to ignore.
             ahead.pose.position.x = 0.75_fp;
             world.whenTouching = [](Contact& contact) { contact.ignore = true; };
         }},
    };
    for (const auto& [name, change] : cases) {
        SCOPED_TRACE(name);
        World world;
        Thing& ahead = world.add({1.5_fp, 0}, box(0.3_fp, 1.5_fp), 0);
        Thing& runner = world.add({0, 0}, box(0.45_fp, 0.9_fp), 1, &world.ice);
        change(world, ahead);
        runner.body.velocity.x = 90;
        world.step();
        // A full step at a speed of 90 is 3 units, which carries the runner right past the body
        // ahead.
        EXPECT_ABOUT(runner.pose.position.x, 3, 0.01);
    }
}

TEST(Dynamics, AKinematicBodyCarriesOthersButStaysPut) {
    World world;
    Thing& belt = world.add({0, -1}, box(50, 1), 0);
    const Thing& load = world.add({0, 0.5_fp}, crate);
    belt.body.velocity.x = 2;
    world.step(30);
    // The belt's velocity acts as the speed of its surface: friction brings the load up to 2, but
    // the belt's own pose must stay exactly as it was.
    EXPECT_EQ(belt.pose, (Transform2D{{0, -1}}));
    EXPECT_ABOUT(load.body.velocity.x, 2, 0.001);
}

TEST(Dynamics, DegenerateBodiesAreHarmless) {
    World world;
    world.addFloor();
    const Thing& nothing = world.add({0, 1}, {});
    const Thing& point = world.add({2, 1}, box(0, 0));
    const Thing& line = world.add({4, 1}, box(0, 0.5_fp), 1, &world.ice);
    const Thing& twin = world.add({8, 1}, circle(1));
    world.add({8, 1}, circle(1));
    world.step(60);
    // A body with no shape meets nothing and falls through the floor, while the point and the line
    // below still come to rest on it.
    EXPECT_LT(nothing.pose.position.y, -10);
    EXPECT_ABOUT(point.pose.position.y, 0, 0.015);
    EXPECT_ABOUT(line.pose.position.y, 0.5, 0.015);
    // Both circles start at the same centre, which gives no direction to part in, yet they must
    // end up about two radii apart.
    EXPECT_GT(distance(twin.pose.position, world.things[4].pose.position), 1.98_fp);
}

TEST(Dynamics, AStepDependsOnTheBodiesAlone) {
    World running;
    running.fillRoom(64);
    running.step(40);
    World restored;
    restored.fillRoom(20);
    restored.step(7);
    // std::copy does not enlarge its target, so the restored world must already hold at least as
    // many things as the running one. Its seven steps gave it a different past, which must leave
    // no trace in the result.
    std::copy(running.things.begin(), running.things.end(), restored.things.begin());
    // As a game does when it overwrites its frame.
    restored.scene.slotsChanged();
    running.step(40);
    restored.step(40);
    EXPECT_TRUE(running.things == restored.things);
}

// A change here makes old replays and other versions' peers diverge.
TEST(Dynamics, HasOneResultInEveryBuild) {
    World world;
    world.fillRoom(64);
    world.add({50, 1.5_fp}, DynamicShape::createPolygon(&world.wedge), 3, &world.rubber).body.angularVelocity = 9;
    world.step(300);
    EXPECT_EQ(world.stateHash(), 13559250728062050098u);
}

TEST(Dynamics, SteadyStepsAndQueriesDoNotAllocate) {
    World world;
    world.fillRoom(64);
    const auto stepAndQuery = [&] {
        world.step();
        const DynamicHits outer = world.scene.linecast({1, 1}, {99, 49});
        // The first result is still held while the second query runs, so two sets of hits exist at
        // once. The comparison holds if the circle finds at least one body.
        EXPECT_GT(outer.size() + world.scene.overlapCircle({50, 25}, 8).size(), outer.size());
    };
    // One round before counting lets buffers grow to their working size; the counter is created
    // after it.
    stepAndQuery();
    const support::AllocationCounter allocations;
    for (int i = 0; i < 200; ++i) stepAndQuery();
    EXPECT_EQ(allocations.count(), 0);
}

} // namespace
} // namespace lockstep::test
