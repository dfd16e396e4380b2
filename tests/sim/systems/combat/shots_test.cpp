/*
 * These tests fire shots in the two-player duel and check what each one hits, how hard, and which
 * events it leaves behind. A test first adds assets and adjusts the shared attack, config or
 * technologies, then calls `start`, then sets aim or positions, fires and steps. Rays are settled
 * within the firing step and are judged by the legs they leave as events, while projectiles live
 * as entities and need further steps. Expected health values follow from fixed distances, so
 * moving a player, a box or the muzzle changes the numbers in many tests.
 */
#include "sim/systems/combat/duel.h"
#include "sim/values/fp_exts.h"

namespace detrix {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;

// The muzzle sits 0.6 in front of the shooter and a body reaches 0.5 to each side. Player 1's near
// edge is therefore at 9.5, which is 8.9 from the muzzle, and most numbers below start from that.
class Shots : public Duel {
protected:
    Shots() {
        // The blast loses its damage linearly towards its rim, where nothing is left: a target 2
        // away from the centre of a radius of 4 takes half.
        addAssets(R"(
blast: {type: ImpactDataAOE, Settings: {radius: 4, damageAtEndOfRange: 0}}
puff: {type: ImpactDataZero}
)");
    }

    // The reference is to the asset itself, so a change applies to everybody who shoots this ray.
    InstantRayAttackData& ray() { return asset<InstantRayAttackData>("pistol_ray"); }

    /// Covers 1 in each step.
    ProjectileAttackData& bullet() {
        // At thirty steps a second a speed of 30 gives 1 per step. Arming replaces what every
        // pistol fires, so after this call no pistol shoots `pistol_ray` any more.
        return arm<ProjectileAttackData>(
            "{range: 100, speed: 30, size: 0.1, damage: 40, damageType: plain_damage, impactOnHitSomething: "
            "point_impact}");
    }

    // The impact must have been added before this call, because it is looked up by name at once.
    void onHit(RangedAttackWithKnownRange& attack, std::string_view impact) {
        attack.impactOnHitSomething = ImpactDataLinkOptionThree::all(some(ImpactDataLink(&asset<ImpactData>(impact))));
    }
    // A shot that ends in the air has no target to hand on, so only impacts that can do without
    // one fit here.
    ImpactDataTargetNotRequiredLinkOptionThree untargeted(std::string_view impact) {
        const ImpactDataTargetNotRequiredLink link = &asset<ImpactDataTargetNotRequired>(impact);
        return ImpactDataTargetNotRequiredLinkOptionThree::all(some(link));
    }

    // The arc's own impact is the lightning again, which is what lets a chain go on from target to
    // target. Only `maxBounces` and the lack of a next target end it.
    void addLightning(int32_t maxBounces) {
        addAssets(R"(
lightning: {type: ImpactDataPoint}
arc: {type: InstantRayAttackData, Settings: {range: 5, damage: 10, damageType: plain_damage, impactOnHitSomething: lightning}}
)");
        // The chaining is filled in after both assets exist, since it points at the arc.
        asset<ImpactDataPoint>("lightning").chaining = some(ImpactDataPoint::ChainingData{
            .projectile = &asset<RangedAttackData>("arc"), .range = 4, .maxBounces = maxBounces});
    }

    // Legs are told apart by the identity of their attack asset and keep the order in which they
    // were shot, so `back()` is the latest one.
    std::vector<EventInstantProjectileShot> legsOf(std::string_view rayName) {
        auto legs = events<EventInstantProjectileShot>();
        std::erase_if(legs, [&](const auto& leg) { return leg.projectile != &asset<InstantRayAttackData>(rayName); });
        return legs;
    }

