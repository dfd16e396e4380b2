/*
 * Checks character movement on hand-built geometry: walking, jumping, walls, ledges, one-way
 * platforms, zip lines, belts and moving bodies. Colliders and settings are added first, then
 * startAt adds a character, starts the game, lets it settle and clears the events. Tests then hold
 * or tap controls and compare positions and the ordered list of actions. Thirty steps make one
 * second, and box extents are half sizes.
 */
#include "sim/data/assets/attack_data.h"
#include "sim/data/map/collider_data.h"
#include "sim/state/signals/signals.h"
#include "sim/support/scenario.h"

namespace detrix {
namespace {

using enum CharacterAction;
using testing::ElementsAre;

class Movement : public Scenario {
protected:
    Movement() {
        addAssets(R"(
            zip: {type: ZipLineData}
            no_drop: {type: OneWayPlatformData, Settings: {allowsJumpingDown: false}}
            belt: {type: ConveyorBeltData, Settings: {speed: 3}}
        )");
        addFloor();
    }

    void startAt(FPVector2 feet) {
        addPlayer(feet);
        start();
        // Ten steps let the character settle on the ground. Clearing the events afterwards keeps
        // the settling out of actions().
        step(10);
        clearEvents();
    }
    /// In mid-air and past the grace period.
    void dropFrom(FPVector2 feet) {
        place(0, feet);
        // place alone leaves a grounded character grounded, which the grace period test makes use
        // of.
        character().jumpState = JumpState::InAir;
    }

