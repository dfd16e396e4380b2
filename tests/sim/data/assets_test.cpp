/*
 * Checks what asset records work out once they hold their values: random picks from tables,
 * numbers changed by technologies, derived sizes and times, defaults, debug drawing and bot
 * weights. A record that needs no links is read straight from YAML with read(); where links
 * matter, a test fills an AssetCatalog, calls install() and then gets its assets by name. Table
 * tests share a fixture whose generator has a fixed seed, so results repeat from run to run. Draw2
 * keeps its callbacks between calls, so the tests that set them clear them again.
 */
#include "sim/data/assets.h"

#include <set>

#include <gmock/gmock.h>

#include "sim/data/loading/asset_codecs.h"
#include "sim/data/match/technologies.h"
#include "sim/data/targeting/closest.h"
#include "sim/state/entities/mob.h"
#include "sim/values/draw2.h"
#include "sim/values/fp_exts.h"
#include "support/log_capture.h"

namespace detrix {
namespace {

using testing::ElementsAre;

template <class T>
T read(std::string_view yaml) {
    return readAsset<T>(AssetNode::parse(yaml));
}

// Works on its own copy of the generator, so the caller's does not move. Comparing a used
// generator with this result shows exactly how many draws were taken, which matters because one
// draw too many would shift the results that follow.
RNGSession afterDraws(RNGSession rng, int draws) {
    while (draws-- > 0) rng.next();
    return rng;
}

class Tables : public testing::Test {
protected:
    Tables() {
        assets.addYaml(R"(
            a: {type: ItemTypeDataCoin}
            b: {type: ItemTypeDataCoin}
            c: {type: ItemTypeDataCoin}
            none: {type: WeightsTable, Settings: {count: 0, entries: [[1, a]]}}
            all: {type: WeightsTable, Settings: {count: 5, entries: [[1, a], [1, b], [1, c]]}}
            weightless: {type: WeightsTable, Settings: {count: 2, entries: [[0, c], [0, b], [0, a]]}}
            skewed: {type: WeightsTable, Settings: {count: 1, entries: [[1, a], [0, b], [3, c]]}}
            pairs: {type: WeightsTable, Settings: {count: 2, entries: [[1, a], [1, b], [1, c]]}}
            nested: {type: ChanceTable, Settings: [[1, a], [0, a], [1, weightless], [1, a]]}
            walker: {type: MobDataWalker}
            mobs: {type: MobSpawnerMobWeightsTable, Settings: [[1, walker], [1, walker]]}
            noMobs: {type: MobSpawnerMobWeightsTable}
        )");
        assets.install();
    }

    // Item names are single letters, so the string shows the picks in order, one letter each. The
    // shared generator moves on as tables roll, so later rolls in a test depend on the earlier
    // ones.
    std::string roll(std::string_view table) {
        RandomnessTable::Picks picks;
        assets.get<RandomnessTable>(table).roll(rng, picks);
        std::string names;
        for (const ItemTypeDataLink* pick : picks) names += (*pick)->name;
        return names;
    }

