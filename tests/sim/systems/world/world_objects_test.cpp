/*
 * Checks the physics queries and the map objects of the simulation: platforms, launch pads, fans,
 * teleports, doors, joints, avoiders and triggers. The tests describe a map first and start the
 * match from it, then move bodies or characters by hand, advance by whole steps and compare
 * positions, velocities and states. Bodies are read by index, and a map body's index is its place
 * in the order of adding. A second has 60 steps and the clock moves by 2 in each, while gravity is
 * 30, and the expected numbers follow from these.
 */
#include <array>

#include "sim/data/map/collider_data.h"
#include "sim/state/signals/signals.h"
#include "sim/support/scenario.h"
#include "sim/systems/detrix_game.h"
#include "sim/systems/physics_queries.h"

namespace detrix {
namespace {

class World : public Scenario {
protected:
    World() {
        // An addition of -1 cancels gravity in `no_gravity`. The two fans differ only in whether
        // their force is divided by the body's mass.
        addAssets(R"(
            belt: {type: ConveyorBeltData, Settings: {speed: 3}}
            no_gravity: {type: AreaEffectorData, Settings: {affectsCharacters: false, gravityAddition: -1, linearDrag: 3, angularDrag: 3}}
            fan: {type: FanZoneData, Settings: {forceAtStart: 120, forceAtEnd: 0}}
            gale: {type: FanZoneData, Settings: {forceAtStart: 120, forceAtEnd: 0, ignoreMass: true}}
            characters_only: {type: OneWayPlatformData, Settings: {existsForEnvironment: false}}
            shelf: {type: OneWayPlatformData}
            drone:
              type: GameBodyReference
              Settings:
                bodyData: {shape: {type: Circle, radius: 0.5}, mass: 1, maxHP: 50}
                maybeTurret: {kestrum: {weapon: pistol, lockingRange: 0}}
                maybeAvoider: {rays: [{direction: [0, -1], distance: [1, 4], force: [0, 200]}]}
        )");
        addFloor();
        addPlayer();
    }

    // The extents are half sizes, so a crate on the floor has its centre at y = 0.5. A mass of 0
    // gives a body that forces don't move, which the doors and shelves use.
    AnchorableBodyData& addCrate(FPVector2 position, FP mass = 2) {
        return extras.anchorableBodies.emplace_back(
            AnchorableBodyData{.position = position,
                               .shape = {.type = DynamicShapeType::Box, .extents = {0.5_fp, 0.5_fp}},
                               .mass = mass,
                               .maxHP = 10,
                               .existsForCharacters = true});
    }
    // `anchor` is the joint's place as seen from the body, so the joint lies at `position +
    // anchor` while the body isn't turned.
    AnchorableBodyData& addJointed(FPVector2 position, FPVector2 anchor, JointType type) {
        AnchorableBodyData& data = addCrate(position);
        data.useAnchor = true;
        data.anchor = anchor;
        data.jointType = type;
        data.jointStrength = 1;
        return data;
    }
    // Map bodies come first, in the order of the `addCrate` calls, also when the mode excludes one
    // of them.
    AnchorableBody& body(int index = 0) { return f().Entities().anchorableBodies[index]; }
    float bodyY(int index = 0) { return body(index).transform2D.position.y.asFloat(); }