    float x() { return position().x.asFloat(); }
    // The position is the middle of the body, so half its height is taken off.
    float feet() { return (position().y - character().heightExtent()).asFloat(); }
    FPVector2& velocity() { return character().dynamicBody.velocity; }
    bool grounded() { return character().jumpState == JumpState::Grounded; }
    bool lands() {
        return stepUntil([&] { return grounded(); });
    }
    float apex() {
        // Call this while the character rises; if it already falls, the result is just its current
        // height.
        EXPECT_TRUE(stepUntil([&] { return velocity().y <= 0; }));
        return feet();
    }
    std::vector<CharacterAction> actions() {
        std::vector<CharacterAction> found;
        for (const auto& event : events<EventSimpleCharacterEvent>()) found.push_back(event.action);
        return found;
    }
    /// Its top is at `y`.
    void addOneWay(FP y, std::string_view data = {}) {
        // The centre lies half the thickness below the top: for y = 5 the box reaches from 4.75 to
        // 5.
        addBox({0, y - 0.125_fp}, {3, 0.125_fp}, data, Layers::ONE_WAY_PLATFORM_FRONT);
    }
    void jumpDown() {
        // Down must already be held in the step that sees the jump, or it would be an ordinary
        // jump.
        controls().down = true;
        tap(0, &Controls::jump);
        controls().down = false;
    }
};

TEST_F(Movement, StandsStillWalksAtFullSpeedTurnsAndStops) {
    startAt({0, 0});
    const FPVector2 rest = position();
    step(30);
    EXPECT_EQ(position(), rest);
    EXPECT_NEAR(feet(), 0, 0.07);

    controls().move = MovementType::Right;
    step(6);
    EXPECT_NEAR(velocity().x.asFloat(), 8, 0.2);
    // Walking must not allocate memory during a step.
    EXPECT_EQ(allocationsOfLastStep(), 0);
    controls().move = MovementType::Left;
    step(10);
    EXPECT_NEAR(velocity().x.asFloat(), -8, 0.2);
    EXPECT_FALSE(character().isFacingRight);

    const float braking = x();
    controls().move = MovementType::Still;
    step(30);
    EXPECT_NEAR(x(), braking, 0.7);
    EXPECT_TRUE(actions().empty());
}

TEST_F(Movement, TechnologiesWalkFasterAndJumpHigher) {
    // This player is added before startAt, so it is character 0 and the plain one is character 1.
    TechnologyValues& technologies = addPlayer({-10, 0}).technologies;
    technologies.moveSpeedMultiplierChange = Percentage{0.25_fp};
    technologies.jumpHeightMultiplierChange = Percentage{0.5_fp};
    startAt({0, 0});
    controls(0).move = controls(1).move = MovementType::Right;
    step(6);
    // A quarter more than the walking speed of 8 gives 10.
    EXPECT_NEAR(character(0).dynamicBody.velocity.x.asFloat(), 10, 0.25);
    EXPECT_NEAR(character(1).dynamicBody.velocity.x.asFloat(), 8, 0.2);

    controls(0).jump = controls(1).jump = true;
    step();
    EXPECT_EQ(character(0).dynamicBody.velocity.y, physics.jump.velocityY * 1.5_fp);
    EXPECT_EQ(character(1).dynamicBody.velocity.y, physics.jump.velocityY);
}

TEST_F(Movement, AimAndFacingMovesTurnWithoutWalkingAndAStunStopsAll) {
    startAt({0, 0});
    controls().target = TargetingDirection::Left;
    step(3);
    EXPECT_FALSE(character().isFacingRight);
    controls().move = MovementType::FaceRight;
    step(3);
    EXPECT_TRUE(character().isFacingRight);

    // 60 frames are 30 steps, so the stun outlasts the 5 steps tested here.
    character().shockEffectData.shockedUntilFrame = f().NumberGame() + 60;
    controls().move = MovementType::Right;
    tap(0, &Controls::jump);
    step(5);
    EXPECT_EQ(x(), 0);
    EXPECT_TRUE(actions().empty());
}

TEST_F(Movement, WalksUpASlopeStandsOnItAndWalksBack) {
    // The top face leaves the floor near x = 3.3 and is about 4.5 high at x = 13, which is why the
    // halt lies above 4.
    map.staticColliders[addBox({10, 2}, {8, 1})].rotation = Rotation::degrees(25);
    startAt({0, 0});
    controls().move = MovementType::Right;
    ASSERT_TRUE(stepUntil([&] { return x() > 13; }, 70));
    controls().move = MovementType::Still;
    step(15);
    const float halt = x();
    EXPECT_GT(feet(), 4);
    step(30);
    EXPECT_NEAR(x(), halt, 0.05);
    // Losing contact on the slope would show up here as a landing.
    EXPECT_TRUE(actions().empty());

    controls().move = MovementType::Left;
    ASSERT_TRUE(stepUntil([&] { return x() < 0; }, 70));
}

TEST_F(Movement, AHeldJumpGoesHigherAndOneAirJumpAddsToIt) {
    startAt({0, 0});
    tap(0, &Controls::jump);
    const float tapped = apex();
    ASSERT_TRUE(lands());
    step(10);

    controls().jump = true;
    step();
    const float held = apex();
    // The button has to be up for a step before it counts as a new press for the air jump.
    controls().jump = false;
    step();
    controls().jump = true;
    step();
    const float twice = apex();
    controls().jump = false;
    step();
    // The air jump is already spent, so this press adds no action to the list.
    tap(0, &Controls::jump);
    ASSERT_TRUE(lands());
    step(30);

    EXPECT_NEAR(tapped, 3.15, 0.1);
    EXPECT_NEAR(held, 3.85, 0.1);
    EXPECT_NEAR(twice, 6.15, 0.1);
    EXPECT_THAT(actions(), ElementsAre(JumpUp, Land, JumpUp, AirJump, Land));
}

TEST_F(Movement, AHardLandingNeitherBouncesNorSinks) {
    startAt({0, 0});
    dropFrom({0, 30});
    ASSERT_TRUE(lands());
    // A bounce would add a second Land during these steps.
    step(30);
    EXPECT_NEAR(feet(), 0, 0.07);
    EXPECT_THAT(actions(), ElementsAre(Land));
}

TEST_F(Movement, TheGroundJumpOutlastsTheGroundByTheGracePeriod) {
    startAt({0, 0});
    // The character is moved into the air while still marked as grounded. After 2 steps a press
    // still counts as a ground jump, after 3 it uses the air jump.
    for (const auto& [stepsInAir, action] : {std::pair{2, JumpUp}, {3, AirJump}}) {
        place(0, {0, 5});
        step(stepsInAir);
        clearEvents();
        tap(0, &Controls::jump);
        EXPECT_THAT(actions(), ElementsAre(action));
        ASSERT_TRUE(lands());
    }
}

TEST_F(Movement, AJumpWaitsForTheLandingCooldown) {
    // 8 frames are four steps, so the first press below comes too early and the second one after
    // the cooldown.
    config.jumpCooldownAfterLanding = Duration{8};
    startAt({0, 0});
    dropFrom({0, 2});
    ASSERT_TRUE(lands());
    step();
    tap(0, &Controls::jump);
    EXPECT_THAT(actions(), ElementsAre(Land));
    step();
    tap(0, &Controls::jump);
    EXPECT_THAT(actions(), ElementsAre(Land, JumpUp));
}

TEST_F(Movement, SlidesDownAWallAndJumpsOffItWithoutSpendingTheAirJump) {
    // The wall's left face is at x = 1 and reaches up to y = 40, well above the drop.
    addBox({2, 20}, {1, 20});
    startAt({0, 0});
    dropFrom({0.4_fp, 30});
    step(10);
    // Being next to the wall is not enough: the state turns to SlidingDown only after the push to
    // the right.
    EXPECT_EQ(character().wallSlideState, WallSlideState::SlidingUp);
    controls().move = MovementType::Right;
    step(30);
    EXPECT_EQ(character().wallTouchState, WallTouchState::Right);
    EXPECT_EQ(character().wallSlideState, WallSlideState::SlidingDown);
    EXPECT_NEAR(velocity().y.asFloat(), -3, 1);

    controls().move = MovementType::Left;
    tap(0, &Controls::jump);
    // The wall jump pushes away at walking speed, 8 to the left, and sets the upward speed to 10.
    EXPECT_EQ(velocity(), FPVector2(-8, 10));
    step(3);
    tap(0, &Controls::jump);
    // AirJump after WallJump shows that leaving the wall did not use it up.
    EXPECT_THAT(actions(), ElementsAre(WallJump, AirJump));
}

TEST_F(Movement, HangsOnAMarkedLedgeWhilePushingAndJumpsOntoIt) {
    // The box spans x = 1 to 5 with its top at y = 6, and only its left edge can be grabbed.
    extras.staticBoxes = {addBox({3, 3}, {2, 3}), {{.canGrabLeft = true}}};
    startAt({0, 0});
    const auto fallPast = [&](FP startX, MovementType move) {
        dropFrom({startX, 5});
        controls().move = move;
        step(25);
        return character().ledgeState;
    };

    // The right edge is not marked, so pushing against it while falling grabs nothing.
    EXPECT_EQ(fallPast(5.5_fp, MovementType::Left), LedgeState::None);
    ASSERT_EQ(fallPast(0.5_fp, MovementType::Right), LedgeState::Right);
    // A hanging character's feet are 2 below the edge: 6 - 2 = 4.
    EXPECT_NEAR(feet(), 4, 0.05);
    // As a launch pad or a blow does before its push.
    f().Signals().BeforeImpulse(character(), character().dynamicBody);
    EXPECT_EQ(character().ledgeState, LedgeState::None);
    controls().move = MovementType::Still;
    step(10);
    EXPECT_LT(feet(), 3);

    ASSERT_EQ(fallPast(0.5_fp, MovementType::Right), LedgeState::Right);
    // The move to the right is still held, which carries the jump onto the top at y = 6.
    controls().jump = true;
    ASSERT_TRUE(lands());
    step(2);
    EXPECT_NEAR(feet(), 6, 0.3);

    // Turning away from the ledge to jump is no push off its wall.
    controls().jump = false;
    ASSERT_EQ(fallPast(0.5_fp, MovementType::Right), LedgeState::Right);
    clearEvents();
    controls().move = MovementType::Left;
    tap(0, &Controls::jump);
    EXPECT_THAT(actions(), testing::Not(testing::Contains(WallJump)));
}

TEST_F(Movement, APunchOrAShotKnocksACharacterOffTheLedgeItHangsOn) {
    asset<MeleeAttackData>("punch").force = FPRange(500);
    asset<InstantRayAttackData>("pistol_ray").force = FPRange(100);
    extras.staticBoxes = {addBox({3, 3}, {2, 3}), {{.canGrabLeft = true}}};
    addPlayer({-10, 0});
    startAt({0, 0});
    for (const auto& [button, fromX] : {std::pair{&Controls::melee, FP(-1)}, {&Controls::ranged, FP(-5)}}) {
        // Full health before each attack, so the check further down proves that this very hit
        // landed.
        character().health.hp = 100;
        dropFrom({0.5_fp, 5});
        controls().move = MovementType::Right;
        step(25);
        ASSERT_EQ(character().ledgeState, LedgeState::Right);
        // The attacker is placed level with the hanging character, whose feet are at y = 4, and
        // acts before it can fall far.
        place(1, {fromX, 4});
        tap(1, button);
        ASSERT_LT(character().health.hp, 100);
        EXPECT_EQ(character().ledgeState, LedgeState::None) << fromX.asFloat();
        place(1, {-10, 0});
        step(20);
    }
}

TEST_F(Movement, HangsUnderAOneWayPlatformUntilDownIsPressed) {
    addOneWay(5);
    startAt({0, 0});
    controls().up = true;
    // Hanging puts the feet at 5 - 2 = 3, just within the 3.15 that a tapped jump reaches.
    tap(0, &Controls::jump);
    ASSERT_TRUE(stepUntil([&] { return character().ledgeState == LedgeState::Center; }, 30));
    controls().up = false;
    step(30);
    EXPECT_NEAR(feet(), 3, 0.05);
    tap(0, &Controls::down);
    ASSERT_TRUE(lands());
    EXPECT_LT(feet(), 1);
}

TEST_F(Movement, JumpsUpThroughAOneWayPlatformAndDropsBackDown) {
    addOneWay(2.5_fp);
    startAt({0, 0});
    tap(0, &Controls::jump);
    step(40);
    EXPECT_NEAR(feet(), 2.5, 0.1);
    EXPECT_TRUE(character().standingOnOneWayPlatform);
    EXPECT_EQ(f().Global().oneWayContactsCount, 1);
    EXPECT_EQ(allocationsOfLastStep(), 0);

    jumpDown();
    step(40);
    EXPECT_NEAR(feet(), 0, 0.1);
    EXPECT_EQ(f().Global().oneWayContactsCount, 0);
    // Dropping through is no jump: it adds only the landing on the floor.
    EXPECT_THAT(actions(), ElementsAre(JumpUp, Land, Land));
}

TEST_F(Movement, AOneWayPlatformCatchesEveryFall) {
    addOneWay(5);
    startAt({0, 0});
    // Different heights give different speeds and different positions when the platform is met. It
    // is 0.25 thick, and at 8 units per second a single step already covers 0.27.
    for (FP height = 6; height < 30; height += 1.7_fp) {
        dropFrom({0, height});
        ASSERT_TRUE(lands());
        step(10);
        EXPECT_NEAR(feet(), 5, 0.1) << "from " << height.asFloat();
    }
}

TEST_F(Movement, APlatformThatForbidsDroppingTurnsJumpDownIntoAJump) {
    addOneWay(3, "no_drop");
    startAt({0, 3});
    jumpDown();
    step(40);
    EXPECT_NEAR(feet(), 3, 0.1);
    EXPECT_THAT(actions(), ElementsAre(JumpUp, Land));
}

TEST_F(Movement, OnlyAHundredOneWayContactsAreKept) {
    // The platforms coincide, so the character touches all 101 at once and the last contact is
    // over the limit.
    for (int platform = 0; platform < 101; ++platform) addOneWay(3);
    // Must be registered before startAt, whose steps already produce the contacts.
    expectError("Too many one way contacts");
    startAt({0, 3});
    EXPECT_EQ(f().Global().oneWayContactsCount, 100);
}

class ZipLine : public Movement {
protected:
    // Tilted by -20 degrees, the line falls to the right: it is about 14.9 high at x = -8 and 12
    // at x = 0.
    ZipLine() { map.staticColliders[addTrigger({0, 12}, {10, 0.25_fp}, "zip")].rotation = Rotation::degrees(-20); }

