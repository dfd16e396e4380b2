/*
 * Runs a single mob through a simulated duel and checks how it walks, flies, jumps, charges,
 * shoots and dies. A test first puts in place the assets, boxes, triggers and flight paths it
 * needs, then calls release, which defines the mob's data, starts the game and sets the mob down.
 * After that it steps the game, often until a condition holds or a limit of steps runs out, and
 * reads the mob's state, the players' health and the events so far. The game clock moves on by 2 a
 * step and a second is 60 on it, so 30 steps make a second.
 */
#include "platform/lockstep/physics/scene.h"
#include "sim/data/assets.h"
#include "sim/systems/combat/duel.h"

namespace detrix {
namespace {

class Mobs : public Duel {
protected:
    /// A mob left of both players, facing them.
    void release(std::string_view kind, std::string_view settings, FPVector2 at = {-10, 0.5_fp},
                 GameMode mode = GameMode::Deathmatch) {
        // The settings go in behind the last comma of a YAML flow map. An empty text works too,
        // because YAML allows the trailing comma that it leaves.
        addAssets(format(R"(
grunt:
  type: MobData{0}
  Settings: {{body: {{shape: {{type: Circle, radius: 0.5}}, mass: 1, material: upright}}, hp: 60, speed: 4, effectsLink: hero_effects,
             stunnedMaterial: upright, stuckThresholdDistance: 0.5, stuckThresholdTime: 2s, {1}}}
)",
                         kind, settings));
        // The mob's data has to be known by now, and so has whatever else the game takes in at its
        // start, which is why tests add flight paths and triggers before they call release.
        start(mode);
        Mob& made = addMob(at, 60);
        made.isFacingRight = true;
        made.speedMultiplier = 1;
        made.lastPosition = made.moveTarget = at;
        // Lifetime and stuck time are counted from these stamps. Set to the present, they begin
        // with the mob's release and not at some earlier clock value.
        made.spawnedAt = made.lastPositionRecordedAt = f().NumberGame();
    }