    // The result has to be asserted, or the checks after it could run with a shot still in the
    // air.
    [[nodiscard]] bool flyToTheEnd() {
        return stepUntil([&] { return projectileCount() == 0; });
    }
};

// Player 2 is the teammate in the line of fire and must keep full health while the ray goes on to
// player 1.
TEST_F(Shots, RayPassesTeammatesOneWayPlatformsAndTriggersButNoWall) {
    addPlayer({3, 0}, Team::A);
    addBox({5, 1}, {0.2_fp, 1}, {}, Layers::ONE_WAY_PLATFORM_FRONT);
    addTrigger({7, 1}, {0.2_fp, 1});
    addBox({15, 1}, {0.5_fp, 1});
    start(GameMode::TeamDeathmatch);
    fire();
    EXPECT_EQ(hp(2), 100);
    EXPECT_EQ(hp(1), 75);

    // Player 1 now stands behind the wall at 15. The wall is 0.5 thick to each side, so the second
    // ray has to end at 14.5.
    place(1, {20, 0});
    step(10);
    fire();
    EXPECT_EQ(hp(1), 75);
    EXPECT_THAT(legsOf("pistol_ray").back().to.x, IsAbout(14.5_fp, 0.01_fp));
}

// The range is twice the distance of 8.9, so half the damage is left: 40 x 0.5 = 20.
TEST_F(Shots, DamageFallsOffWithRangeAndRisesOnTheHead) {
    ray().damage = IntRange(40);
    ray().range = 17.8_fp;
    ray().damageAtEnd = Percentage(0);
    ray().headshotMultiplier = some(FP(3));
    start();
    fire();
    EXPECT_EQ(hp(1), 80);

    step(10);
    // Aim counts in quarter turns: 0.032 is about 2.9 degrees, which lifts the ray by some 0.45
    // over the distance, up to the head. The 20 that are left at this distance are tripled to 60,
    // taking 80 down to 20.
    controls().aim = 0.032_fp;
    fire();
    EXPECT_EQ(hp(1), 20);
    EXPECT_TRUE(events<EventCharacterDamage>().back().isHeadshot);
}

// Only player 0 has the technology: it raises the multiplier from 1 to 2 and the damage from 40 to
// 80. Player 1 aims at the head just as well, but with a multiplier of 1 deals a plain 40.
TEST_F(Shots, AHeadshotTechnologyRaisesTheMultiplierAndAMultiplierOfOneIsNoHeadshot) {
    ray().damage = IntRange(40);
    config.headshotMultiplier = 1;
    techs(0).headShotMultiplierChange = Percentage(1);
    start();
    controls(0).aim = controls(1).aim = 0.032_fp;
    fire(0);
    fire(1);
    EXPECT_EQ(hp(1), 20);
    EXPECT_EQ(hp(0), 60);
    ASSERT_THAT(events<EventCharacterDamage>(), SizeIs(2));
    EXPECT_TRUE(events<EventCharacterDamage>()[0].isHeadshot);
    EXPECT_FALSE(events<EventCharacterDamage>()[1].isHeadshot);
}

// The force starts at zero, so a push taken at the muzzle instead of at the distance of the hit
// would leave player 1 standing.
TEST_F(Shots, APushGrowsAlongTheRange) {
    ray().range = 20;
    ray().force = FPRange(0, 600);
    start();
    fire();
    EXPECT_GT(character(1).dynamicBody.velocity.x, 1);
}

// The bounds leave room around the 31 damage expected at this distance. They exclude both the full
// 40 and the 20 that remain at the end of the range.
TEST_F(Shots, AnAreaHitFallsOffWithTheRange) {
    ray().damage = IntRange(40);
    ray().range = 20;
    ray().damageAtEnd = Percentage(0.5_fp);
    onHit(ray(), "blast");
    start();
    fire();
    EXPECT_GT(hp(1), 65);
    EXPECT_LT(hp(1), 75);
}

TEST_F(Shots, AnAreaHitScalesBothEndsOfItsDamageByTheRange) {
    ray().damage = IntRange(40);
    ray().range = 20;
    ray().damageAtEnd = Percentage(0.5_fp);
    onHit(ray(), "blast");
    start();
    fire();
    // It strikes the body's edge at 9.5, 8.9 from the muzzle: 40 x (1 - 0.5 x 8.9 / 20) = 31.1, at the blast's centre.
    EXPECT_EQ(hp(1), 69);
}

// The ray ends at 0.6 + 6.9 = 7.5, short of player 1, so the impact for a miss is the one that
// runs. A radius of zero is replaced by 0.01 and reported.
TEST_F(Shots, ABlastOfNoRadiusTakesTheSmallestAndSaysSo) {
    addAssets("dud: {type: ImpactDataAOE, Settings: {radius: 0}}");
    ray().range = 6.9_fp;
    ray().impactOnMiss = untargeted("dud");
    expectError("Radius is 0 for ImpactDataAOE");
    start();
    fire();
    EXPECT_EQ(legsOf("pistol_ray").at(0).hitRadius, some(0.01_fp));
}

// Half as much again turns the radius of 4 into 6.
TEST_F(Shots, AnAreaTechnologyWidensABlast) {
    ray().range = 6.9_fp;
    ray().impactOnMiss = untargeted("blast");
    techs(0).aoeRadiusMultiplierChange = Percentage(0.5_fp);
    start();
    fire();
    EXPECT_EQ(legsOf("pistol_ray").at(0).hitRadius, some(FP(6)));
}

// The mirrors' faces are 5 apart, so a range of 500 would allow about a hundred legs. The ray
// stops after the first leg and ten reflections all the same. Its shooter stands between the
// mirrors and is passed each time.
TEST_F(Shots, RayBetweenMirrorsEndsAfterElevenLegs) {
    ray().bounces = true;
    ray().range = 500;
    ray().maxReflectionAngle = Rotation(4);
    addBox({3, 1}, {0.5_fp, 5});
    addBox({-3, 1}, {0.5_fp, 5});
    start();
    fire();
    const auto legs = legsOf("pistol_ray");
    ASSERT_THAT(legs, SizeIs(11));
    EXPECT_TRUE(legs[0].isFirstSegment);
    EXPECT_FALSE(legs[1].isFirstSegment);
    EXPECT_THAT(legs[1].to.x, IsAbout(-2.5_fp, 0.01_fp));
    EXPECT_EQ(hp(0), 100);
}

// The ray comes back from the mirror's face at 2.5. Missing teammates does not cover the shooter,
// who takes the usual 25. A leg that ends in a mirror carries no hit radius, the one that ends in
// a body does.
TEST_F(Shots, ReflectedRayHitsItsShooterOnlyWhereThatIsAllowed) {
    ray().bounces = true;
    ray().maxReflectionAngle = Rotation(4);
    config.character.canHitSelf = true;
    config.character.rangedFriendlyFire = GameConfig::RangedFriendlyFireMode::MissTeammates;
    addBox({3, 1}, {0.5_fp, 5});
    start();
    fire();
    EXPECT_EQ(hp(0), 75);
    const auto legs = legsOf("pistol_ray");
    ASSERT_THAT(legs, SizeIs(2));
    EXPECT_EQ(legs[0].hitRadius, None);
    EXPECT_EQ(legs[1].hitRadius, some(FP(1)));
}

// The friendly fire mode wins over `canHitSelf`, which is on here as well. The second leg passes
// the shooter and ends without an impact.
TEST_F(Shots, AReflectedRayPassesItsShooterWhereTheRuleMissesSelf) {
    ray().bounces = true;
    ray().maxReflectionAngle = Rotation(4);
    config.character.canHitSelf = true;
    config.character.rangedFriendlyFire = GameConfig::RangedFriendlyFireMode::MissTeammatesAndSelf;
    addBox({3, 1}, {0.5_fp, 5});
    start();
    fire();
    EXPECT_EQ(hp(0), 100);
    const auto legs = legsOf("pistol_ray");
    ASSERT_THAT(legs, SizeIs(2));
    EXPECT_EQ(legs[1].hitRadius, None);
}

// A shot of this size overlaps its shooter's body from the start. Both settings would allow it to
// hurt the shooter, so only the rule about that first contact spares player 0.
TEST_F(Shots, AProjectileThatStartsTouchingItsShooterLeavesItUnharmed) {
    arm<ProjectileAttackData>(
        "{range: 100, speed: 30, size: 1, damage: 40, damageType: plain_damage, impactOnHitSomething: point_impact}");
    config.character.canHitSelf = true;
    config.character.rangedFriendlyFire = GameConfig::RangedFriendlyFireMode::AlwaysOn;
    start();
    fire();
    ASSERT_TRUE(flyToTheEnd());
    EXPECT_EQ((std::vector{hp(0), hp(1)}), (std::vector{100, 60}));
}

// The limit counts reflections, not legs: two bounces make three legs.
TEST_F(Shots, ARayBetweenMirrorsBouncesOnlyAsOftenAsItsLimit) {
    ray().bounces = true;
    ray().range = 500;
    ray().maxReflectionAngle = Rotation(4);
    ray().bounceMaxTimes = some<uint8_t>(2);
    addBox({3, 1}, {0.5_fp, 5});
    addBox({-3, 1}, {0.5_fp, 5});
    start();
    fire();
    EXPECT_THAT(legsOf("pistol_ray"), SizeIs(3));
}

// A range of 8 ends at 8.6, short of the body's edge at 9.5. With half as much again it reaches
// 12.6.
TEST_F(Shots, ARangeTechnologyCarriesARayFurther) {
    ray().range = 8;
    techs(0).rangeMultiplierChange = Percentage{0.5_fp};
    start();
    fire();
    EXPECT_LT(hp(1), 100);
}

// The blast goes off at 7.5, 2 away from player 1's edge. That is half its radius, so 20 of the 40
// damage arrive.
TEST_F(Shots, RayThatMissesExplodesAtTheEndOfItsRange) {
    ray().range = 6.9_fp;
    ray().damage = IntRange(40);
    ray().impactOnMiss = untargeted("blast");
    start();
    fire();
    EXPECT_EQ(hp(1), 80);
    EXPECT_EQ(legsOf("pistol_ray").at(0).hitRadius, some(FP(4)));
}

// Player 2 stands behind player 0 and shoots the friend in the back: 25 x 2 = 50 healed on top of
// 10 gives 60. Friendly fire has to be on for the shot to meet a teammate at all.
TEST_F(Shots, HealingShotMendsFriendsAndHurtsEnemies) {
    asset<ImpactDataPoint>("point_impact").healTeamMatesMultiplier = some(FP(2));
    config.character.rangedFriendlyFire = GameConfig::RangedFriendlyFireMode::AlwaysOn;
    addPlayer({-5, 0}, Team::A);
    start(GameMode::TeamDeathmatch);
    // The health is lowered only after the start, when the character exists.
    character().health.hp = 10;
    fire(2);
    fire(0);
    EXPECT_EQ(hp(0), 60);
    EXPECT_EQ(hp(1), 75);
}

// The shot already moves in the step that fires it. After seven more it has come 8 far, to 8.6,
// and the next step carries it across the edge at 9.5.
TEST_F(Shots, ProjectileTakesItsTimeAndEndsInTheTarget) {
    bullet();
    start();
    fire();
    step(7);
    EXPECT_EQ(hp(1), 100);
    step();
    EXPECT_EQ(hp(1), 60);
    EXPECT_EQ(projectileCount(), 0);
    EXPECT_EQ(events<EventProjectileHitObject>().at(0).type, ProjectileHitObjectType::HitObject);
}

// Both technologies are needed. Without the range the shot ends at 6.6, and without the speed it
// is only at 5.6 after five steps. Together they cover 2 a step and 10 in all.
TEST_F(Shots, TechnologiesCarryAProjectileFurtherAndFaster) {
    bullet().range = 6;
    techs(0).rangeMultiplierChange = Percentage{1};
    techs(0).projectileSpeedMultiplierChange = Percentage{1};
    start();
    fire();
    step(4);
    EXPECT_EQ(hp(1), 60);
}

// A duration uses up 2 in each step, so 30 lasts for fifteen steps after the shot.
TEST_F(Shots, GrenadeFallsBouncesAndGoesOffWhenItsTimeIsUp) {
    ProjectileAttackData& grenade = bullet();
    grenade.speed = FPRange(6);
    grenade.gravity = 40;
    grenade.bouncyness = Percentage(0.75_fp);
    grenade.lifetime = Duration(30);
    grenade.impactOnBounce = untargeted("puff");
    grenade.impactOnMiss = untargeted("blast");
    start();
    fire();
    step(14);
    ASSERT_EQ(projectileCount(), 1);
    // Being above the ground this late shows that the grenade has bounced off the floor and not
    // fallen through it.
    EXPECT_GT(projectile().transform2D.position.y, 0);
    step();
    EXPECT_EQ(projectileCount(), 0);

    const auto impacts = events<EventProjectileHitObject>();
    EXPECT_EQ(impacts.front().type, ProjectileHitObjectType::Bounced);
    EXPECT_EQ(impacts.back().type, ProjectileHitObjectType::NotHit);
    EXPECT_EQ(impacts.back().hitRadius, 4);
    // At a speed of 6 the grenade gets at most about 3 away in half a second, so its shooter is
    // still within the blast's 4.
    EXPECT_LT(hp(0), 100);
}

// The plain lifetime of 20 would be over after ten steps, the doubled one lasts twenty. Aiming
// straight up keeps the shot from meeting anything before that.
TEST_F(Shots, ALifetimeTechnologyKeepsAProjectileInTheAirLonger) {
    bullet().lifetime = Duration(20);
    techs(0).projectileLifetimeChange = Percentage(1);
    start();
    controls().aim = 1;
    fire();
    step(15);
    EXPECT_EQ(projectileCount(), 1);
}

/// Either limit, reached by the first stretch of a shot that meets nothing, sets it off at once.
class ShotLimits : public Shots, public testing::WithParamInterface<bool> {};

// Both limits include their own value: a shot of speed 30 is spent at a limit of 30, and one that
// has not bounced yet at a limit of 0. Exactly one event shows that it ended once.
TEST_P(ShotLimits, SpendAProjectileAtTheirValue) {
    ProjectileAttackData& shot = bullet();
    if (GetParam()) {
        shot.velocityForDestruction = some(FP(30));
    } else {
        shot.bounceMaxTimes = some<uint8_t>(0);
    }
    shot.impactOnMiss = untargeted("puff");
    start();
    controls().aim = 1;
    fire();
    EXPECT_EQ(projectileCount(), 0);
    EXPECT_THAT(events<EventProjectileHitObject>(), SizeIs(1));
}

INSTANTIATE_TEST_SUITE_P(SpeedOrBounces, ShotLimits, testing::Bool());

// A drag of 15 takes half the speed in each step: 30, 15, 7.5, then 3.75, which is below the limit
// of 4.
TEST_F(Shots, DragSlowsAProjectileUntilItIsSpent) {
    ProjectileAttackData& slug = bullet();
    slug.drag = 15;
    slug.velocityForDestruction = some(FP(4));
    start();
    fire();
    step();
    EXPECT_THAT(projectile().velocity.x, IsAbout(7.5_fp, 0.05_fp));
    step();
    EXPECT_EQ(projectileCount(), 0);
}

TEST_F(Shots, MissileTurnsNoFasterThanItMayAndFindsItsTarget) {
    bullet().homingMissile = some(HomingMissileData{.range = 50, .turningSpeed = Rotation::degrees(300)});
    start();
    controls().aim = 0.5_fp;
    fire();
    // The shot leaves at 45 degrees and may turn 300 degrees a second, which is 10 in a step. The
    // step that fires it already turns it once, down to 35.
    EXPECT_THAT(FPVector2Exts::angle(projectile().velocity), IsAbout(35 * FP::deg2Rad, 0.01_fp));
    ASSERT_TRUE(flyToTheEnd());
    EXPECT_EQ(hp(1), 60);
}

// The ordinary `homingMissile` stays unset, so the turn can come only from the settings kept for
// the technology.
TEST_F(Shots, AHomingTechnologyTurnsAnyProjectileWithItsOwnSettings) {
    bullet().technologyHomingMissile = {.range = 50, .turningSpeed = Rotation::degrees(300)};
    techs(0).homingEffect = true;
    start();
    controls().aim = 0.5_fp;
    fire();
    EXPECT_THAT(FPVector2Exts::angle(projectile().velocity), IsAbout(35 * FP::deg2Rad, 0.01_fp));
}

TEST_F(Shots, AMissileLeavesMobsAloneOutsideDefender) {
    addMobAsset();
    bullet().homingMissile = some(HomingMissileData{.range = 50, .turningSpeed = Rotation::degrees(300)});
    start();
    // Player 1 is moved out of the missile's range of 50. That leaves the mob as the only thing it
    // could turn to, and a turn would show as a vertical speed.
    place(1, {-80, 0});
    addMob({8, 5}, 60);
    fire();
    EXPECT_EQ(projectile().velocity.y, 0);
}

// The mine lies at 0.6. Player 1's edge comes to 2.6, which is 2 away: within the 3 that trigger
// it, and halfway out in the blast, so 20 damage arrive.
TEST_F(Shots, MineLiesStillUntilAnEnemyComesNear) {
    ProjectileAttackData& mine = bullet();
    mine.speed = FPRange(0);
    mine.activateIfEnemyInRange = some(FP(3));
    mine.impactOnMiss = untargeted("blast");
    start();
    fire();
    step(30);
    EXPECT_EQ(projectileCount(), 1);
    place(1, {3.1_fp, 0});
    step();
    EXPECT_EQ(projectileCount(), 0);
    EXPECT_EQ(hp(1), 80);
}

// The shot does not move, so the contact comes from the body that is put on top of it. The shooter
// is moved away first to leave player 1 alone with it.
TEST_F(Shots, ProjectileAtRestStrikesWhoeverTouchesIt) {
    bullet().speed = FPRange(0);
    start();
    fire();
    place(0, {-5, 0});
    place(1, {0.6_fp, 0});
    step();
    EXPECT_EQ(hp(1), 60);
}

// Player 1's edge is 4.4 from the mine, outside the plain reach of 3 but inside the doubled 6.
TEST_F(Shots, AnActivationTechnologyWidensAMinesReach) {
    ProjectileAttackData& mine = bullet();
    mine.speed = FPRange(0);
    mine.activateIfEnemyInRange = some(FP(3));
    techs(0).activationRangeMultiplierChange = Percentage(1);
    start();
    fire();
    place(1, {5.5_fp, 0});
    step();
    EXPECT_EQ(projectileCount(), 0);
}

TEST_F(Shots, AProjectileAtRestStrikesItsShooterOnceTheShooterHasLeftIt) {
    bullet().speed = FPRange(0);
    config.character.canHitSelf = true;
    start();
    fire();
    const FPVector2 mine = projectile().transform2D.position;
    place(0, {-5, 0});
    // This step must run while the shooter is away. The shot spares its shooter as long as the
    // first contact lasts, and it has to see that contact end before a new one counts.
    step();
    place(0, {mine.x, 0});
    step();
    EXPECT_EQ(hp(0), 60);
}

// Arming takes 30, or fifteen steps. The second press comes after about eleven and does nothing,
// not even fire another shot.
TEST_F(Shots, SecondPressSetsOffAProjectileOnceItIsArmed) {
    ProjectileAttackData& charge = bullet();
    charge.speed = FPRange(3);
    charge.activateOnClick = some(ActivatesOnClick{Duration(30)});
    charge.impactOnMiss = untargeted("puff");
    start();
    fire();
    step(10);
    fire();
    EXPECT_EQ(projectileCount(), 1);

    step(5);
    // The button is held for ten steps. The press sets off the charge without also firing the
    // pistol, so there is still just one weapon shot.
    controls().ranged = true;
    step(10);
    EXPECT_EQ(projectileCount(), 0);
    EXPECT_THAT(events<EventWeaponShot>(), SizeIs(1));
}

// The shooter is taken out of the hole's reach so that only player 1 is affected. At 90 a second a
// step can take 3, so health below 97 means that it was hurt in more than one step.
TEST_F(Shots, BlackHolePullsAndHurtsInItsShootersName) {
    arm<ProjectileAttackData>(R"({range: 100, speed: 0, blackHole: {forceAtStart: 2000, forceRangeAtStart: 5,
        damageRangeAtStart: 5, damageOverTime: {damagePerSecond: 90, damageType: plain_damage}}})");
    start();
    fire();
    place(0, {-20, 0});
    place(1, {3, 0});
    step(3);
    EXPECT_LT(position(1).x, 2.9_fp);
    EXPECT_LT(hp(1), 97);
    EXPECT_EQ(character(1).lastDamagedBy->character, character(0).entityRef());
}