    AssetCatalog assets;
    RNGSession rng{3};
};

TEST_F(Tables, WeightsPickDistinctEntriesWithOneDrawEach) {
    EXPECT_EQ(roll("none"), "");
    EXPECT_THAT(roll("all"), testing::UnorderedElementsAre('a', 'b', 'c'));
    // The count of 5 is cut to the three entries there are, giving three draws; the table with
    // count 0 took none.
    EXPECT_EQ(rng, afterDraws(RNGSession(3), 3));

    std::vector<const MobData*> mobs;
    assets.get<MobSpawnerMobWeightsTable>("mobs").roll(rng, mobs);
    EXPECT_THAT(mobs, ElementsAre(&assets.get<MobData>("walker")));
    mobs.clear();
    assets.get<MobSpawnerMobWeightsTable>("noMobs").roll(rng, mobs);
    EXPECT_TRUE(mobs.empty());
}

TEST_F(Tables, PicksFollowTheWeights) {
    std::map<std::string, int> counts;
    for (int i = 0; i < 2000; ++i) ++counts[roll("skewed")];
    // With weights 1, 0 and 3, a is due a quarter of 2000 rolls, which is 500. The standard
    // deviation is about 19, so a margin of 70 leaves room for chance and still catches wrong
    // weights. An entry of weight 0 must not appear beside weighted ones.
    EXPECT_NEAR(counts["a"], 500, 70);
    EXPECT_EQ(counts["b"], 0);
}

TEST_F(Tables, EachPickIsMadeAmongTheEntriesNotYetTaken) {
    // Of three equal weights every ordered pair comes up, the second entry never standing in for the third.
    std::set<std::string> pairs;
    // Three entries give 3 × 2 = 6 ordered pairs, and 300 fresh seeds are plenty for each to turn
    // up. The set keeps them sorted, as the ordered comparison needs.
    for (std::int32_t seed = 0; seed < 300; ++seed) {
        rng = RNGSession(seed);
        pairs.insert(roll("pairs"));
    }
    EXPECT_THAT(pairs, ElementsAre("ab", "ac", "ba", "bc", "ca", "cb"));
}

TEST_F(Tables, AChanceHoldsOnlyForADrawAboveZeroAndAtMostItsValue) {
    RNGSession probe(3);
    // A second generator with the same seed reveals the coming draw. Setting the chance to
    // precisely that value tests the boundary: a draw equal to the chance still passes.
    const FP firstDraw = probe.next();
    ChanceTable table;
    table.entries = {{firstDraw, {.isItem = true, .item = &assets.get<ItemTypeDataCoin>("a")}}};
    RandomnessTable::Picks picks;
    rng = RNGSession(3);
    table.roll(rng, picks);
    EXPECT_EQ(picks.size(), 1u);

    // The first draw of this seed is exactly 0, which no chance passes.
    table.entries[0].chance = 1;
    picks.clear();
    rng = RNGSession(22327);
    table.roll(rng, picks);
    EXPECT_TRUE(picks.empty());
}

TEST_F(Tables, ANestedTableRollsInThePlaceOfItsEntry) {
    // Entry by entry: a passes with one draw, the chance of 0 fails with one, the nested table
    // takes one to pass and two for its own picks c and b, and the last a takes one. That makes
    // acba and six draws. With no weight to go by, the inner table picks in listed order.
    EXPECT_EQ(roll("nested"), "acba");
    EXPECT_EQ(rng, afterDraws(RNGSession(3), 6));
}

TEST(WeaponData, PeriodsScaleExceptForTheSwitch) {
    const auto weapon = read<MeleeWeaponData>("{switchCooldown: 10, _warmUp: 5, _betweenAttacks: 20, _afterUsage: 30}");
    EXPECT_EQ(weapon.periodFor(WaitType::WeaponSwitch, 0.5_fp).frames, 10);
    // Half of 5 frames is 2.5, which becomes 3. The switch time above stays at 10 under the same
    // multiplier, and a wait type that is not a weapon period throws.
    EXPECT_EQ(weapon.periodFor(WaitType::BeforeAttacks, 0.5_fp).frames, 3);
    EXPECT_EQ(weapon.periodFor(WaitType::BetweenAttacks, 0.5_fp).frames, 10);
    EXPECT_EQ(weapon.periodFor(WaitType::AfterAttacks, 0.5_fp).frames, 15);
    EXPECT_THROW(weapon.periodFor(WaitType::AttackFrame, 1), ArgumentOutOfRangeException);
}

TEST(WeaponData, TechnologiesChangeClipSpreadAndRecoil) {
    const auto gun = read<RangedWeaponData>(
        R"({_startingClipSize: 4, _clipSize: 8, spread: 1rad, additionalSpreadPerProjectile: 0.5rad,
        knockbackForceInAir: 1, techKnockbackForceInAir: 2, knockbackForceStanding: 3, techKnockbackForceStanding: 4,
        barrelOffset: [2, 1]})");
    const Technologies techs{{.reduceSpread = Percentage(0.5_fp),
                              .extraAmmoOnPickUp = 1,
                              .extraMaxAmmo = 65535,
                              .knockbackOnSelfEffect = true}};
    EXPECT_EQ(gun.startingClipSize(techs), 5);
    // 8 plus the bonuses stops at 65535, the top of 16 bits, instead of wrapping round to a small
    // clip.
    EXPECT_EQ(gun.clipSize(techs), 65535);
    // Four projectiles give 1 + 4 × 0.5 = 3 radians, and the technology halves that.
    EXPECT_EQ(gun.calculateSpreadRadians(4, techs), 1.5_fp);
    EXPECT_EQ(gun.knockback(KnockbackState::InAir, techs), 2);
    EXPECT_EQ(gun.knockback(KnockbackState::InAir, Technologies::empty()), 1);
    EXPECT_EQ(gun.knockback(KnockbackState::Standing, techs), 4);
    EXPECT_EQ(gun.knockback(KnockbackState::Standing, Technologies::empty()), 3);
    // The pick-up bonus raises the full clip too: 8 + 1 + 2 = 11.
    EXPECT_EQ(gun.clipSize(Technologies{{.extraAmmoOnPickUp = 1, .extraMaxAmmo = 2}}), 11);
    EXPECT_FALSE(gun.isStarterWeapon());
    EXPECT_TRUE(read<RangedWeaponData>("{_startingClipSize: 4}").isStarterWeapon());
    // A plain quarter turn would take (2, 1) to (-1, 2); passing false mirrors the offset as well,
    // so x comes out positive.
    EXPECT_EQ(gun.barrelOffset_(false, FP::piOver2), FPVector2(1, 2));