    // An id of 0 means that no line is held.
    bool rides() { return character().zipLineId != 0; }
    bool grabs() {
        // The line is held 2 above the feet, so from y = 14 the hands start at 16 and fall onto
        // it.
        dropFrom({-8, 14});
        return stepUntil([&] { return rides(); }, 30);
    }
};

TEST_F(ZipLine, CarriesAFallingCharacterDownToItsEnd) {
    startAt({0, 0});
    ASSERT_TRUE(grabs());
    ASSERT_TRUE(stepUntil([&] { return x() > 0; }));
    EXPECT_TRUE(rides());
    EXPECT_NEAR(feet() + 2, 11.8, 0.5);
    ASSERT_TRUE(stepUntil([&] { return !rides(); }));
    // Half the length of 10 at 20 degrees reaches x = 9.4, where the ride ends.
    EXPECT_NEAR(x(), 9.8, 0.5);
}

TEST_F(ZipLine, IsNotGrabbedFromBelowAndIsLeftByJumpingOrDropping) {
    startAt({0, 0});
    dropFrom({0, 9});
    // The hands start at 11, below the line at 12, and have passed 13 after 8 steps without a
    // grab, since the character is rising.
    velocity().y = 15;
    step(8);
    EXPECT_GT(feet(), 11);
    EXPECT_FALSE(rides());

    // Marks the air jump as spent, yet the jump off the line below is still reported as AirJump.
    character().jumpState = JumpState::InAirJumped;
    ASSERT_TRUE(stepUntil([&] { return rides(); }, 30));
    step(5);
    tap(0, &Controls::jump);
    EXPECT_FALSE(rides());
    EXPECT_THAT(actions(), ElementsAre(AirJump));

    ASSERT_TRUE(grabs());
    jumpDown();
    EXPECT_FALSE(rides());
    // The list still holds just the earlier jump, so dropping off the line adds no action.
    EXPECT_THAT(actions(), ElementsAre(AirJump));

    // Down alone lets go of it, and so does a shock.
    ASSERT_TRUE(grabs());
    tap(0, &Controls::down);
    EXPECT_FALSE(rides());
    ASSERT_TRUE(grabs());
    character().shockEffectData.shockedUntilFrame = f().NumberGame() + 60;
    step();
    EXPECT_FALSE(rides());
}

TEST_F(Movement, ABeltCarriesAStandingCharacter) {
    addBox({0, 1}, {20, 1}, "belt");
    startAt({0, 2});
    const float before = x();
    step(30);
    // 30 steps at speed 3 carry the character 3 units.
    EXPECT_NEAR(x() - before, 3, 0.05);
}

TEST_F(Movement, StartsAPlatformByStandingOnItAndRidesIt) {
    extras.movingPlatforms.push_back({.extents = {2, 0.25_fp},
                                      .layer = Layers::ONE_WAY_PLATFORM_FRONT,
                                      .startingPosition = {10, 1},
                                      .deltaPosition = {8, 6},
                                      .mode = MovingPlatformMode::ToEndWhileTriggering,
                                      .speed = 8});
    startAt({0, 0});
    // Nobody has stood on it yet, so it has not moved.
    EXPECT_EQ(f().Entities().movingPlatforms[0].unitPosition, 0);
    place(0, {10, 1.25_fp});
    // The way of (8, 6) is 10 long and takes 1.25 seconds at speed 8, about 38 steps, so the
    // platform arrives well within 100.
    step(100);
    EXPECT_NEAR(x(), 18, 0.2);
    // The platform rises by 6 and its top started at 1.25.
    EXPECT_NEAR(feet(), 7.25, 0.1);
    EXPECT_TRUE(actions().empty());

    jumpDown();
    step(100);
    EXPECT_NEAR(feet(), 0, 0.1);
    // With nobody on it, the platform has gone back to its start.
    EXPECT_EQ(f().Entities().movingPlatforms[0].unitPosition, 0);
}

TEST_F(Movement, WeighsDownTheBodyThatItStandsOn) {
    extras.anchorableBodies.push_back({.useAnchor = true,
                                       .position = {10, 4},
                                       .jointStrength = 1,
                                       .shape = {.type = DynamicShapeType::Box, .extents = {4, 0.25_fp}},
                                       .mass = 5,
                                       .maxHP = 1,
                                       .existsForCharacters = true});
    startAt({0, 0});
    EXPECT_EQ(f().Entities().anchorableBodies[0].transform2D.rotation, 0);
    // 3 units right of the anchor and on the top face at 4 + 0.25, so the weight turns the body
    // clockwise, which is negative.
    place(0, {13, 4.25_fp});
    step(10);
    EXPECT_LT(f().Entities().anchorableBodies[0].transform2D.rotation, -0.05_fp);
}

} // namespace
} // namespace detrix