    Mob& mob() { return f().Entities().mobs[0]; }
    /// Puts the mob at `at` for the next step, with nothing to move it there: no speed, and gravity held off.
    void holdMobAt(FPVector2 at) {
        mob().transform2D.position = at;
        mob().dynamicBody.velocity = {};
        // Minus gravity as a force holds the body up because its mass is 1.
        mob().dynamicBody.force = -f().Scene().settings().gravity;
    }
    FPVector2 mobPosition() { return mob().transform2D.position; }
    bool isGone() { return !mob().isLive(); }
};

TEST_F(Mobs, AWalkerStrikesWhomItReachesAndThenRests) {
    release("Walker",
            "meleeOnContact: {damage: 25, inactionAfterMelee: 40, hitVelocityOnDirection: 5, hitVelocityUp: 5, "
            "shockEffect: 10}");
    ASSERT_TRUE(stepUntil([&] { return hp(0) < 100; }, 90));
    EXPECT_GT(character().dynamicBody.velocity.y, 4);
    EXPECT_EQ(character().shockEffectData.meter, 10);
    ASSERT_THAT(events<EventMobEffect>(), testing::Not(testing::IsEmpty()));
    EXPECT_EQ(events<EventMobEffect>().back().type, MobEffectType::Melee);
    // Fifteen steps take the clock on by 30, short of the 40 that the walker rests, so a second
    // blow cannot have fallen yet.
    step(15);
    EXPECT_EQ(hp(0), 75);
}

TEST_F(Mobs, AWalkerThatGetsNowhereDiesAndItsDeathGroupFindsNoSlot) {
    // The second vector is half the size: the wall reaches from -8.5 to -7.5 and stops the walker,
    // whose radius is 0.5, at about -9.
    addBox({-8, 2}, {0.5_fp, 2});
    addMobAsset("whelp");
    addAssets("brood: {type: MobSpawnerMobWeightsTable, Settings: {entries: [[1, whelp]]}}");
    addAssets("blast: {type: ImpactDataAOE, Settings: {radius: 3}}");
    release("Walker",
            "spawnOnDeath: {mobsSpawned: 3, tableLink: brood}, "
            "aoeOnDeath: {impact: blast, damage: 40, damageType: plain_damage}");
    // Keeps the last stamp read while the mob was alive. The walker first covers a unit to the
    // wall, which can renew the stamp, so the 120, two seconds, cannot be counted from the
    // release.
    int32_t intervalStart = 0;
    EXPECT_TRUE(stepUntil(
        [&] {
            if (isGone()) return true;
            intervalStart = mob().lastPositionRecordedAt;
            return false;
        },
        90));
    EXPECT_EQ(f().NumberGame() - intervalStart, 120) << "the step that reaches the stuck time";
    ASSERT_EQ(events<EventMobDied>().size(), 1u);
    EXPECT_EQ(events<EventMobDied>()[0].aoeRadius, None) << "a mob that is stuck does not explode";
}

// Standing still to take aim restarts the stuck time, so a wait longer than it costs the mob nothing.
TEST_F(Mobs, AMobThatStoodStillToAimIsNotStuckWhenItWalksOn) {
    release("Walker",
            "weaponOption: {weapon: pistol, detectionRange: 8, barrelOffset: [0.7, 0], standStillBeforeShooting: 3s,"
            "shootingDuration: 10, waitAfterShooting: 30}");
    ASSERT_TRUE(stepUntil([&] { return mob().isWaitingForShootingToStart(); }, 60));
    // Three seconds of standing still take 90 steps, hence the limit of 100. On the clock that is
    // 180, against a stuck time of 120.
    ASSERT_TRUE(stepUntil([&] { return mob().isShooting(); }, 100));
    step(10);
    EXPECT_FALSE(isGone());
    EXPECT_THAT(events<EventMobDied>(), testing::IsEmpty());
}

// Its own step takes back what gravity gave it, so it sinks only by the step's own fall and never speeds up.
TEST_F(Mobs, AFlyerWaitingToShootCancelsGravity) {
    extras.mobSpawnerPaths.push_back({{{-10, 6}}});
    release("Flyer",
            "wayPointSwitchDistance: 0.5, targetDecisionPeriod: 4, weaponOption: {weapon: pistol, detectionRange: 15,"
            "barrelOffset: [0.7, 0], standStillBeforeShooting: 1s, shootingDuration: 10, waitAfterShooting: 30}",
            {-10, 6});
    ASSERT_TRUE(stepUntil([&] { return mob().isWaitingForShootingToStart(); }, 30));
    const FP height = mobPosition().y;
    // The wait lasts one second, 30 steps, so these 20 lie within it.
    for (int done = 0; done < 20; ++done, step()) {
        ASSERT_TRUE(mob().isWaitingForShootingToStart());
        EXPECT_EQ(mob().dynamicBody.velocity.y, 0) << "step " << done;
    }
    EXPECT_GT(mobPosition().y, height - 1);
}

TEST_F(Mobs, ASpawningMobsTimerCountsDownByOneAStep) {
    addMobAsset("whelp");
    addAssets("brood: {type: MobSpawnerMobWeightsTable, Settings: {entries: [[1, whelp]]}}");
    release("Walker",
            "spawnWhileAlive: {spawnMobs: {mobsSpawned: 2, tableLink: brood}, initialDelay: 10, betweenSpawns: 40}");
    mob().mobsToSpawn = 2;
    mob().spawnNextMobTimer = 5;
    // The timer counts steps and not the clock, which moves on by 2 here.
    step();
    EXPECT_EQ(mob().spawnNextMobTimer, 4);
}

TEST_F(Mobs, AChargerHopsSpotsItsPreyOnLandingAndRushes) {
    release("Walker",
            "jumpRepeatedly: {jumpInterval: 2s, angle: 80, strength: 6},"
            "chargeAttack: {detectionZoneExtents: [12, 3], delayBeforeCharge: 10, chargeVelocity: 15}");
    ASSERT_TRUE(stepUntil([&] { return mob().typeState.walker().state == WalkerState::Charging; }, 40));
    EXPECT_EQ(mob().dynamicBody.velocity.x, 15);
}

TEST_F(Mobs, AJumpThatFailsItsChanceIsAnnouncedAndWaitsItsIntervalWhileTheWalkerWalksOn) {
    release("Walker", "jumpRepeatedly: {jumpProbability: 0, jumpInterval: 1s, angle: 80, strength: 6}");
    step();
    // A chance of 0 fails, so no jump starts, but the event goes out and the next try is set 60
    // ahead all the same.
    EXPECT_EQ(mob().jumpStartedAt, 0);
    EXPECT_EQ(mob().typeState.walker().nextJump, f().NumberGame() + 60);
    ASSERT_EQ(events<EventMobEffect>().size(), 1u);
    EXPECT_EQ(events<EventMobEffect>()[0].type, MobEffectType::Jump);
    // These steps take the clock to 58 past the failed try. The one after them makes it 60 and
    // brings the second try.
    step(29);
    EXPECT_EQ(events<EventMobEffect>().size(), 1u);
    step();
    EXPECT_EQ(events<EventMobEffect>().size(), 2u);
    EXPECT_EQ(mob().dynamicBody.velocity.x, 4);
}

TEST_F(Mobs, AChargerTurnsToThePreyThatItSpotsBehindIt) {
    release("Walker",
            "seesBehind: true, jumpRepeatedly: {jumpInterval: 2s, angle: 80, strength: 6},"
            "chargeAttack: {detectionZoneExtents: [12, 3], delayBeforeCharge: 10, chargeVelocity: 15}");
    mob().isFacingRight = false;
    ASSERT_TRUE(stepUntil([&] { return mob().typeState.walker().state == WalkerState::Charging; }, 40));
    EXPECT_TRUE(mob().isFacingRight);
    EXPECT_EQ(mob().dynamicBody.velocity.x, 15);
}

// The prey stands at x = 0: at 12 it is in the zone, a little beyond it is not.
TEST_F(Mobs, AChargersZoneReachesToItsEdge) {
    release("Walker", "chargeAttack: {detectionZoneExtents: [12, 3], delayBeforeCharge: 10, chargeVelocity: 15}");
    step(30);
    for (const auto& [x, state] :
         {std::pair(-12.25_fp, WalkerState::Neutral), std::pair(-12_fp, WalkerState::Charging)}) {
        SCOPED_TRACE(x.asDouble());
        // Replaces the whole state, so the first case leaves nothing behind for the second. With
        // the switch due now, the next step looks for prey in the zone once more and either
        // charges or gives up.
        mob().typeState.walker() = {.state = WalkerState::DelayBeforeCharge, .nextStateSwitch = f().NumberGame()};
        mob().transform2D.position = {x, 0.5_fp};
        mob().dynamicBody.velocity = {};
        step();
        EXPECT_EQ(mob().typeState.walker().state, state);
    }
}

TEST_F(Mobs, AChargerThatLeapsAtItsPreyStopsCharging) {
    release("Walker",
            "jumpRepeatedly: {jumpInterval: 2s, angle: 80, strength: 6}, chargeAttack: {detectionZoneExtents: [12, 3],"
            "delayBeforeCharge: 10, chargeDuration: 2s, chargeVelocity: 15},"
            "jumpWhenInRange: {range: 3, jumpSettings: {jumpInterval: 2s, angle: 60, strength: 8}}");
    ASSERT_TRUE(stepUntil([&] { return mob().typeState.walker().state == WalkerState::Charging; }, 40));
    // The charge is set to last two seconds, 60 steps, so it cannot run out within these 30, and
    // the return to Neutral below comes from the leap.
    ASSERT_TRUE(stepUntil([&] { return mob().jumpStartedAt != 0; }, 30));
    EXPECT_EQ(mob().typeState.walker().state, WalkerState::Neutral);
    EXPECT_LE(distance(mobPosition(), position()), 3.5_fp);
}

TEST_F(Mobs, ColdSlowsAWalker) {
    release("Walker", "");
    mob().coldEffectData.meter = 50;
    step();
    EXPECT_THAT(mob().dynamicBody.velocity.x, IsAbout(3, 0.05_fp));
}

// A frozen mob keeps the material of its body while its stun runs on; a free one slides as stunned.
TEST_F(Mobs, OnlyAStunnedMobOutsideAnIceCubeTakesTheStunnedMaterial) {
    release("Walker", "");
    // release gives the body and the stun the same material. Only with another one for the stun
    // can the two be told apart.
    asset<MobDataWalker>("grunt").stunnedMaterial = &asset<PhysicsMaterial>("plain");
    // A stun of 20 on the clock lasts 10 steps, so it still runs at both checks and the ice cube
    // alone makes the difference.
    mob().stunnedUntil = f().NumberGame() + 20;
    step();
    EXPECT_EQ(mob().dynamicBody.material.asset(), &asset<PhysicsMaterial>("plain"));
    mob().coldEffectData.iceCubeHealth = 50;
    step();
    EXPECT_EQ(mob().dynamicBody.material.asset(), &asset<PhysicsMaterial>("upright"));
}

TEST_F(Mobs, WaterPutsOutAMobAndForgetsWhoSetItAlight) {
    addAssets("water: {type: ExtinguishFireData}");
    addTrigger({-8, 1}, {0.5_fp, 2}, "water");
    release("Walker", "");
    mob().fireEffectData = {.meter = 50, .fireSource = {character(0).entityRef(), {}}, .isOnFire = true};
    ASSERT_TRUE(stepUntil([&] { return !mob().fireEffectData.isOnFire; }, 30));
    EXPECT_EQ(mob().fireEffectData.meter, 0);
    EXPECT_FALSE(mob().fireEffectData.fireSource.isValid());
}

TEST_F(Mobs, AShooterStopsAimsAndFires) {
    release("Walker",
            "stopWhenInRange: 8, weaponOption: {weapon: pistol, detectionRange: 8, barrelOffset: [0.7, 0],"
            "standStillBeforeShooting: 20, shootingDuration: 10, waitAfterShooting: 30}");
    // The range of 8 is reached after two units, about 15 steps at speed 4. The wait of 20 then
    // takes 10 steps, and nothing may be fired before it is over.
    ASSERT_TRUE(stepUntil([&] { return mob().isWaitingForShootingToStart(); }, 40));
    EXPECT_EQ(projectileCount(), 0);
    EXPECT_TRUE(stepUntil([&] { return hp(0) < 100; }, 40));
    EXPECT_THAT(mobPosition().x, IsAbout(-8, 0.3_fp));
}

TEST_F(Mobs, AShooterHoldsItsFireWhileTwoHundredShotsOfMobsAreInTheAir) {
    arm<ProjectileAttackData>("{range: 30, speed: 20, damageType: plain_damage, impactOnHitSomething: point_impact}");
    edit(modes.defender).coreHP = 1;
    release("Walker",
            "weaponOption: {weapon: pistol, detectionRange: 12, barrelOffset: [0.7, 0], shootingDuration: 600}",
            {-10, 0.5_fp}, GameMode::Defender);
    // Leaves room for one shot below the limit of 200 without putting the others into the world.
    f().Global().activeProjectilesFromMobs = 199;
    int32_t most = 0;
    // At speed 20 a shot covers the ten units to the prey in about 15 steps, so the first one hits
    // within the loop and gives its place back. The highest count shows that no second shot was in
    // the air beside it.
    for (int done = 0; done < 20; ++done, step()) most = std::max(most, projectileCount());
    EXPECT_EQ(most, 1);
    EXPECT_GE(events<EventProjectileHitObject>().size(), 1u);
    EXPECT_EQ(f().Global().activeProjectilesFromMobs, 199 + projectileCount());
}

TEST_F(Mobs, AMapTriggerTurnsAWalkerAndMakesItJumpOnce) {
    addAssets("bounce: {type: MobTriggerAction, Settings: {chance: 1, setDirection: false, jump: [3, 8]}}");
    addTrigger({-8, 2}, {0.5_fp, 2}, "bounce");
    release("Walker", "");
    ASSERT_TRUE(stepUntil([&] { return !mob().isFacingRight; }, 30));
    const int32_t jumpedAt = mob().jumpStartedAt;
    step(2);
    // The jump's 3 takes the sign of the new direction and replaces the walking speed, which is
    // back as -4 once the mob has landed.
    EXPECT_EQ(mob().dynamicBody.velocity.x, -3);
    EXPECT_EQ(mob().jumpStartedAt, jumpedAt);
    ASSERT_TRUE(stepUntil([&] { return mob().jumpStartedAt == 0; }, 30));
    EXPECT_EQ(mob().dynamicBody.velocity.x, -4);
}

TEST_F(Mobs, ATriggerOfNoChanceActsOnADrawOfExactlyZero) {
    addAssets("turn: {type: MobTriggerAction, Settings: {chance: 0, setDirection: false}}");
    addTrigger({-8, 2}, {0.5_fp, 2}, "turn");
    release("Walker", "");
    // Nothing else draws from the main session here, and this seed's first draw is 0.
    const auto zeroFirst = [&] {
        f().RNG() = RNGSession(22327);
        return !mob().isFacingRight;
    };
    EXPECT_TRUE(stepUntil(zeroFirst, 30));
}

TEST_F(Mobs, ASpeedAreaHalvesAWalkersSpeedWhileItIsInside) {
    addAssets("mud: {type: MobSpeedArea}");
    addTrigger({-10, 1}, {1, 2}, "mud");
    release("Walker", "");
    step(3);
    EXPECT_EQ(mob().dynamicBody.velocity.x, 2);
    // The mud ends at x = -9. With its radius of 0.5 the mob is clear of it from -8.5 on, so the
    // full speed of 4 has to be back here.
    ASSERT_TRUE(stepUntil([&] { return mobPosition().x > -8; }, 60));
    step(2);
    EXPECT_EQ(mob().dynamicBody.velocity.x, 4);
}

TEST_F(Mobs, ASuicideWalkerExplodesInRange) {
    addAssets("blast: {type: ImpactDataAOE, Settings: {radius: 3}}");
    // The walker goes off 2 units from its prey, inside the blast's radius of 3, which reaches the
    // first player but not the second.
    release("Walker", "dieWhenInRange: 2, aoeOnDeath: {impact: blast, damage: 40, damageType: plain_damage}");
    ASSERT_TRUE(stepUntil([&] { return isGone(); }, 90));
    EXPECT_LT(hp(0), 100);
    EXPECT_EQ(hp(1), 100);
    EXPECT_EQ(events<EventMobDied>().at(0).aoeRadius, some(FP(3)));
}

// A lifetime of 60 on the game clock ends in the 30th step, when the clock has moved on by exactly that much.
TEST_F(Mobs, ALifetimeEndsOnTheStepThatReachesIt) {
    release("Walker", "lifetime: {lifetime: 60}");
    const int32_t spawned = mob().spawnedAt;
    ASSERT_TRUE(stepUntil([&] { return isGone(); }, 60));
    EXPECT_EQ(events<EventMobDied>().size(), 1u);
    EXPECT_EQ(f().NumberGame() - spawned, 60);
}

TEST_F(Mobs, AnAuraHealsAndHastensUntilTheLifetimeEnds) {
    release("Walker", "aura: {radius: 2, heal: 30, speedMultiplier: 2}, lifetime: {lifetime: 60}");
    mob().health.hp = 10;
    // Twenty steps are two thirds of a second, so a heal of 30 a second brings the mob from 10 to
    // about 30.
    step(20);
    EXPECT_EQ(mob().dynamicBody.velocity.x, 8);
    EXPECT_GT(mob().health.hp, 10);
    EXPECT_LE(mob().health.hp, 31) << "30 a second";
    // At the maximum of 60 and with a fresh pool, anything that the aura still added to the pool
    // in the next step would show.
    mob().health = {.hp = 60};
    step();
    EXPECT_EQ(mob().health.damageOverTimePool, 0) << "nothing to heal at the maximum";
    // Of the lifetime's 30 steps 21 are over, so 9 remain.
    EXPECT_TRUE(stepUntil([&] { return isGone(); }, 12));
}

TEST_F(Mobs, AFlyerFollowsItsPathUntilItCanDash) {
    extras.mobSpawnerPaths.push_back({{{-12, 6}, {0, 6}}});
    release("Flyer",
            "wayPointSwitchDistance: 0.5, targetDecisionPeriod: 4,"
            "dashAttack: {detectionRange: 7, dashForce: 12, delayBeforeDash: 10, bouncyMaterial: upright}",
            {-10, 6});
    EXPECT_TRUE(stepUntil([&] { return mob().typeState.flyer().nodeIndex == 1; }, 30));
    ASSERT_TRUE(stepUntil([&] { return mob().typeState.flyer().state == FlyerState::Dashing; }, 120));
    ASSERT_THAT(events<EventMobEffect>(), testing::Not(testing::IsEmpty()));
    EXPECT_EQ(events<EventMobEffect>().back().type, MobEffectType::Dash);
    // The dot product of two unit vectors is 1 when they point the same way, so the dash heads
    // straight for the prey.
    EXPECT_THAT(dot(mob().dynamicBody.velocity.normalized(), (position() - mobPosition()).normalized()),
                IsAbout(1, 0.01_fp));
}

TEST_F(Mobs, AFlyerDashesAtPreyAtTheEdgeOfItsRangeButNotBeyond) {
    // The only node lies 20 units from the prey, far outside the range of 7, so no dash can begin
    // before the cases below place the mob.
    extras.mobSpawnerPaths.push_back({{{-20, 1}}});
    release("Flyer",
            "wayPointSwitchDistance: 0.5, targetDecisionPeriod: 4,"
            "dashAttack: {detectionRange: 7, dashForce: 12, delayBeforeDash: 10, bouncyMaterial: upright}",
            {-20, 1});
    step(30);
    const FPVector2 prey = position();
    // The order matters. The state is not reset between the cases, so the second starts from
    // Neutral only because the first, a quarter beyond the range, left it there.
    for (const auto& [gap, state] :
         {std::pair(7.25_fp, FlyerState::Neutral), std::pair(7_fp, FlyerState::DelayBeforeDash)}) {
        SCOPED_TRACE(gap.asDouble());
        mob().typeState.flyer().nextStateSwitch = f().NumberGame();
        holdMobAt(prey - FPVector2(gap, 0));
        mob().moveTarget = mobPosition();
        step();
        EXPECT_EQ(mob().typeState.flyer().state, state);
    }
}

// Straight above its prey the flyer has no side to turn to, and faces right.
TEST_F(Mobs, AFlyerDashingStraightDownFacesRight) {
    extras.mobSpawnerPaths.push_back({{{-20, 1}}});
    release("Flyer",
            "wayPointSwitchDistance: 0.5, targetDecisionPeriod: 4,"
            "dashAttack: {detectionRange: 7, dashForce: 12, delayBeforeDash: 10, bouncyMaterial: upright}",
            {-20, 1});
    step(30);
    mob().typeState.flyer() = MobStateFlyer(0, 0);
    mob().typeState.flyer().state = FlyerState::DelayBeforeDash;
    mob().isFacingRight = false;
    // Five units up is within the range of 7, and the difference in x is 0, which has to count as
    // right. The mob faces left beforehand so that the turn shows.
    holdMobAt(position() + FPVector2(0, 5));
    step();
    EXPECT_EQ(mob().typeState.flyer().state, FlyerState::Dashing);
    EXPECT_TRUE(mob().isFacingRight);
    EXPECT_LT(mob().dynamicBody.velocity.y, 0);
}

TEST_F(Mobs, AFlyerTakesItsNextNodeFromTheEdgeOfTheSwitchDistance) {
    extras.mobSpawnerPaths.push_back({{{-10, 6}, {-20, 6}}});
    release("Flyer", "wayPointSwitchDistance: 0.5, targetDecisionPeriod: 0", {-10, 6});
    step(30);
    // Node 0 is at x = -10. From -10.75 it is 0.75 away and stays the target; from -10.5 it is
    // exactly 0.5 away, which is enough to move on to node 1.
    for (const auto& [x, node] : {std::pair(-10.75_fp, 0), std::pair(-10.5_fp, 1)}) {
        SCOPED_TRACE(x.asDouble());
        mob().typeState.flyer().nodeIndex = 0;
        holdMobAt({x, 6});
        mob().moveTarget = mobPosition();
        step();
        EXPECT_EQ(mob().typeState.flyer().nodeIndex, node);
    }
}

// Passing up through a one-way platform is no landing: the jump ends on top of it.
TEST_F(Mobs, AJumpThroughAOneWayPlatformEndsOnItsTop) {
    addBox({-10, 1.375_fp}, {3, 0.125_fp}, {}, Layers::ONE_WAY_PLATFORM_FRONT);
    release("Walker", "jumpRepeatedly: {jumpInterval: 10s, angle: 90, strength: 12}");
    ASSERT_TRUE(stepUntil([&] { return mob().jumpStartedAt != 0; }, 5));
    // The next jump is ten seconds off, far beyond this limit, so the end seen here belongs to the
    // first one. A body of radius 0.5 on a top at 1.5 has its centre at 2, and a jump ended by the
    // underside would leave it lower.
    ASSERT_TRUE(stepUntil([&] { return mob().jumpStartedAt == 0; }, 60));
    EXPECT_THAT(mobPosition().y, IsAbout(2, 0.1_fp)) << "on the platform, whose top is at 1.5";
}

TEST_F(Mobs, AFlyerGoesRoundItsPathFromTheLastNodeToTheFirst) {
    extras.mobSpawnerPaths.push_back({{{-20, 8}, {-14, 8}}});
    release("Flyer", "wayPointSwitchDistance: 0.5, targetDecisionPeriod: 4", {-20, 8});
    ASSERT_TRUE(stepUntil([&] { return mob().typeState.flyer().nodeIndex == 1; }, 90));
    ASSERT_TRUE(stepUntil([&] { return mob().typeState.flyer().nodeIndex == 0; }, 90));
    // A changed index shows only that the target is new, so the mob also has to arrive back at the
    // first node.
    EXPECT_TRUE(stepUntil([&] { return distance(mobPosition(), {-20, 8}) < 1; }, 90));
}

TEST_F(Mobs, AShyFlyerKeepsItsDistance) {
    extras.mobSpawnerPaths.push_back({{{0, 2}}});
    release("Flyer",
            "wayPointSwitchDistance: 0.5, targetDecisionPeriod: 4, keepAwayFromCharacterRadius: 4, seesBehind: true",
            {-7, 2});
    // Fifty steps at speed 4 cover about 6.7 units, enough to bring the mob almost to the node
    // above the prey if nothing kept it off. The check allows it half a unit inside its radius of
    // 4.
    EXPECT_FALSE(stepUntil([&] { return distance(mobPosition(), position()) < 3.5_fp; }, 50));
}

} // namespace
} // namespace detrix