// The damage starts at zero and grows with the distance flown, so any loss of health shows the
// growth. The shot flies upwards and covers about 3 of its range of 10.
TEST_F(Shots, AFlyingBlackHoleHurtsMoreTheFurtherItHasFlown) {
    arm<ProjectileAttackData>(R"({range: 10, speed: 3, damageAtStart: 0, damageAtEnd: 1, blackHole: {
        damageRangeAtStart: 5, damageRangeAtEnd: 5, damageOverTime: {damagePerSecond: 90, damageType: plain_damage}}})");
    start();
    controls().aim = 0.5_fp;
    place(1, {3, 0});
    fire();
    step(30);
    EXPECT_LT(hp(1), 100);
}

// Player 1 stands 2.9 along from the hole, inside the plain reach of 5 but outside the halved 2.5.
TEST_F(Shots, ABlackHoleTechnologyScalesItsReach) {
    arm<ProjectileAttackData>(R"({range: 100, speed: 0, blackHole: {forceAtStart: 2000, forceRangeAtStart: 5,
        damageRangeAtStart: 5, damageOverTime: {damagePerSecond: 90, damageType: plain_damage}}})");
    techs(0).blackHoleEffectStrengthMultiplierChange = Percentage(-0.5_fp);
    start();
    fire();
    place(0, {-20, 0});
    place(1, {3.5_fp, 0});
    step(5);
    EXPECT_EQ(hp(1), 100);
}