    RNGSession rng;
    EXPECT_EQ(RangedWeaponData().randomDirection(rng, 0, 1, techs).a, FPVector2::right);
    // Even without any spread one draw is taken; skipping it would shift what the generator gives
    // afterwards.
    EXPECT_EQ(rng, afterDraws({}, 1));
    // Two shots' spread is 1 + 2 × 0.5 radians, halved by the technology, on either side of the aim.
    RNGSession expected(5);
    const FP angle = 1 + expected.next(FP(-1), FP(1));
    rng = RNGSession(5);
    EXPECT_EQ(gun.randomDirection(rng, 1, 2, techs).a, FPExts::rotationVector(angle).a);
}

TEST(WeaponData, TheProjectileSwitchPicksTheAttackAndTheImpactSwitchItsImpacts) {
    AssetCatalog assets;
    assets.addYaml(R"(
        a: {type: ProjectileAttackData}
        b: {type: ProjectileAttackData}
        c: {type: InstantRayAttackData}
    )");
    assets.install();
    RangedWeaponData gun;
    gun.projectile = {&assets.get<RangedAttackData>("a"), &assets.get<RangedAttackData>("b"),
                      &assets.get<RangedAttackData>("c")};
    const Technologies techs{{.rangedWeaponProjectile = ThreeAType::B, .rangedWeaponImpact = ThreeAType::C}};
    EXPECT_EQ(gun.projectile_(techs), &assets.get<RangedAttackData>("b"));
    EXPECT_EQ(gun.projectile_(Technologies::empty()), &assets.get<RangedAttackData>("a"));

    const ProjectileAttackData shot;
    // Comparing addresses shows that the method hands out the record's own member instead of a
    // copy.
    EXPECT_EQ(&shot.impactOnHitSomething_(techs), &shot.impactOnHitSomething.c);
    EXPECT_EQ(&shot.impactOnMiss_(techs), &shot.impactOnMiss.c);
    EXPECT_EQ(&shot.impactOnBounce_(techs), &shot.impactOnBounce.c);
    EXPECT_EQ(&shot.impactOnBounce_(Technologies::empty()), &shot.impactOnBounce.a);
}

TEST(AttackData, AShotsForceAndWidthFollowItsTechnologies) {
    const auto shot = read<ProjectileAttackData>("{size: 0.001, force: 3, techForce: 7}");
    // techForce takes the place of force: the result is 7, not 10.
    EXPECT_EQ(shot.force_(Technologies{{.knockbackOnTargetEffect = true}}), FPRange(7));
    EXPECT_EQ(shot.force_(Technologies::empty()), FPRange(3));

    const GameConfig config;
    const Technologies doubled{{.projectileSizeMultiplierChange = Percentage(1)}};
    // Doubling 0.001 gives 0.002, still below the configured circle size of 0.01, so that size
    // acts as a floor. The ray below comes out at the same floor, doubled or not.
    EXPECT_EQ(RangedAttackForCalculateShotExts::calcSize(shot, config, 0, doubled), config.instantHitCheckCircleSize);
    EXPECT_EQ(RangedAttackForCalculateShotExts::calcSize(read<ProjectileAttackData>("{size: 1}"), config, 0, doubled),
              2);
    EXPECT_EQ(RangedAttackForCalculateShotExts::calcSize(InstantRayAttackData(), config, 0, doubled),
              config.instantHitCheckCircleSize);
}

TEST(AttackData, ShotsReflectWithinTheirLimits) {
    const Technologies bouncy{{.bouncynessIncrease = Percentage(0.1_fp)}};
    const auto shot = read<ProjectileAttackData>("{bounceMaxTimes: 2, size: 1, sizeAtRangeEnd: 3}");
    // The shot does not bounce by default, so it reflects with the technology alone, and then only
    // while fewer than bounceMaxTimes bounces, here 2, are behind it.
    EXPECT_FALSE(shot.canReflect(0, Technologies::empty()));
    EXPECT_TRUE(shot.canReflect(1, bouncy));
    EXPECT_FALSE(shot.canReflect(2, bouncy));
    EXPECT_EQ(shot.calcSizeUnbounded(0.5_fp).get(), 2);

    const InstantRayAttackData ray;
    EXPECT_TRUE(ray.canReflect(99, bouncy));
    EXPECT_TRUE(ray.shouldReflectAtAngle(3));
    EXPECT_FALSE(ray.shouldReflectAtAngle(FP::pi));
    // The limit itself is excluded: an angle one smallest fixed-point step below it passes, the
    // limit does not. The number of earlier bounces does not stop a ray, as the 99 above shows.
    EXPECT_FALSE(ray.shouldReflectAtAngle(ray.maxReflectionAngle.radians));
    EXPECT_TRUE(ray.shouldReflectAtAngle(ray.maxReflectionAngle.radians - FP::fromRaw(1)));
}

TEST(DamageTypeData, TheFirstOverrideOfTheMaterialCountsAndOneOfNoMaterialCountsForNone) {
    AssetCatalog assets;
    assets.addYaml(R"(
        wood: {type: BodyMaterialTypeData}
        stone: {type: BodyMaterialTypeData}
    )");
    assets.install();
    const auto& wood = assets.get<BodyMaterialTypeData>("wood");
    DamageTypeData fire;
    EXPECT_EQ(fire.multiplierFor(&wood), 1);
    // The entry without a material is no catch-all: it answers for a null material with 2, while
    // stone, which no entry names, gets the neutral 1. Wood is listed twice, and the first entry,
    // 3, wins.
    fire.overrides = {{2, {}}, {3, &wood}, {5, &wood}};
    EXPECT_EQ(fire.multiplierFor(nullptr), 2);
    EXPECT_EQ(fire.multiplierFor(&wood), 3);
    EXPECT_EQ(fire.multiplierFor(&assets.get<BodyMaterialTypeData>("stone")), 1);
}

TEST(AbilityData, TechnologiesStretchTheTimesAndReachOfAbilities) {
    // A change of 1 means one hundred percent more, so a duration of 30 becomes 60. The cooldown
    // change is taken off instead: 600 × (1 − 0.25) = 450.
    const Technologies techs{{.characterAbilityDurationMultiplierChange = Percentage(1),
                              .characterAbilityCooldownMultiplierChange = Percentage(0.25_fp),
                              .characterAbilityStrengthMultiplierChange = Percentage(0.5_fp),
                              .iceBlockExplosionRangeMultiplierChange = Percentage(1),
                              .ghostAbilityRangeMultiplierChange = Percentage(1),
                              .teleportDistanceMultiplierChange = Percentage(0.5_fp)}};
    const auto dash = read<CharacterAbilityDash>("{_duration: 30, _cooldown: 600}");
    EXPECT_EQ(dash.duration(techs), Duration(60));
    EXPECT_EQ(dash.cooldown(techs), Duration(450));
    // The reach depends on a different multiplier from ability to ability: teleport 4 × 1.5, ghost
    // 4 × 2, ice block the upper end 3 × 2, and push away 2 × 1.5 from the general strength. The
    // fire lizard's range ignores these technologies, and the ability that does nothing reports 0.
    EXPECT_EQ(read<CharacterAbilityTeleport>("{range: 4}").debugRange(techs), 6);
    EXPECT_EQ(read<CharacterAbilityGhost>("{range: 4}").debugRange(techs), 8);
    EXPECT_EQ(read<CharacterAbilityIceBlock>("{freezeEnemiesRange: [1, 3]}").debugRange(techs), 6);
    EXPECT_EQ(read<CharacterAbilityPushAway>("{range: 2}").debugRange(techs), 3);
    EXPECT_EQ(read<CharacterAbilityFireLizard>("{range: 2}").debugRange(techs), 2);
    EXPECT_EQ(CharacterAbilityDoNothing().debugRange(techs), 0);
}

TEST(AbilityData, ANewAbilityHoldsItsDefaults) {
    const CharacterAbilityDoNothing nothing;
    EXPECT_EQ(nothing.duration(Technologies::empty()), Duration(1));
    // Times are in frames, 60 to the second, so the default cooldown is ten seconds. Assets that
    // leave a key out depend on these numbers, so changing a default changes those assets too.
    EXPECT_EQ(nothing.cooldown(Technologies::empty()), Duration(600));
    const CharacterAbilityDash dash;
    EXPECT_EQ(dash.dashDuration, Duration(20));
    EXPECT_EQ(dash.reduceDurationFramesWhenDashing, Duration(1));
    EXPECT_EQ(dash.reduceDurationFramesWhenMelee, Duration(1));
    EXPECT_EQ(dash.dashSpeed, 80);
    EXPECT_EQ(dash.dashWidth, 1);
    EXPECT_TRUE(CharacterAbilityTeleport().mobKillsReducesCooldown);
    const CharacterAbilityGhost ghost;
    EXPECT_EQ(ghost.goInsideRateSpeedup, Duration(180));
    EXPECT_EQ(ghost.invincibilityAfterBodyLeave, Duration(60));
    EXPECT_TRUE(ghost.teamItemsBehaviour.dropBomb);
    EXPECT_TRUE(ghost.teamItemsBehaviour.dropFlag);
    EXPECT_TRUE(ghost.teamItemsBehaviour.dropCoins);
    const CharacterAbilityFireLizard lizard;
    EXPECT_EQ(lizard.heal, 5);
    EXPECT_EQ(lizard.damage, 15);
    EXPECT_EQ(CharacterAbilityRocketJump().speed, 1);
    const CharacterAbilityMoveFaster faster;
    EXPECT_EQ(faster.moveSpeedMultiplier(), some(1.25_fp));
    EXPECT_EQ(faster.maxWalkingForceAtLowSpeed, 200);
    EXPECT_EQ(faster.maxStoppingForce, 100);
    EXPECT_EQ(CharacterAbilityShootGameBody().maxBodies, 2u);
    // None, not 1, is the answer of an ability that leaves the speed alone, so callers have to
    // handle both.
    EXPECT_TRUE(nothing.moveSpeedMultiplier().isNone());
}

TEST(WeaponEffects, AbsentEffectsStayAbsent) {
    // The first argument picks a point in each range: halfway between 2 and 4 is 3, doubled to 6.
    // The three multipliers go to shock, cold and fire in that order, and the one for the absent
    // cold effect has nothing to act on.
    const WeaponEffects effects =
        WeaponEffects(0.5_fp, some(FPRange(2, 4)), None, some(FPRange(1))).multiplied(2, 3, 4);
    EXPECT_EQ(effects.shockEffect.get(), 6);
    EXPECT_TRUE(effects.coldEffect.isNone());
    EXPECT_EQ(effects.fireEffect.get(), 4);
}

TEST(WeaponEffects, AMobsContactHitCarriesEachOfItsEffects) {
    const auto melee = read<MobData::MeleeOnContact>("{shockEffect: {fillMeterPerHit: 3}}");
    EXPECT_EQ(melee.weaponEffects().shockEffect.get(), 3);
    EXPECT_TRUE(melee.weaponEffects().coldEffect.isNone());
    EXPECT_TRUE(melee.weaponEffects().fireEffect.isNone());
}

TEST(CharacterData, TheWallBoxSpansTheWallRaysAndLimitsSaturate) {
    auto character = read<CharacterData>("{wallCheckRayStartYs: [0, 2, -1], health: [100, 50]}");
    // The wall box is derived from the ray starts in loaded(), which must run after the fields are
    // filled. The rays span -1 to 2, so the middle is 0.5 and half the height is 1.5.
    character.loaded();
    EXPECT_EQ(character.wallCheckBoxYOffset, 0.5_fp);
    EXPECT_EQ(character.wallCheckBoxYExtent, 1.5_fp);
    // Health of 100 and overheal of 50, raised by 1 and 2, make 153. Sums past 65535 stop there
    // instead of wrapping.
    EXPECT_EQ(character.health.maxOver(Technologies{{.extraMaxHealth = 1, .extraOverheal = 2}}), 153);
    EXPECT_EQ(character.health.maxOver(Technologies{{.extraMaxHealth = 65500}}), 65535);
    EXPECT_EQ(character.armor.max(Technologies{{.extraMaxArmor = 7}}), 157);
    EXPECT_EQ(character.armor.max(Technologies{{.extraMaxArmor = 65500}}), 65535);
}

TEST(CharacterData, ANewCharacterHoldsItsDefaultArmourAndMovement) {
    const CharacterData character;
    EXPECT_EQ(character.armor._max, 150);
    EXPECT_EQ(character.armor._starting, 0);
    EXPECT_EQ(character.armor.damageReduction, Percentage(0.5_fp));
    EXPECT_EQ(character.weaponReloadSpeedMultiplier, 1);
    const CharacterPhysicsData physics;
    EXPECT_EQ(physics.wallCheckRayLength, 1.5_fp);
    EXPECT_EQ(physics.jumpSurfaceVelocityYMultiplier, 1);
    EXPECT_EQ(physics.jump.velocityXFactor, 0.5_fp);
    EXPECT_EQ(physics.secondJump.velocityXFactor, 0.5_fp);
}

TEST(DerivedValues, RoundAsTheRulesExpect) {
    // 5 × (1 + 0.5) = 7.5 is rounded up to 8, while the ice block below rounds 301 × 0.5 = 150.5
    // down to 150. The two rules differ, so one rounding helper cannot serve both.
    EXPECT_EQ(read<MobDataWalker>("{hp: 5, mobLevelHpMultiplier: 0.5}").hpAtLevel(1), 8);
    EXPECT_EQ(read<MobDataWalker>("{speed: 1.5}").speedAtLevel(2), 4.5_fp);
    EXPECT_EQ(read<CharacterAbilityIceBlock>("{_duration: 301, explosionAtEffectDuration: 0.5}")
                  .frameExplodeRangeStops(Technologies::empty()),
              150);
    // A negative time is raised to 0 frames.
    EXPECT_EQ(read<GameConfig::PreMatchStart>("-5").maxTimeForPerformanceStabilization().frames, 0);
    EXPECT_EQ(
        read<MovingPlatformData>("{speed: 8, deltaPosition: [0, 3], deltaRotation: -1}").unitSpeedPerFrame(0.5_fp),
        0.5_fp);
    EXPECT_EQ(read<AnchorableBodyData>("{mass: 10, shape: {type: Box, extents: [1, 2]}}").inertia(), 5);
    EXPECT_EQ(read<AnchorableBodyData>("{mass: 10, shape: {type: Circle, radius: 3}}").inertia(), 90);
    // Four slots over 8 units are 2 apart; with false they are counted back from x2, so slot 1 is
    // at 8 − 2 = 6.
    EXPECT_EQ(read<Deployment>("{x1: 0, x2: 8, y: 1, total: 4}").dropshipPosition(1, false), FPVector2(6, 1));
    EXPECT_EQ(read<Deployment>("{allowAt: 10, deployment: 5}").forceAt(), Duration(15));

    // The default difficulty is the middle one, the harder of two middles.
    BotDifficultyData difficulties;
    std::vector<std::string> defaults;
    for (const char* guid : {"easy", "fair", "hard", "cruel"}) {
        // The index is half the count, rounded down: 0, 1, 1, 2 as the list grows from one to
        // four.
        difficulties.botDatas.emplace_back(guid);
        defaults.push_back(difficulties.default_().guid);
    }
    EXPECT_THAT(defaults, ElementsAre("easy", "fair", "fair", "hard"));
}

TEST(DerivedValues, ABodyKeepsItsFirstInitialPositionAndInertia) {
    auto body =
        read<AnchorableBodyData>("{position: [1, 2], anchor: [3, 4], mass: 10, shape: {type: Box, extents: [1, 2]}}");
    const AnchorableBodyData unread = body;
    EXPECT_EQ(body.initialPosition(), FPVector2(4, 6));
    EXPECT_EQ(body.inertia(), 5);
    // The first calls stored their results, so new field values no longer count; worked out anew,
    // the position would be (13, 24). Whoever changes a body's fields has to do so before the
    // getters are first called.
    body.position = {10, 20};
    body.mass = 20;
    EXPECT_EQ(body.initialPosition(), FPVector2(4, 6));
    EXPECT_EQ(body.inertia(), 5);
    // A copy keeps what was read before it and fills its own otherwise.
    EXPECT_EQ(AnchorableBodyData(body).initialPosition(), FPVector2(4, 6));
    AnchorableBodyData moved = unread;
    moved.anchor = {0, 0};
    EXPECT_EQ(moved.initialPosition(), FPVector2(1, 2));
}

TEST(GameConfig, AnUnknownTeamSizeIsLoggedAndCountsAsFour) {
    const support::LogCapture log;
    const auto points =
        read<GameConfig::TeamDeathmatch::TeamSizePointsFor>("{_2v2: [2, 0], _3v3: [3, 0], _4v4: [7, 1]}");
    EXPECT_EQ(points.get(TeamSize::_2).you, 2);
    EXPECT_EQ(points.get(TeamSize::_3).you, 3);
    EXPECT_EQ(points.get(TeamSize::_4).you, 7);
    EXPECT_TRUE(log.errors().empty());
    // This value matches none of the known sizes. It takes the _4v4 points and leaves one error in
    // the log rather than throwing.
    EXPECT_EQ(points.get(TeamSize{9}).you, 7);
    EXPECT_THAT(log.errors(), ElementsAre("Unknown team size 9"));
}

TEST(GameConfig, ANewConfigurationHoldsTheDefaultTimingsAndAmounts) {
    const GameConfig config;
    EXPECT_EQ(config.forceSendAimEveryWhileFiring, Duration(15));
    EXPECT_EQ(config.instantHitCheckCircleSize, 0.01_fp);
    EXPECT_EQ(config.globalDamageMultiplier, 1);
    // Timings are frames, so 240 is four seconds. asset_loading_test.cpp checks the same default
    // through a loaded file, so a change of it touches both tests.
    EXPECT_EQ(config.playerKillComboTimeout, Duration(240));
    EXPECT_EQ(config.playerSpawnInvincibilityDuration, Duration(120));
    EXPECT_EQ(config.playerSpawnDuration, Duration(60));
    EXPECT_EQ(config.playerDeathDuration, Duration(60));
    EXPECT_EQ(config.autoHeal.timeoutAfterCombat, Duration(180));
    EXPECT_EQ(config.autoHeal.periodBetweenHeals, Duration(60));
    EXPECT_EQ(config.autoHeal.amount, 5);
    EXPECT_EQ(config.accelerationDamage.velocityMultiplier, 1);
    EXPECT_EQ(config.accelerationDamage.velocityPowerTimes, 2);
    EXPECT_EQ(config.defender.points.kill, 1);
    EXPECT_EQ(config.defender.points.perSecondInPayload, 10);
    EXPECT_EQ(config.harvest.spawnOnMapStart, 3);
    EXPECT_EQ(config.conquest.teamScoreAddedForEveryCapturedOutpost, 1);
    EXPECT_EQ(config.conquest.dropProgressAfter, Duration(60));
    EXPECT_EQ(config.botCharacters.distanceToNearbyConnections, 5);
    EXPECT_EQ(config.botCharacters.recalculateClosestConnectionsForAll, Duration(60));
    EXPECT_EQ(config.preMatchStart.maxTimeForPerformanceStabilization(), Duration(600));
    EXPECT_EQ(config.botConfig.payloadHeightOffset, 0.25_fp);
    EXPECT_EQ(config.botConfig.payloadVelocityMultiplier, 2);
}

TEST(GameConfig, OnlyTheNamedItemIsTheHarvestToken) {
    AssetCatalog assets;
    assets.addYaml(R"(
        token: {type: ItemTypeDataSpecial}
        other: {type: ItemTypeDataSpecial}
    )");
    assets.install();
    const GameConfig::Harvest harvest{.token = &assets.get<ItemTypeDataSpecial>("token")};
    EXPECT_TRUE(harvest.isToken(&assets.get<ItemTypeData>("token")));
    // Both items have the same type, so the token is known by which asset it is, not by its class.
    EXPECT_FALSE(harvest.isToken(&assets.get<ItemTypeData>("other")));
    EXPECT_FALSE(harvest.isToken(nullptr));
}

TEST(DebuggingSettings, OnlyAnEnabledEntryDrawsAndItScales) {
    std::vector<FP> radii;
    Draw2::Init({}, [&](const Draw2::DebugCircle& circle) { radii.push_back(circle.radius); });
    read<DebuggingSettings::Draw>("{multiplier: 2}").circleRadius({}, 5);
    read<DebuggingSettings::Draw>("{multiplier: 2, enabled: true}").circleRadius({}, 1);
    // The callback holds a reference to the local radii, so it has to be removed before the test
    // ends; a later draw would otherwise write to a dead vector.
    Draw2::Init({}, {});
    EXPECT_THAT(radii, ElementsAre(2));
}

TEST(DebuggingSettings, EachHelperScalesSizesAndDirectionsButNotEndPoints) {
    std::vector<Draw2::DebugLine> lines;
    Draw2::Init([&](const Draw2::DebugLine& line) { lines.push_back(line); }, {});
    const auto off = read<DebuggingSettings::Draw>("{multiplier: 2}");
    off.line({0, 0}, {1, 0});
    off.arrow({0, 0}, {1, 0});
    off.lineBox({0, 0}, {4, 0}, 1);
    EXPECT_TRUE(lines.empty());

    const auto on = read<DebuggingSettings::Draw>("{multiplier: 2, enabled: true}");
    // A line is given by its end points, and scaling those would move it, so the multiplier of 2
    // has no effect here.
    on.line({1, 1}, {3, 1});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].start, FPVector2(1, 1));
    EXPECT_EQ(lines[0].end, FPVector2(3, 1));
    lines.clear();
    // The second argument is a direction, which is scaled before it is added to the start: 1 + 2 ×
    // 2 = 5. The shaft has to be the first line drawn for this check to hold.
    on.arrow({1, 0}, {2, 0});
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].end, FPVector2(5, 0));
    lines.clear();
    on.arrow2({1, 0}, {2, 0});
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].end, FPVector2(3, 0));
    lines.clear();
    on.lineBox({0, 0}, {4, 0}, 1);
    ASSERT_EQ(lines.size(), 4u);
    // The box is four lines around the segment, and its half width of 1 is scaled to 2, so the
    // first line starts 2 above the segment.
    EXPECT_EQ(lines[0].start, FPVector2(0, 2));
    Draw2::Init({}, {});
    // Work done only for drawing is skipped whatever the switch says.
    EXPECT_FALSE(static_cast<bool>(on));
}