    /// Effects that count how often they run, by each adding a drone with its own x.
    Effects counter(int x) {
        // Each run leaves one drone high above the scene, where it can't touch what is tested. It
        // takes a body slot, so the number of runs that can be counted is limited.
        const InstantiateGameBodyEffect marker{.body = &asset<GameBodyReference>("drone"), .position = {x, 150}};
        return {{{.type = Effect::Type::InstantiateGameBody, .instantiateGameBody = marker}}};
    }
    int count(int x) {
        int found = 0;
        // Looks at x alone, because the drones fall. Two counters must be at least 10 apart, or
        // one drone could count for both.
        for (const AnchorableBody& each : f().GetAllAnchorableBodies())
            found += each.isDynamicallyInitialized() && FPMath::abs(each.transform2D.position.x - x) < 5;
        return found;
    }
};

TEST_F(World, QueriesGiveTheNearestAcceptedHit) {
    addBox({12, 1}, {1, 1});
    // A collider's id in a hit is its index plus one. This box is nearer than the one added before
    // it, and the next one lies in the very same place: of equal hits the earlier collider is
    // expected.
    const int32_t near = addBox({9, 1}, {1, 1}) + 1;
    addBox({9, 1}, {1, 1});
    const int32_t trigger = addTrigger({5, 1}, {1, 1}) + 1;
    start();
    step();
    const FPVector2 from{-5, 1};
    // Passes the character at 0, the trigger at 5 and the boxes at 9 and 12.
    const DynamicHits hits = f().Scene().linecast(from, {20, 1});
    // A hit on a map collider carries no entity.
    const auto isStatic = [](const DynamicHit& hit) { return !hit.entity; };

    EXPECT_TRUE(DynamicHitsExts::hasCharacter(hits));
    EXPECT_EQ(DynamicHitExts::objectPosition(DynamicHitsExts::closestHit(hits, from).get(), f()), position());
    // The flag lets triggers count, so the trigger is found ahead of the walls. The ray below
    // passes false and goes through it to the wall.
    EXPECT_EQ(DynamicHitsExts::closestHit(hits, from, true, isStatic).get().colliderId(), trigger);
    const DynamicHit wall = DynamicSceneExts::raycast(f().Scene(), allLayers, from, {25, 0}, false, isStatic).get();
    EXPECT_EQ(DynamicHitExts::debugStr(wall), format("Hit[static: {0}]", near));
    EXPECT_EQ(DynamicHitExts::shapeData(wall, f()).shape, DynamicShape::createBox({1, 1}));
    // Crosses nothing but the trigger, and triggers are left out unless asked for.
    EXPECT_TRUE(DynamicSceneExts::linecast(f().Scene(), allLayers, {2, 1}, {7, 1}).isNone());
}

TEST_F(World, QueriesSeeBodiesMadeInTheStepOrBroughtByACopy) {
    start();
    step();
    const auto bodiesNear = [](Frame& frame) {
        return frame.Scene()
            .overlapShape({30, 5}, 0, DynamicShape::createCircle(2), allLayers, QueryOptions::SkipStatics)
            .size();
    };
    const std::unique_ptr<FrameBase> copied = game().createFrame(), restored = game().createFrame();
    // Both frames are queried while empty, and so is the live one. Anything they keep from that
    // first query would be out of date below and give 0 again.
    for (FrameBase* other : {copied.get(), restored.get()}) {
        other->CopyFrom(f());
        EXPECT_EQ(bodiesNear(static_cast<Frame&>(*other)), 0);
    }
    ASSERT_EQ(bodiesNear(f()), 0);

    // Made directly in the frame with no step after it, so the query itself must notice the new
    // body.
    AnchorableBody& crate = *f().CreateAnchorableBody();
    crate.transform2D.position = {30, 5};
    crate.dynamicBody.initDynamic(DynamicShape::createCircle(0.5_fp), 1);
    EXPECT_EQ(bodiesNear(f()), 1);
    copied->CopyFrom(f());
    restored->Deserialize(f().Serialize());
    EXPECT_EQ(bodiesNear(static_cast<Frame&>(*copied)), 1);
    EXPECT_EQ(bodiesNear(static_cast<Frame&>(*restored)), 1);
}

// One row of the table below: what is done in each step and where the platform should then be.
// Both strings must have the same length.
struct PlatformCase {
    MovingPlatformMode mode;
    /// A character for each step: `x` for a trigger.
    std::string triggers;
    /// How many thirds of the path the platform has covered after each step.
    std::string thirds;
    // Runs of the effect at the end of the path. Coming back to the start adds none.
    int arrivals;
};

class Platforms : public World, public testing::WithParamInterface<PlatformCase> {};

TEST_P(Platforms, FollowTheirMode) {
    // The path is 3 long and a step covers 61 / 60, slightly more than a third, so rounding can't
    // keep the platform from arriving in the third step. The delay of 2 is a single step.
    extras.movingPlatforms.push_back({.extents = {1, 1},
                                      .startingPosition = {10, 10},
                                      .deltaPosition = {3, 0},
                                      .mode = GetParam().mode,
                                      .defaultTrigger = MovingPlatformDefaultTrigger::None,
                                      .speed = 61,
                                      .delayBeforeNextMove = Duration{2},
                                      .effectsOnEnd = counter(0)});
    start();
    const auto platform = [&]() -> MovingPlatform& { return f().Entities().movingPlatforms[0]; };
    // Lets the platform move in the first step instead of waiting.
    platform().frozenUntilFrame = 0;

    std::string thirds;
    for (const char trigger : GetParam().triggers) {
        // Given before the step, so it already counts in that step, and it lasts for that step
        // only in the modes that move while triggered.
        if (trigger == 'x') platform().trigger(MovingPlatformTriggerType::ToAny);
        step();
        thirds += toText(FPMath::roundToInt(platform().transform2D.position.x - 10));
    }
    EXPECT_EQ(thirds, GetParam().thirds);
    EXPECT_EQ(count(0), GetParam().arrivals);
}

// In the first row the platform arrives in step 3, waits one step, goes back and sets out again,
// until the triggers end at 2 and it returns at once. In the last row the second trigger falls
// into the wait at the end and has no effect, so only the third, in step 7, sends it back.
INSTANTIATE_TEST_SUITE_P(
    , Platforms,
    testing::Values(PlatformCase{MovingPlatformMode::PingPongWhileTriggering, "xxxxxxxxxx...", "1233210012100", 1},
                    PlatformCase{MovingPlatformMode::ToEndWhileTriggering, "xx.xxxx....", "12123332100", 1},
                    PlatformCase{MovingPlatformMode::FullPingPongOnce, "x.........", "1233210000", 1},
                    PlatformCase{MovingPlatformMode::StopAtBothEnds, "x..x..x....", "12333321000", 1}));

TEST_F(World, APlatformTurnsAboutItsPivotInDegrees) {
    // The pivot lies 2 to the left of the platform, at 10, 10. A quarter turn about it takes the
    // platform from the right of the pivot to the place above it, 10, 12.
    extras.movingPlatforms.push_back({.extents = {1, 1},
                                      .deltaRotation = 90,
                                      .startingPosition = {12, 10},
                                      .rotatedPivot = {-2, 0},
                                      .mode = MovingPlatformMode::ToEndWhileTriggering,
                                      .defaultTrigger = MovingPlatformDefaultTrigger::Always,
                                      .speed = 180,
                                      .movementType = MovingPlatformMovementType::SmoothStep});
    start();
    const auto pose = [&] { return f().Entities().movingPlatforms[0].transform2D; };
    // 90 degrees at 180 a second take 30 steps. Halfway the platform must still be short of the
    // end, which it reaches as 1.57 radians.
    step(15);
    EXPECT_LT(pose().rotation, 1.5_fp);
    step(15);
    EXPECT_NEAR(pose().rotation.asFloat(), 1.57, 0.01);
    EXPECT_LT(distance(pose().position, {10, 12}), 0.01_fp);
}

TEST_F(World, PadsLaunchWhatEntersOrLandsButNotWhatComesFromBelow) {
    // The settings are matched to colliders from this index on, so the trigger has to be added
    // right before the box: the first pad is entered, the second is landed on.
    extras.launchpads.firstColliderIdx = addTrigger({5, 0.5_fp}, {1, 0.5_fp});
    addBox({20, 5}, {5, 0.5_fp});
    extras.launchpads.data = {{.velocity = some(FPVector2{0, 20}), .trigger = true},
                              {.velocity = some(FPVector2{0, 10}), .force = {0, 20}}};
    addCrate({18, 7});
    addCrate({22, 3.5_fp});
    start();
    // Drives the second crate against the underside of the box, whose lower edge is at 4.5, before
    // the first one lands. If that counted as a landing, it would end the wait below too early.
    body(1).dynamicBody.velocity.y = 15;
    ASSERT_TRUE(stepUntil([&] { return !events<EventLaunchPadUsed>().empty(); }));
    // The velocity gives 10 and the force 20 / 2 = 10 for a crate of mass 2. Of these 20, gravity
    // has taken two steps of 30 / 60 = 0.5.
    EXPECT_NEAR(body(0).dynamicBody.velocity.y.asFloat(), 19, 0.1);
    // Stopped with its top at the box, the crate can't get higher than 4.
    EXPECT_LT(bodyY(1), 4.1);

    controls().move = MovementType::Right;
    ASSERT_TRUE(stepUntil([&] { return position().y > 7; }, 40));
    EXPECT_EQ(character().jumpState, JumpState::InAir);
}

TEST_F(World, BeltsEffectorsAndFansActOnBodies) {
    addBox({-30, 1}, {15, 1}, "belt");
    addTrigger({10, 10}, {3, 8}, "no_gravity");
    // The force falls evenly from 120 at y = 0 to 0 at y = 20. At 10 it is 60, the weight of a
    // crate of mass 2. The other fan ignores mass, so there 30 is needed, which is the force at
    // 15.
    addTrigger({20, 10}, {3, 10}, "fan");
    addTrigger({30, 10}, {3, 10}, "gale");
    addCrate({-40, 2.5_fp}).physicsMaterial = &asset<PhysicsMaterial>("upright");
    addCrate({10, 10});
    addCrate({20, 10});
    addCrate({30, 15});
    start();
    // With a drag of 3 a speed of 3 carries the crate 3 / 3 = 1 further, to x = 11, and without
    // gravity it keeps its height.
    body(1).dynamicBody.velocity = {3, 0};
    body(1).dynamicBody.angularVelocity = 2;
    // Inside the area as well, but characters are excluded from it, so this one falls.
    place(0, {8, 10});
    step(60);
    EXPECT_NEAR(body(1).dynamicBody.angularVelocity.asFloat(), 0, 0.01);

    EXPECT_NEAR(body(0).dynamicBody.velocity.x.asFloat(), 3, 0.01);
    EXPECT_LT(distance(body(1).transform2D.position, {11, 10}), 0.2_fp);
    EXPECT_LT(position().y, 2);
    // Each stays at the height where its fan carries exactly its weight.
    EXPECT_NEAR(bodyY(2), 10, 0.1);
    EXPECT_NEAR(bodyY(3), 15, 0.1);
}

TEST_F(World, AFanThatIsNoBoxIsReported) {
    // The circle encloses the character. The zone is reported and exerts no force, so the
    // character stays on the ground.
    map.staticColliders[addTrigger({0, 1}, {}, "fan")].shape = {.type = DynamicShapeType::Circle, .radius = 3};
    expectError("Fan Zone collider must be a box");
    start();
    step(10);
    EXPECT_LT(position().y, 1);
}

TEST_F(World, SomeOneWayPlatformsDoNotHoldBodies) {
    addBox({10, 3}, {2, 0.25_fp}, "shelf", Layers::ONE_WAY_PLATFORM_FRONT);
    addBox({20, 3}, {2, 0.25_fp}, "characters_only", Layers::ONE_WAY_PLATFORM_FRONT);
    // One without platform data holds them as one with both switches on.
    addBox({30, 3}, {2, 0.25_fp}, {}, Layers::ONE_WAY_PLATFORM_FRONT);
    addCrate({10, 5});
    addCrate({20, 5});
    addCrate({30, 5});
    start();
    step(40);
    // The top of the shelf is at 3.25 and half a crate is added. The crate that isn't held ends on
    // the floor, at 0.5.
    EXPECT_NEAR(bodyY(0), 3.75, 0.05);
    EXPECT_NEAR(bodyY(1), 0.5, 0.05);
    EXPECT_NEAR(bodyY(2), 3.75, 0.05);
}

TEST_F(World, AOneWayBodyTiltedPastItsAngleLetsBodiesThrough) {
    const FP limit = 0.5_fp;
    const std::array<FP, 3> tilts{0, 0.4_fp, 0.8_fp};
    for (const int x : {10, 20, 30}) {
        // Shelf and crate are added in turn, so shelves have even indices and their crates the odd
        // ones after them.
        AnchorableBodyData& shelf = addCrate({x, 3}, 0);
        shelf.shape.extents = {2, 0.25_fp};
        shelf.layer = Layers::ONE_WAY_PLATFORM_FRONT;
        shelf.loseOneWayPlatformCollisionAngle = some(limit);
        addCrate({x, 5});
    }
    start();
    // In radians, like the limit of 0.5: the first two stay below it and only the third is past
    // it.
    for (const int index : {0, 1, 2}) body(2 * index).transform2D.rotation = tilts[index];
    std::array<bool, 3> fellThrough{};
    for (int steps = 0; steps < 40; ++steps) {
        step();
        for (const int index : {0, 1, 2}) {
            const FPVector2 crate = body(2 * index + 1).transform2D.position;
            // A crate may also slide off a tilted shelf, so it only counts when it is below the
            // shelf and within 1 of its centre. The result is kept, because the crate can move on
            // afterwards.
            fellThrough[index] |= crate.y < 2.5_fp && FPMath::abs(crate.x - body(2 * index).transform2D.position.x) < 1;
        }
    }
    EXPECT_EQ(fellThrough, (std::array{false, false, true}));
}

TEST_F(World, AnAvoidersRaysTurnWithItsBodyAndStartAtItsOffset) {
    // The force grows as the obstacle comes nearer: nothing at 3, the full 200 at 1, and 100 at
    // the 2 that both rays below meet.
    const AvoiderData::RayData down{.direction = {0, -1}, .distance = {1, 3}, .force = {0, 200}};
    addCrate({10, 10}, 1);
    addCrate({30, 10}, 1);
    addBox({12.5_fp, 10}, {0.5_fp, 5});
    // The offset lets the second ray start at y = 2. From the body's centre it would end at 7 and
    // miss the floor.
    extras.avoiders = {{.kestrum = {.rays = {down}, .acknowledgeRotation = true}, .anchorableBodyIndex = 0},
                       {.kestrum = {.rays = {down}}, .rayBaseOffset = {0, -8}, .anchorableBodyIndex = 1}};
    start();
    // A quarter turn points the first one's ray at the wall to its right.
    body(0).transform2D.rotation = FP::piOver2;
    FP lastX = 10;
    for (int steps = 0; steps < 10; ++steps) {
        step();
        // The push may only go away from the wall, so no step may bring the crate nearer to it.
        ASSERT_LE(body(0).transform2D.position.x, lastX) << steps;
        lastX = body(0).transform2D.position.x;
    }
    EXPECT_LT(lastX, 9.9_fp);
    // The second one's ray starts low enough to reach the floor, which pushes it up.
    EXPECT_GT(bodyY(1), 10);
}

TEST_F(World, EachPressOfUpMakesOneTripThroughAPairOfTeleports) {
    extras.teleports = {{.position = {0, 1}, .teleportTo = {20, 1}, .radius = 1},
                        {.position = {20, 1}, .teleportTo = {0, 1}, .radius = 1}};
    start();
    step(5);
    const uint16_t incarnation = character().incarnationNumber.number;
    controls().up = true;
    // The button stays down for all four steps. Were it read anew in each, the character would be
    // sent back and forth between the pair.
    step(4);
    EXPECT_EQ(position().x, 20);
    EXPECT_EQ(character().incarnationNumber.number, incarnation + 1);
    controls().up = false;
    // The release needs a step of its own, or the next press would look like the same one.
    step();
    tap(0, &Controls::up);
    EXPECT_EQ(position().x, 0);
}

TEST_F(World, LeavingThePlayAreaKillsCharactersAndBuiltTurrets) {
    // The area of the match's team size, and a blow that takes the whole of a large health.
    edit(modes.deathmatch)._3 = edit(modes.deathmatch)._4 = MapSize{.extents = {100, 100}};
    hero.health._max = 900;
    start();
    // Exactly twice the extent of 100, which still counts as inside. One unit more is deadly for
    // the character, while the drone at 210 is gone after one step.
    place(0, {200, 0});
    f().Signals().InstantiateGameBody(asset<GameBodyReference>("drone"), FPVector2{0, 210}, character().entityRef(),
                                      true);
    step();
    EXPECT_TRUE(character().isAlive());
    EXPECT_EQ(f().anchorableBodyCount(), 0);

    place(0, {201, 0});
    step(3);
    EXPECT_EQ(events<EventCharacterDeath>().size(), 1u);
    // Death alone doesn't switch the character's body off.
    EXPECT_TRUE(character().dynamicBody.enabled);
}

TEST_F(World, MapBodiesKeepTheirSlotsAndBuiltOnesTakeTheRest) {
    // Excluded from this mode, so its slot stays empty, but the crate after it doesn't move up.
    addCrate({10, 1}).gameModeBlacklist._2.deathmatch = true;
    addCrate({20, 1});
    start();
    EXPECT_FALSE(body(0).isLive());
    EXPECT_EQ(body(1).idx, 1);

    GameBodyReference& drone = asset<GameBodyReference>("drone");
    const auto build = [&](bool outOfBodiesIsError) {
        f().Signals().InstantiateGameBody(drone, FPVector2{30, 2}, character().entityRef(), outOfBodiesIsError);
    };
    build(true);
    // The first slot now holds a built drone. Looked up as the map's body of that index it must
    // not be found, or map objects tied to the missing crate would act on the drone.
    EXPECT_EQ(FrameExts::getAnchorableBody(f(), 0, true), nullptr);
    EXPECT_EQ(body(0).health.hp, 50);
    EXPECT_EQ(f().Entities().turrets[0].ownerCharacterOut(f()), &character());

    // Without turrets the loop can only run out of bodies. It asks for more than are free, so its
    // last calls fail, and with false they do so silently.
    drone.maybeTurret = None;
    for (int more = 0; more < AnchorableBody::MAX_COUNT; ++more) build(false);
    EXPECT_TRUE(log.errors().empty());
    expectError("out of AnchorableBody");
    build(true);
}

TEST_F(World, ADoorOpensAfterATouchAndStaysOpenIfBlockedWhenDue) {
    AnchorableBodyData& door = addCrate({3, 1}, 0);
    // Opens 30 after the touch and closes 60 after that, which makes 15 and 30 steps.
    door.maybeDoor = some(DoorData{Duration{30}, Duration{60}});
    start();
    const auto state = [&] { return body().doorState.type; };
    // Needs a closed door. It ends in the step in which the door opens, so callers can count the
    // open time from there.
    const auto walkUpAndWait = [&] {
        place(0, {0, 0});
        controls().move = MovementType::Right;
        ASSERT_TRUE(stepUntil([&] { return state() == DoorStateType::ClosedTriggered; }));
        step(14);
        EXPECT_EQ(state(), DoorStateType::ClosedTriggered);
        // The door's near side is at 2.5, so the character is still held back in front of it.
        EXPECT_LT(position().x, 2.1_fp);
        step();
        EXPECT_EQ(state(), DoorStateType::Opened);
    };

    walkUpAndWait();
    step(29);
    EXPECT_GT(position().x, 5);
    EXPECT_EQ(state(), DoorStateType::Opened);
    step();
    EXPECT_EQ(state(), DoorStateType::Closed);

    walkUpAndWait();
    controls().move = MovementType::Still;
    // Stands in the doorway when the 30 steps are over. The door doesn't close then, and leaving
    // doesn't make it try again: 90 steps later it is still open.
    place(0, {3, 0});
    step(30);
    place(0, {0, 0});
    step(90);
    EXPECT_EQ(state(), DoorStateType::Opened);
}

TEST_F(World, CharactersWalkThroughBodiesThatDoNotExistForThem) {
    // Hangs from y = 1 to 2, in the way of a walking character, and can't be pushed aside.
    addCrate({3, 1.5_fp}, 0).existsForCharacters = false;
    start();
    controls().move = MovementType::Right;
    step(30);
    EXPECT_GT(position().x, 6);
}

class Joints : public World, public testing::WithParamInterface<JointType> {};

TEST_P(Joints, LetABodySwingBelowThem) {
    const FPVector2 joint{10, 20};
    const FPVector2 anchor{-1.5_fp, 0};
    // Puts the body 1.5 to the right of the joint, so it starts at rest length and swings down and
    // over to the left.
    AnchorableBodyData& swing = addJointed(joint - anchor, anchor, GetParam());
    // The spin makes the check of the angle below meaningful: only a joint that locks the rotation
    // keeps the body upright.
    swing.initialAngularVelocity = 30;
    // Its strength is that of a force, where the others give impulses.
    if (GetParam() == JointType::RevoluteWeak) swing.jointStrength = 15;
    start();
    FP leftmost = joint.x;
    for (int steps = 0; steps < 150; ++steps) {
        step();
        leftmost = FPMath::min(leftmost, body().transform2D.position.x);
        // The joints give way a little, so the distance may vary. The wide bound catches a body
        // that breaks loose.
        ASSERT_NEAR(distance(body().transform2D.position, joint).asFloat(), 1.5, 0.8) << steps;
    }
    EXPECT_LT(leftmost, 9.9_fp);
    const bool upright = FPMath::abs(body().transform2D.rotation) < 0.01_fp;
    EXPECT_EQ(upright, GetParam() == JointType::DistanceLockedRotation);

    // Takes effect during the match: the body is released and falls.
    body().useAnchor = false;
    step(60);
    EXPECT_LT(bodyY(), 2);
}

INSTANTIATE_TEST_SUITE_P(, Joints,
                         testing::Values(JointType::Revolute, JointType::RevoluteWeak, JointType::Distance,
                                         JointType::DistanceLockedRotation));

TEST_F(World, ARopeDoesNotPushABodyHeldInPlace) {
    // The joint is 1 above the body. Moving the body down by 1 doubles the length of the rope,
    // which would pull hard on anything with a mass.
    addJointed({10, 20}, {0, 1}, JointType::Distance).mass = 0;
    start();
    body().transform2D.position.y -= 1;
    step(5);
    EXPECT_EQ(body().dynamicBody.velocity, FPVector2::zero);
}

TEST_F(World, AngleLimitsDriveABodyBackOrBounceIt) {
    // The joint is at the body's centre, so gravity doesn't turn the body and the angular velocity
    // comes from the limit alone.
    addJointed({10, 20}, {}, JointType::Revolute).jointAngleLimitsOption = some(AngleLimits{.strength = 2});
    addJointed({20, 20}, {}, JointType::Revolute).jointAngleLimitsOption =
        some(AngleLimits{.stiff = false, .strength = 0.5_fp});
    start();
    for (const int index : {0, 1}) {
        body(index).transform2D.rotation = 1;
        body(index).dynamicBody.angularVelocity = 3;
    }
    step();
    // A stiff limit ignores the speed of 3 and sets one in proportion to the angle past the limit.
    // The other reverses the speed and scales it: -3 * 0.5 = -1.5.
    EXPECT_EQ(body(0).dynamicBody.angularVelocity, (AngleLimits().to.radians - body(0).transform2D.rotation) * 2);
    EXPECT_EQ(body(1).dynamicBody.angularVelocity, -1.5_fp);
}

TEST_F(World, AvoidersKeepMapBodiesAndBuiltOnesOffTheGround) {
    const GameBodyReference& drone = asset<GameBodyReference>("drone");
    addCrate({10, 3.25_fp}, 1);
    // The first entry leaves the index at its default and drives the only crate. The second names
    // a slot that no crate fills and must do no harm.
    extras.avoiders = {{.kestrum = drone.maybeAvoider.get()}, {.anchorableBodyIndex = 60}};
    start();
    f().Signals().InstantiateGameBody(drone, FPVector2{20, 3.25_fp}, EntityRefCharacter::None, true);
    for (int steps = 0; steps < 90; ++steps) {
        step();
        // The ray's force is 0 at 4 and 200 at 1. At a distance of 3.55 it is 200 * 0.45 / 3 = 30,
        // the weight of a body of mass 1, so both settle around that height.
        for (const int index : {0, 1}) ASSERT_NEAR(bodyY(index), 3.55, 0.5);
    }
}

class Triggers : public World {
protected:
    // The x values of the three counters, far enough apart for `count` to tell their drones from
    // each other.
    static constexpr int entered = -40, stayed = 0, left = 40;