// One shot asks for one projectile more than there is room for. The surplus one is reported and
// dropped while the others fly as usual.
TEST_F(Shots, RunningOutOfProjectilesIsReported) {
    bullet();
    pistol.projectiles = IntRange(Projectile::MAX_COUNT + 1);
    expectError("Out of projectiles!");
    start();
    fire();
    EXPECT_EQ(projectileCount(), Projectile::MAX_COUNT);
}

TEST_F(Shots, ExplosionIsStrongestForWhatHoldsItsCentre) {
    ray().range = 6.9_fp;
    ray().damage = IntRange(40);
    ray().force = FPRange(500);
    // Without an impact for hits the ray goes on through the crate to its end at 7.5, the crate's
    // middle.
    ray().impactOnHitSomething = {};
    ray().impactOnMiss = untargeted("blast");
    asset<ImpactDataAOE>("blast").fireEffect = some(FPRange(30, 10));
    addCrate({7.5_fp, 1.25_fp});
    start();
    fire();
    // The crate holds the centre and takes the full 40 from its 50. Player 1 is 2 away and gets
    // half the damage and a fire effect midway between 30 and 10.
    EXPECT_EQ(crate(0).health.hp, 10);
    EXPECT_EQ(hp(1), 80);
    EXPECT_GT(character(1).dynamicBody.velocity.x, 1);
    EXPECT_THAT(character(1).fireEffectData.meter, IsAbout(20, 1));
}