TEST(DebuggingSettings, OnlyAnEnabledPolygonWarnsAndOnlyASwitchedLogWrites) {
    const support::LogCapture log;
    const auto on = read<DebuggingSettings::Draw>("{enabled: true}");
    // The circle goes through without a warning. Of the two polygons below, the one with drawing
    // disabled adds no second warning.
    on.shape({}, 0, DynamicShape::createCircle(1));
    EXPECT_TRUE(log.warnings().empty());
    on.shape({}, 0, DynamicShape::createPolygon({}));
    read<DebuggingSettings::Draw>("{}").shape({}, 0, DynamicShape::createPolygon({}));
    EXPECT_THAT(log.warnings(), ElementsAre("Don't know how to debug draw polygons yet!"));

    DebuggingSettings::Log{}.log("quiet");
    DebuggingSettings::Log{.shouldLog = true}.log("loud");
    EXPECT_THAT(log.lines(qel::lib::LogSeverity::Info), ElementsAre("loud"));
}

TEST(MobData, SeesAheadStraightUpAndBehindOnlyWhenItMay) {
    AssetCatalog assets;
    assets.addYaml(R"(
        ahead: {type: MobDataWalker, Settings: {stuckThresholdDistance: 3}}
        around: {type: MobDataWalker, Settings: {seesBehind: true}}
        area: {type: MobSpeedArea}
    )");
    assets.install();
    EXPECT_EQ(assets.get<MobData>("ahead").sqrStuckThresholdDistance(), 9);
    EXPECT_EQ(assets.get<MobSpeedArea>("area").speedMultiplier, 0.5_fp);

    Mob mob;
    // The mob stands at x = 2, so (3, 0) and (1, 0) lie to its right and left, and (2, 5) straight
    // above counts as seen whichever way it faces.
    mob.transform2D.position = {2, 0};
    mob.data = &assets.get<MobData>("ahead");
    for (const bool facingRight : {true, false}) {
        mob.isFacingRight = facingRight;
        EXPECT_TRUE(mob.sees({2, 5})) << facingRight;
        EXPECT_EQ(mob.sees({3, 0}), facingRight);
        EXPECT_EQ(mob.sees({1, 0}), !facingRight);
    }
    mob.data = &assets.get<MobData>("around");
    EXPECT_TRUE(mob.sees({1, 0}));
}