    // Replaces any earlier triggers, so a test has one switch. The minimal time of 20 is 10 steps,
    // and the returned settings can be changed until the match starts.
    StaticTriggerData& addSwitch(StaticTriggerData::TriggersOnCharacter who) {
        extras.staticTriggers = {addTrigger({10, 1}, {1, 1}),
                                 {{.onEnter = counter(entered),
                                   .onExit = counter(left),
                                   .onStay = counter(stayed),
                                   .minimalActiveDuration = Duration{20},
                                   .initialEnabledState = true,
                                   .triggersOnCharacter = who}}};
        return extras.staticTriggers.data[0];
    }
    /// A new character gets its body one step after it comes alive.
    void startWithBodies() {
        start();
        step();
    }
    // Holds the character in the zone for exactly this many steps and then takes it out: the first
    // one to x = 0, the second to -10. The next step is the first one outside.
    void visit(int who, int steps) {
        while (steps-- > 0) {
            place(who, {10, 0});
            step();
        }
        place(who, {-10 * who, 0});
    }
};

using enum StaticTriggerData::TriggersOnCharacter;

TEST_F(Triggers, RunEnterOnceStayAlwaysAndExitAfterTheMinimalTime) {
    addSwitch(BotAndPlayer);
    startWithBodies();
    visit(0, 3);
    // With the three steps of the visit these make ten. The exit is due 20 on the clock after the
    // entry in the first step, so it runs in the eleventh.
    step(7);
    EXPECT_EQ(std::tuple(count(entered), count(stayed), count(left)), std::tuple(1, 3, 0));
    step();
    EXPECT_EQ(count(left), 1);

    // Longer than the minimal time, so this exit runs in the first step outside.
    visit(0, 12);
    step();
    EXPECT_EQ(std::tuple(count(entered), count(left)), std::tuple(2, 2));
}

TEST_F(Triggers, DoNothingWhileSwitchedOff) {
    addSwitch(BotAndPlayer).initialEnabledState = false;
    startWithBodies();
    visit(0, 1);
    EXPECT_EQ(count(entered), 0);

    const int32_t collider = extras.staticTriggers.firstColliderIdx;
    // The switch is one bit for its collider and can be set in the middle of the match.
    f().Global().staticColliderEnabled.Set(collider);
    visit(0, 1);
    f().Global().staticColliderEnabled.Clear(collider);
    // The minimal time runs out while the trigger is off. The exit isn't lost but held back, and
    // runs in the first step after it is on again.
    step(15);
    EXPECT_EQ(std::tuple(count(entered), count(left)), std::tuple(1, 0));
    f().Global().staticColliderEnabled.Set(collider);
    step();
    EXPECT_EQ(count(left), 1);
}

TEST_F(Triggers, CanLeaveCharactersAlone) {
    addSwitch(No);
    startWithBodies();
    visit(0, 2);
    EXPECT_EQ(count(entered), 0);
}

TEST_F(Triggers, ChooseBetweenBotsAndBodiesByTag) {
    // The tag is an addition to the choice of characters: a body with tag 7 sets the trigger off
    // although only players do so otherwise.
    addSwitch(OnlyPlayer).triggersOnTag = some(7);
    addBot({-10, 0});
    // In the zone from the start, but with the wrong tag, so the count stays 0 until the other
    // crate is put on top of it.
    addCrate({10, 0.5_fp}).tag = 6;
    addCrate({20, 0.5_fp}).tag = 7;
    startWithBodies();
    visit(1, 2);
    EXPECT_EQ(count(entered), 0);
    body(1).transform2D.position = {10, 1.6_fp};
    step();
    EXPECT_EQ(count(entered), 1);
}

} // namespace
} // namespace detrix