// The force is zero at its near end, so a push taken at the blast's centre would not move anybody.
// Player 1 is halfway out.
TEST_F(Shots, ABlastsPushIsTakenAtEachTargetsReach) {
    ray().range = 6.9_fp;
    ray().force = FPRange(0, 500);
    ray().impactOnHitSomething = {};
    ray().impactOnMiss = untargeted("blast");
    start();
    fire();
    EXPECT_GT(character(1).dynamicBody.velocity.x, 1);
}

// The ray takes 25 from player 1, and the two bounces take 10 each from the next two. Player 4 is
// near enough to player 3 but no bounce is left.
TEST_F(Shots, ChainJumpsToTheNearestEnemyUntilItsBouncesAreUsed) {
    addLightning(2);
    onHit(ray(), "lightning");
    for (const int x : {12, 14, 16}) addPlayer({x, 0});
    start();
    fire();
    EXPECT_THAT((std::array{hp(1), hp(2), hp(3), hp(4)}), ElementsAre(75, 90, 90, 100));
    EXPECT_THAT(legsOf("pistol_ray").back().to.x, IsAbout(9.5_fp, 0.01_fp));
}

TEST_F(Shots, AChainThatAffectsTeammatesJumpsToTheShootersFriend) {
    addLightning(1);
    // This replaces the chaining set by `addLightning`, whose arc and impact stay in use.
    asset<ImpactDataPoint>("lightning").chaining = some(ImpactDataPoint::ChainingData{
        .projectile = &asset<RangedAttackData>("arc"), .range = 4, .maxBounces = 1, .affectTeammates = true});
    onHit(ray(), "lightning");
    addPlayer({12, 0}, Team::A);
    start(GameMode::TeamDeathmatch);
    fire();
    EXPECT_THAT(legsOf("arc"), testing::Not(IsEmpty()));
}