TEST(GameModes, AMapSupportsTheModesItHasSettingsFor) {
    const auto modes = read<GameModes>(
        "{payload: {matchTimeLimit: 2s, _2: {extents: [2, 2]}, _3: {extents: [3, 3]}, _4: {extents: [4, 4]}}, "
        "captureTheFlag: {}}");
    // An empty settings block is enough to support a mode, and the result does not follow the
    // order of the YAML, which names payload first.
    EXPECT_THAT(modes.supported(), ElementsAre(GameMode::CaptureTheFlag, GameMode::Payload));
    // 2s is 120 frames; a mode without a time limit gives none rather than 0.
    EXPECT_EQ(modes.timeLimit(GameMode::Payload).asInt().get(), 120);
    EXPECT_TRUE(modes.timeLimit(GameMode::CaptureTheFlag).asInt().isNone());
    EXPECT_EQ(modes.gameModeSettings(GameMode::Payload).mapSize(PlayersInTeam::_3).extents.x, 3);
    EXPECT_EQ(modes.gameModeSettings(GameMode::Payload).mapSize(PlayersInTeam::_2).extents.x, 2);
    EXPECT_EQ(modes.gameModeSettings(GameMode::Payload).mapSize(PlayersInTeam::_4).extents.x, 4);
    const auto withSettings = modes.supportedWithSettings();
    ASSERT_EQ(withSettings.size(), 2u);
    EXPECT_EQ(withSettings[0].first, GameMode::CaptureTheFlag);
    // The pointers lead into modes itself, so they last no longer than it does.
    EXPECT_EQ(withSettings[0].second, &modes.gameModeSettings(GameMode::CaptureTheFlag));
    EXPECT_EQ(withSettings[1].first, GameMode::Payload);
    EXPECT_EQ(withSettings[1].second, &modes.gameModeSettings(GameMode::Payload));
    EXPECT_EQ(read<TutorialStep>("{pointCheckDistance: 3}").sqrPointCheckDistance(), 9);
    EXPECT_THAT([&] { (void)modes.pointsLimit(GameMode::Harvest); },
                testing::ThrowsMessage<Exception>(testing::StrEq("Could not get game mode settings for Harvest")));
}

TEST(GameModes, AMapsOwnSpawnInvincibilityGoesBeforeTheConfigurations) {
    AssetCatalog assets;
    assets.addYaml(R"(
        config: {type: GameConfig, Settings: {playerSpawnInvincibilityDuration: 100}}
        own: {type: MapExtraData, Settings: {kestrumConfigureable: {gameConfig: config, overrideSpawnInvincibilityDuration: 30}}}
        plain: {type: MapExtraData, Settings: {kestrumConfigureable: {gameConfig: config}}}
    )");
    assets.install();
    // The map's 30 replaces the configuration's 100; without an override the configuration counts.
    EXPECT_EQ(assets.get<MapExtraData>("own").kestrumConfigureable.spawnInvincibility(), Duration(30));
    EXPECT_EQ(assets.get<MapExtraData>("plain").kestrumConfigureable.spawnInvincibility(), Duration(100));
}

TEST(StaticColliderExtra, ColliderIdsCountFromOne) {
    // The run begins after 3, so its two values have ids 4 and 5 and local indices 0 and 1. The
    // ids just outside, 3 and 6, give null.
    const StaticColliderExtra<int> run{3, {10, 11}};
    EXPECT_EQ(run.find(3), nullptr);
    EXPECT_EQ(*run.find(4), 10);
    EXPECT_EQ(run.localIndex(5).get(), 1);
    EXPECT_EQ(run.find(6), nullptr);
}