// The ray hits player 1, the arc jumps to player 2 and the second arc comes back: 25 + 10 for
// player 1, 10 for player 2.
TEST_F(Shots, AChainThatMayHitTheSameTargetJumpsBackToIt) {
    addLightning(2);
    asset<ImpactDataPoint>("lightning").chaining =
        some(ImpactDataPoint::ChainingData{.projectile = &asset<RangedAttackData>("arc"),
                                           .range = 4,
                                           .maxBounces = 2,
                                           .hitSameTarget = true,
                                           .throughWalls = true});
    onHit(ray(), "lightning");
    addPlayer({12, 0});
    start();
    fire();
    EXPECT_EQ((std::vector{hp(1), hp(2)}), (std::vector{65, 90}));
}

// Player 2 is 2.5 from player 1 and thus within the chain's range. The wall between them keeps the
// arc from being shot at all.
TEST_F(Shots, ChainStopsAtWalls) {
    addLightning(2);
    onHit(ray(), "lightning");
    addBox({11.25_fp, 2}, {0.1_fp, 2});
    addPlayer({12.5_fp, 0});
    start();
    fire();
    EXPECT_THAT(legsOf("arc"), IsEmpty());
}

// Player 2's rifle shoots its ray while player 0's bullet is in flight. When the bullet lands and
// chains, the arc must add its own leg only, without reporting the rifle's ray a second time.
TEST_F(Shots, RayChainedFromAProjectileDoesNotRepeatAnEarlierRay) {
    addLightning(1);
    addAssets("rifle: {type: RangedWeaponData, Settings: {ammoPerShot: 0, projectile: pistol_ray, projectiles: 1}}");
    onHit(bullet(), "lightning");
    addPlayer({12, 0}).weapon = &asset<RangedWeaponData>("rifle");
    start();
    fire(0);
    fire(2);
    ASSERT_TRUE(flyToTheEnd());
    EXPECT_THAT(legsOf("pistol_ray"), SizeIs(1));
    EXPECT_THAT(legsOf("arc"), SizeIs(1));
}

// The offset of 45 puts the middle shard at 135 degrees, and the spread is the angle between
// neighbours. Each of the three shards ends in a donut of its own with two sparks, which makes
// six.
TEST_F(Shots, NestedDonutsKeepTheirOwnAnglesAndLeaveTheFirstRayVisible) {
    addAssets(R"(
outer: {type: ImpactDataDonut, Settings: {segments: [
  {projectiles: 3, angleMode: Static, angleOffset: 45, spreadInDegrees: 30, distanceFromCenter: 2, projectile: shard}]}}
shard: {type: InstantRayAttackData, Settings: {range: 1, impactOnMiss: inner}}
inner: {type: ImpactDataDonut, Settings: {segments: [{projectiles: 2, spreadInDegrees: 10, projectile: spark}]}}
spark: {type: InstantRayAttackData, Settings: {range: 1}}
)");
    onHit(ray(), "outer");
    start();
    fire();

    std::vector<int32_t> degrees;
    for (const auto& leg : legsOf("shard")) {
        // Rounding to whole degrees keeps small errors of the angle out of the comparison.
        degrees.push_back(FPMath::roundToInt(FPVector2Exts::angle(leg.to - leg.from) / FP::deg2Rad));
    }
    EXPECT_THAT(degrees, ElementsAre(105, 135, 165));
    EXPECT_THAT(legsOf("spark"), SizeIs(6));
    EXPECT_THAT(legsOf("pistol_ray"), SizeIs(1));
    EXPECT_EQ(hp(1), 75);
}