TEST(BotWaypoints, ConnectionsAreNumberedInNodeOrderAndPaired) {
    auto graph = read<BotWaypoints>("[{connections: [[Jump, 2], [Regular, 1]]}, {connections: [[Regular, 0]]}, {}]");
    // initialize() derives the numbering, so it has to run after reading. Numbers go node by node:
    // 0 to 2 is number 0, 0 to 1 is number 1, and 1 to 0 is number 2. The last two lead back along
    // each other and are paired; nothing leads out of node 2, so number 0 has no opposite.
    graph.initialize();
    EXPECT_EQ(graph.totalConnections, 3);
    EXPECT_THAT(graph.oppositeConnectionIdx, ElementsAre(BotWaypoints::NO_CONNECTION, 2, 1));
    EXPECT_EQ(graph.connectionNodes[2], std::pair(1, 0));
    EXPECT_EQ(graph.node(0).findConnectionOrThrow(1).connectionIdx, 1);
    EXPECT_THROW(graph.node(2).findConnectionOrThrow(0), Exception);
}

// What a bot asset leaves out: an aim of up to 30 degrees off, on target within 15, a range of 5.
TEST(BotStuff, ANewRecordHoldsTheDefaultAimRangeAndAbilityTimings) {
    const BotStuff bot;
    EXPECT_EQ(bot.maxBadAim, Rotation::degrees(30));
    EXPECT_EQ(bot.badAimRecalculate, Duration(30));
    EXPECT_EQ(bot.targetAngleRange, Rotation::degrees(15));
    EXPECT_EQ(bot.sqrShootingRange(), 25);
    EXPECT_EQ(bot.firstJumpDelay, DurationRange(5, 15));
    EXPECT_EQ(bot.secondJumpDelay, DurationRange(10, 20));
    EXPECT_EQ(bot.tryToUseAbilityEvery, DurationRange(180, 200));
    EXPECT_EQ(bot.tryToUseAbilityChance, Percentage{0.75_fp});
    EXPECT_EQ(bot.conquest.priorityTakeUnclaimed, FP(9) * 2 / 10);
    // Frames again: 300 is five seconds.
    EXPECT_EQ(bot.tactical.harvest.timeBeforeSpawnToTreatSpawnPointAsToken, Duration(300));
}