// The direct damage of 25 belongs to the ray and does not depend on the donut's segments.
TEST_F(Shots, ADonutThatSpawnsNothingOnImpactStillHurts) {
    addAssets(R"(
quiet: {type: ImpactDataDonut, Settings: {spawnSegmentsOnImpact: false, segments: [
  {projectiles: 3, spreadInDegrees: 30, projectile: shard}]}}
shard: {type: InstantRayAttackData, Settings: {range: 1}}
)");
    onHit(ray(), "quiet");
    start();
    fire();
    EXPECT_THAT(legsOf("shard"), IsEmpty());
    EXPECT_EQ(hp(1), 75);
}

TEST_F(Shots, SteadyFightAllocatesNothing) {
    addLightning(1);
    ProjectileAttackData& attack = bullet();
    onHit(attack, "lightning");
    // A damage of 1 keeps player 1 alive under constant fire, so the fight does not change its
    // course.
    attack.damage = IntRange(1);
    attack.fireEffect = some(FireEffect{40});
    pistol._betweenAttacks.time = Duration(0);
    addPlayer({12, 0});
    start();
    controls().ranged = controls(1).melee = true;
    // The first bullet needs nine steps to land. After fifteen, shots, hits, chains and burning
    // all happen together, and only the last step is measured.
    step(15);
    EXPECT_EQ(allocationsOfLastStep(), 0);
}

} // namespace
} // namespace detrix