TEST(MoveTo, FlattensToFiftyWeightsInFieldOrder) {
    std::vector<FP> weights;
    // Each weight equals its position, so a field shows at once which slot filled it. The slots
    // follow the order of the fields, so inserting or moving a field would give an existing list
    // of weights a new meaning.
    for (int i = 0; i < 50; ++i) weights.push_back(i);
    MoveTo moveTo;
    EXPECT_THROW(moveTo.unflatten(std::span(weights).first(49)), IndexOutOfRangeException);
    moveTo.unflatten(weights);
    EXPECT_EQ(moveTo.armor.wouldGetArmor, 7);
    EXPECT_EQ(moveTo.differentWeapon.distanceTo.distanceToItem, 21);
    EXPECT_EQ(moveTo.payload.distanceTo.distanceToItem, 49);
    EXPECT_EQ(moveTo.flatten(), weights);
}

TEST(Closest, TheFirstOfEqualsWinsAndThePredicateSeesOnlyImprovements) {
    auto best = Closest<>::initial<int>();
    std::vector<FP> asked;
    int candidate = 0;
    // A candidate has to be strictly closer before the predicate is asked. 4 and the first 1 are
    // accepted, the second 1 and the 3 are passed over unasked, and 0 is closer but refused by the
    // predicate, so candidate 1 stays the best.
    for (const int distance : {4, 1, 1, 3, 0}) {
        Closest<>::update(best, candidate++, FP(distance), [&](FP squared) {
            asked.push_back(squared);
            return squared > 0;
        });
    }
    EXPECT_EQ(best.get().a, 1);
    EXPECT_THAT(asked, ElementsAre(4, 1, 0));

    auto nearest = Closest<>::initial<FPVector2>();
    // Given two points, update() works out the squared distance itself: (3, 5) and (3, 3) are 2
    // apart, which gives 4.
    EXPECT_TRUE(Closest<>::update(nearest, {3, 5}, {3, 3}));
    EXPECT_EQ(nearest.get().distanceSquared, 4);
}

} // namespace
} // namespace detrix
